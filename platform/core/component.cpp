/*
 * Connects a component to its owner object and to the running engine. Coroutines, delayed calls
 * and destruction are handed to the current engine, and are dropped when there is none. Named
 * methods are kept in the component itself, and a delayed call is checked against them before it
 * is scheduled.
 */
#include "platform/core/component.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"

namespace rl {

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name;
}

bool Component::isActiveAndEnabled() const {
    // owner_ is tested before it is dereferenced, so a component without an owner counts as
    // inactive.
    return enabled_ && !destroyed_ && owner_ && !owner_->IsDestroyed() && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    // The flag changes before the notifications, so code they reach already reads the new state.
    // Setting the value it already has notifies nobody.
    enabled_ = on;
    TreeChanged();
    if (auto* e = Engine::Current()) e->ActivationChanged(this);
}

void Component::StartCoroutine(Routine routine) {
    if (!routine.valid()) return;
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("Coroutine couldn't be started because the the game object '" + name() +
                          "' is inactive!");
        return;
    }
    if (auto* e = Engine::Current()) e->StartRoutine(this, std::move(routine));
}

void Component::StopAllCoroutines() {
    if (auto* e = Engine::Current()) e->StopRoutines(this);
}

void Component::Invoke(std::string_view method, double delay) {
    // A single call is scheduled as a repeating one with a rate of 0.
    InvokeRepeating(method, delay, 0);
}

void Component::InvokeRepeating(std::string_view method, double delay, double repeatRate) {
    // The name is looked up when the call is scheduled, so Method must have registered it by then;
    // an unknown name only logs a warning.
    if (!HasMethod(method)) {
        Debug::LogWarning("Trying to Invoke method: " + name() + "." + std::string(method) +
                          " couldn't be called.");
        return;
    }
    if (auto* e = Engine::Current()) e->ScheduleInvoke(this, method, delay, repeatRate);
}

void Component::CancelInvoke(std::string_view method) {
    if (auto* e = Engine::Current()) e->CancelInvokes(this, method);
}
void Component::CancelInvoke() {
    if (auto* e = Engine::Current()) e->CancelInvokes(this, std::nullopt);
}
bool Component::IsInvoking(std::string_view method) const {
    auto* e = Engine::Current();
    return e && e->IsInvoking(this, method);
}
bool Component::IsInvoking() const {
    auto* e = Engine::Current();
    return e && e->IsInvoking(this, std::nullopt);
}

void Component::Method(std::string name, std::function<void()> fn) {
    // Replacing the function of a known name keeps names unique, so the first match in CallMethod
    // is the only one.
    for (auto& m : methods_)
        if (m.first == name) {
            m.second = std::move(fn);
            return;
        }
    methods_.emplace_back(std::move(name), std::move(fn));
}

bool Component::HasMethod(std::string_view method) const {
    return std::any_of(methods_.begin(), methods_.end(), [&](const auto& m) { return m.first == method; });
}

bool Component::CallMethod(std::string_view method) {
    for (auto& m : methods_)
        if (m.first == method) {
            m.second();
            return true;
        }
    // False means that no method of that name is registered.
    return false;
}

void Component::Destroy(GameObject* obj, double delay) {
    if (auto* e = Engine::Current(); e && obj) e->Destroy(obj, delay);
}
void Component::Destroy(Component* c) {
    if (auto* e = Engine::Current(); e && c) e->Destroy(c);
}
void Component::DontDestroyOnLoad(GameObject* obj) {
    if (auto* e = Engine::Current(); e && obj) e->DontDestroyOnLoad(obj);
}

}  // namespace rl
