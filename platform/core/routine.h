#pragma once
// Waiting routines: C++20 coroutines owned by a component and resumed by the engine
// once per frame. A routine stops when its component is disabled or destroyed.
//
//   Routine GameManager::ShowFade() {
//       co_await WaitForSecondsRealtime(1.5);
//       ...
//   }
//   StartCoroutine(ShowFade());
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace rl {

struct WaitForSeconds {  // game clock: held while the time scale is 0
    double seconds;
    explicit WaitForSeconds(double s) : seconds(s) {}
};
struct WaitForSecondsRealtime {  // real clock: runs whatever the time scale
    double seconds;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
};
struct NextFrame {};
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    enum class Wait { None, NextFrame, GameTime, RealTime, Until, Child };

    struct promise_type {
        Wait wait = Wait::None;
        double until = 0;
        std::function<bool()> condition;
        Handle child;  // a nested routine this one waits for; owned here
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitUntil w);
        // co_await another routine: it starts at once and this one resumes when it ends.
        std::suspend_always await_transform(Routine&& child);
        // Awaiting nothing (a routine's `yield return null`) is the next frame.
        std::suspend_always await_transform(std::nullptr_t) { return await_transform(NextFrame{}); }

        ~promise_type();
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }

    // Runs the routine until it waits for something whose time has not come.
    // Returns true when the routine has ended. Rethrows what the routine threw.
    static bool Step(Handle h);

private:
    Handle h_;
};

}  // namespace rl
