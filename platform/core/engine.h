#pragma once
// The engine: owns every game object, runs the frame, loads scenes, keeps the
// routines and delayed calls. One engine runs at a time in a run context (Engine::Current()).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/gameobject.h"
#include "platform/core/input.h"
#include "platform/core/routine.h"
#include "platform/core/services.h"

namespace rl {

class Context;

using SceneBuilder = std::function<void()>;
using Template = std::function<GameObject*()>;

// Platform services plug into fixed points of the frame.
enum class Phase {
    Input,        // 1: after the frame's input events (window, script, autoshift)
    FixedStep,    // 2: once per fixed step, after FixedUpdate (physics, trigger callbacks)
    BeforeWaits,  // 4: before routines resume (network polling)
    AfterWaits,   // 4: after routines and delayed calls (tweens)
    EndOfFrame,   // 6: after destruction and the scene load
    Render,       // 7: drawing (not headless), then the store commits
    Commit,       // 7: the frame's writes
};

class Engine {
public:
    static constexpr int kMaxFixedStepsPerFrame = 8;

    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    // Runs one frame of realDelta real seconds (the game delta is scaled by the time scale).
    void Frame(double realDelta);
    // Destroys every object, kept or not, like a final scene change (OnDisable, OnDestroy). The
    // runner calls it before its last event; the destructor does it too.
    void Shutdown();

    // Objects.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    void Destroy(GameObject* obj, double delay = 0);
    void Destroy(Component* c);
    void DontDestroyOnLoad(GameObject* obj);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    GameObject* Find(std::string_view name, bool includeInactive) const;

    // Scenes: builders registered by name, loaded at the end of the frame.
    static void RegisterScene(std::string name, SceneBuilder builder);
    static bool HasScene(std::string_view name);
    static std::vector<std::string> SceneNames();  // sorted
    void LoadScene(std::string_view name);         // unknown names are logged and ignored
    void LoadSceneNow(std::string_view name);      // before the first frame only (boot)
    const std::string& sceneName() const { return scene_; }
    bool scenePending() const { return pendingScene_.has_value(); }  // a load at this frame's end
    std::uint64_t scenesLoaded() const { return scenesLoaded_; }     // loads so far, the first too

    // Templates ("prefabs"): functions that build an object tree.
    static void RegisterTemplate(std::string name, Template build);
    static bool HasTemplate(std::string_view name);
    GameObject* Instantiate(std::string_view templateName);

    // Platform services.
    int AddSystem(Phase phase, std::function<void()> fn);
    void RemoveSystem(int id);
    // What lives exactly as long as this engine (its physics world, its tween driver): one object
    // of each type, destroyed after every game object has gone, the last added first.
    template <class T>
    T* FindService() const {
        return services_.Find<T>();
    }
    template <class T>
    T& AddService(std::unique_ptr<T> service) {
        return services_.Add(std::move(service));
    }

    // Input and focus events, handled at the start of the next frame.
    InputQueue& input() { return input_; }
    bool hasFocus() const { return focus_; }

    // Something outside the game (a full-screen ad) has the screen: frames go on, but the game clock
    // stands still from the next frame until it is released.
    void SetScreenTaken(bool taken) { screenTaken_ = taken; }
    bool screenTaken() const { return screenTaken_; }

    // Routines and delayed calls (the component API forwards here).
    void StartRoutine(Component* owner, Routine r);
    void StopRoutines(const Component* owner);
    std::size_t RoutineCount() const { return routines_.size(); }
    void ScheduleInvoke(Component* owner, std::string_view method, double delay, double repeat);
    void CancelInvokes(const Component* owner, std::optional<std::string_view> method);
    bool IsInvoking(const Component* owner, std::optional<std::string_view> method) const;

    // Lifecycle plumbing used by GameObject and Component.
    void ComponentAdded(Component* c);
    void ActivationChanged(Component* c);

private:
    struct Invocation {
        double due;
        std::uint64_t seq;
        Ref<Component> owner;
        std::string method;
        double repeat;
        bool operator<(const Invocation& o) const { return std::tie(due, seq) < std::tie(o.due, o.seq); }
    };
    struct Task {
        Ref<Component> owner;
        Routine::Handle handle;
    };

    void HandleInput();
    void RunFixedSteps();
    void RunStartAndUpdate();
    void RunWaits();
    void RunLateUpdate();
    void RunDestruction();
    void RunSceneLoad();
    void RunSystems(Phase phase);
    void MarkDestroyed(GameObject* obj);
    void FreeDestroyed();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;  // in creation order; the update order
    // In the same order: those not started yet, and those with each per-frame callback.
    std::vector<Component*> unstarted_, updaters_, lateUpdaters_, fixedUpdaters_;
    bool startDue_ = false;  // a component not started yet has gone live since the last Start pass
    std::vector<Task> routines_;
    std::set<Invocation> invokes_;
    std::uint64_t invokeSeq_ = 0;
    std::vector<std::pair<double, Ref<GameObject>>> delayedDestroys_;
    bool pendingDestroy_ = false;
    std::optional<std::string> pendingScene_;
    std::string scene_;
    std::uint64_t scenesLoaded_ = 0;
    std::vector<std::tuple<int, Phase, std::function<void()>>> systems_;
    int nextSystemId_ = 1;
    double fixedAccumulator_ = 0;
    InputQueue input_;
    Ref<GameObject> held_;  // the control under a pointer that is down
    bool focus_ = true;
    bool screenTaken_ = false;
    Context* context_;  // the run context it was made in
    Engine* previous_ = nullptr;
    ServiceTable services_;
};

template <class T>
T* FindObjectOfType() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (auto& o : e->objects())
        if (!o->IsDestroyed() && o->activeInHierarchy())
            if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace rl
