#pragma once
// Components: the behaviour attached to game objects, with the engine's lifecycle
// (Awake, OnEnable/OnDisable, Start, Update, LateUpdate, FixedUpdate, OnDestroy),
// waiting routines, delayed calls by name and messages by name.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace rl {

class GameObject;
class Transform;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    // Enabled, on an object active in the hierarchy, not destroyed.
    bool isActiveAndEnabled() const;

    // Lifecycle, called by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*focus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    // After a scene load, on the components of kept objects.
    virtual void OnSceneLoaded(const std::string& /*scene*/) {}

    // The per-frame callbacks a component class declares itself (or inherits from a class that
    // does), read from its type when it is added: the engine calls only those, so the many
    // components of a scene that never act per frame cost a frame nothing.
    enum Callbacks : std::uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4 };
    template <class T>
    static constexpr std::uint8_t CallbacksOf() {
        using Base = void (Component::*)();
        return (std::is_same_v<decltype(&T::Update), Base> ? 0 : kUpdate) |
               (std::is_same_v<decltype(&T::LateUpdate), Base> ? 0 : kLateUpdate) |
               (std::is_same_v<decltype(&T::FixedUpdate), Base> ? 0 : kFixedUpdate);
    }

    // Waiting routines. The routine runs at once up to its first wait.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();

    // Delayed calls by name, on the game clock (held while the time scale is 0).
    void Invoke(std::string_view method, double delay);
    void InvokeRepeating(std::string_view method, double delay, double repeatRate);
    void CancelInvoke(std::string_view method);
    void CancelInvoke();
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

    // Operations callable by name (delayed calls and messages).
    bool HasMethod(std::string_view method) const;
    bool CallMethod(std::string_view method);

    // Destroys an object or a component at the end of the frame, or after a delay (game clock).
    static void Destroy(GameObject* obj, double delay = 0);
    static void Destroy(Component* c);
    static void DontDestroyOnLoad(GameObject* obj);

protected:
    // Registers an operation that delayed calls and messages reach by name.
    void Method(std::string name, std::function<void()> fn);
    template <class T>
    void Method(std::string name, void (T::*fn)()) {
        T* self = static_cast<T*>(this);
        Method(std::move(name), [self, fn] { (self->*fn)(); });
    }

private:
    friend class GameObject;
    friend class Engine;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable has run without a matching OnDisable
    std::uint8_t callbacks_ = kUpdate | kLateUpdate | kFixedUpdate;
    std::vector<std::pair<std::string, std::function<void()>>> methods_;
};

}  // namespace rl
