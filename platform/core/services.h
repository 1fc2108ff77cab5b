#pragma once
// A set of services keyed by their type: at most one object of each type, made on first use (or
// added), destroyed with the set in the reverse order of making. The run context keeps the
// platform modules' state in one (Context::Service), and each engine keeps what lives exactly as
// long as it does (Engine::Service: its physics world, its tween driver, the autoshift system).
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace rl {

class ServiceTable {
public:
    ServiceTable() = default;
    ~ServiceTable() { Clear(); }
    ServiceTable(const ServiceTable&) = delete;
    ServiceTable& operator=(const ServiceTable&) = delete;

    template <class T>
    T* Find() const {
        const std::size_t id = IdOf<T>();
        return id < slots_.size() ? static_cast<T*>(slots_[id].object) : nullptr;
    }
    // The service of type T, default-constructed on first use.
    template <class T>
    T& Get() {
        if (T* t = Find<T>()) return *t;
        return Add(std::make_unique<T>());
    }
    // Adds the service of type T (there is none yet).
    template <class T>
    T& Add(std::unique_ptr<T> service) {
        const std::size_t id = IdOf<T>();
        if (id >= slots_.size()) slots_.resize(id + 1);
        T* raw = service.release();
        slots_[id] = {raw, [](void* p) { delete static_cast<T*>(p); }};
        order_.push_back(id);
        return *raw;
    }
    // Destroys every service, the last made first. A service may look up the others while it goes:
    // those made before it are still there.
    void Clear() {
        while (!order_.empty()) {
            Slot& s = slots_[order_.back()];
            order_.pop_back();
            void* object = std::exchange(s.object, nullptr);
            s.destroy(object);
        }
    }

private:
    struct Slot {
        void* object = nullptr;
        void (*destroy)(void*) = nullptr;
    };
    static std::size_t NextId();
    template <class T>
    static std::size_t IdOf() {
        static const std::size_t id = NextId();
        return id;
    }

    std::vector<Slot> slots_;
    std::vector<std::size_t> order_;
};

}  // namespace rl
