#include "platform/core/routine.h"

#include "platform/core/time.h"

namespace rl {

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = Wait::GameTime;
    until = Time::time() + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = Wait::RealTime;
    until = Time::realtimeSinceStartup() + w.seconds;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = Wait::NextFrame;
    until = static_cast<double>(Time::frameCount());
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = Wait::Until;
    condition = std::move(w.condition);
    return {};
}

std::suspend_always Routine::promise_type::await_transform(Routine&& c) {
    wait = Wait::Child;
    child = c.release();
    // The child starts at once, like a routine started from a component.
    if (child && Step(child)) {
        child.destroy();
        child = {};
    }
    return {};
}

Routine::promise_type::~promise_type() {
    if (child) child.destroy();
}

bool Routine::Step(Handle h) {
    if (h.done()) return true;
    auto& p = h.promise();
    bool ready = false;
    switch (p.wait) {
        case Wait::None:
            ready = true;
            break;
        case Wait::NextFrame:
            ready = static_cast<double>(Time::frameCount()) > p.until;
            break;
        case Wait::GameTime:
            ready = Time::time() >= p.until;
            break;
        case Wait::RealTime:
            ready = Time::realtimeSinceStartup() >= p.until;
            break;
        case Wait::Until:
            ready = !p.condition || p.condition();
            break;
        case Wait::Child:
            if (p.child && Step(p.child)) {
                p.child.destroy();
                p.child = {};
            }
            ready = !p.child;
            break;
    }
    if (!ready) return false;
    // Every wait lasts until a later check, at the earliest the next frame, so a
    // routine that waits for something already true cannot spin within one frame.
    p.wait = Wait::None;
    p.condition = nullptr;
    h.resume();
    if (p.error) std::rethrow_exception(std::exchange(p.error, {}));
    return h.done();
}

}  // namespace rl
