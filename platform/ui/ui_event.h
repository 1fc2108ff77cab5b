#pragma once
// Listeners of a UI event (a click, a new slider value). Each listener gets an id that
// removes it again. Listeners run on a copy of the list, so one may add or remove
// listeners, itself included, or destroy the control while it runs; changes count
// from the next call.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace rl {

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener fn) {
        int id = nextId_++;
        listeners_.emplace_back(id, std::move(fn));
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t listenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& entry : copy) entry.second(args...);
    }

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

}  // namespace rl
