/*
 * Advances the game frame by frame and carries each component through Awake, OnEnable, Start, the
 * per-frame callbacks, OnDisable and OnDestroy. Game code runs inside nearly every pass and may
 * create or destroy objects there, so creation appends to lists that passes walk by index, and
 * destruction only sets flags. FreeDestroyed later runs the last callbacks, drops the raw pointers
 * and then releases the memory. Routines, delayed calls and delayed destroys sit in their own
 * lists until their turn in the frame. Scene changes are also only requested, then carried out
 * after destruction by RunSceneLoad.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/context.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"

namespace rl {
namespace {
// What the program registers at start-up; every run context starts with a copy.
struct SceneRegistry : InheritedService {
    std::unordered_map<std::string, SceneBuilder> scenes;
};
struct TemplateRegistry : InheritedService {
    std::unordered_map<std::string, Template> templates;
};

// Looked up through the current context at each call, so a registration made while a run is
// current goes into that run's registry.
std::unordered_map<std::string, SceneBuilder>& Scenes() {
    return Context::Current().Service<SceneRegistry>().scenes;
}
std::unordered_map<std::string, Template>& Templates() {
    return Context::Current().Service<TemplateRegistry>().templates;
}
}  // namespace

// Engines in one context nest: the new one takes the context's engine slot and remembers the old
// one, which the destructor puts back. They must therefore be destroyed in the reverse order of
// their creation.
Engine::Engine() : context_(&Context::Current()) {
    previous_ = context_->engine;
    context_->engine = this;
    Time::Reset();
    Input::Reset();
    Trace::SetClock([] { return Time::frameCount(); }, [] { return Time::time(); });
    RegisterScene("Empty", [] {});
}

Engine::~Engine() {
    // Must come first: OnDisable and OnDestroy run in here and still need the context's engine,
    // the routine list and the services.
    Shutdown();
    // A task holds a bare coroutine handle that does not free itself, so any routine still listed
    // must be destroyed by hand before the list is cleared.
    for (auto& t : routines_)
        if (t.handle) t.handle.destroy();
    routines_.clear();
    // Its own services go after every object has left them.
    services_.Clear();
    context_->engine = previous_;
}

void Engine::Shutdown() {
    // Tear down like a final scene change: every object goes, kept or not.
    for (auto& o : objects_) MarkDestroyed(o.get());
    // Called directly rather than through RunDestruction, as delayed destroys no longer matter
    // once all objects are marked.
    FreeDestroyed();
}

Engine* Engine::Current() {
    return Context::Current().engine;
}

// The frame, in this order (while the screen is taken, the frame's game delta is 0):
//  1. input and window events (pointer, keys, focus lost/regained);
//  2. fixed physics steps (0.02 s of game time each), trigger callbacks after each step;
//  3. Start, then Update of every active component;
//  4. waiting routines resumed, delayed calls that are due, tweens advanced;
//  5. LateUpdate (cameras);
//  6. destruction of objects destroyed during the frame; a requested scene load;
//  7. render (skipped headless); the store commits the frame's writes in one transaction.
void Engine::Frame(double realDelta) {
    // Must precede the other steps, since they read the frame's delta and time from Time.
    Time::BeginFrame(realDelta, screenTaken_);
    HandleInput();
    RunFixedSteps();
    RunStartAndUpdate();
    RunSystems(Phase::BeforeWaits);
    RunWaits();
    RunSystems(Phase::AfterWaits);
    RunLateUpdate();
    RunDestruction();
    RunSceneLoad();
    RunSystems(Phase::EndOfFrame);
    RunSystems(Phase::Render);
    RunSystems(Phase::Commit);
}

// ---- 1. input

void Engine::HandleInput() {
    Input::BeginFrame();
    // Collects the enabled pointer targets of an object before any handler runs, so a handler that
    // adds components cannot upset the walk. An object that is gone or inactive gives an empty
    // list.
    auto targets = [](const Ref<GameObject>& r) {
        std::vector<PointerTarget*> out;
        GameObject* g = r.alive();
        if (!g || !g->activeInHierarchy()) return out;
        for (auto& c : g->components())
            if (auto* p = dynamic_cast<PointerTarget*>(c.get()); p && c->isActiveAndEnabled())
                out.push_back(p);
        return out;
    };
    // Runs until the queue is empty, so an event that a handler queues is still handled in this
    // frame. Each event is taken off before its handlers run.
    while (!input_.empty()) {
        InputEvent e = std::move(input_.front());
        input_.pop_front();
        Input::Apply(e);
        switch (e.kind) {
            case InputEvent::Kind::Click:
                // A click is a whole press and release in one event. Input is given both halves,
                // so its state during the handlers is that of a pressed pointer; held_ is not
                // touched.
                Input::Apply({.kind = InputEvent::Kind::Press, .target = e.target});
                Trace::Emit("tap", {{"obj", e.target.get() ? e.target->name : std::string()}});
                for (auto* p : targets(e.target))
                    if (p->Interactable()) {
                        // Interactable is asked once for the three calls: a target that turns
                        // itself off in OnPointerDown still gets the click and the up. The click
                        // comes before the up.
                        p->OnPointerDown();
                        p->OnPointerClick();
                        p->OnPointerUp();
                    }
                Input::Apply({.kind = InputEvent::Kind::Release});
                break;
            case InputEvent::Kind::Press:
                // Later moves and the release go to this object and ignore their own target, so a
                // drag continues after the pointer has left the control.
                held_ = e.target;
                if (GameObject* g = e.target.get()) Trace::Emit("tap", {{"obj", g->name}});
                for (auto* p : targets(e.target))
                    if (p->Interactable()) p->OnPointerDown();
                break;
            case InputEvent::Kind::Move:
                for (auto* p : targets(held_))
                    if (p->Interactable()) p->OnDrag(e.delta.x, e.delta.y);
                break;
            case InputEvent::Kind::Release:
                for (auto* p : targets(held_))
                    if (p->Interactable()) p->OnPointerUp();
                held_.reset();
                break;
            case InputEvent::Kind::Type:
                if (GameObject* g = e.target.alive())
                    for (auto& c : g->components())
                        if (auto* t = dynamic_cast<TextTarget*>(c.get()); t && c->isActiveAndEnabled())
                            t->SetTypedText(e.text);
                break;
            case InputEvent::Kind::Focus: {
                // A repeated report of the same focus state is dropped, so components hear only
                // real changes.
                if (focus_ == e.on) break;
                focus_ = e.on;
                Trace::Emit("focus", {{"on", e.on}});
                // Held as references, not raw pointers, because a callback may add components to
                // components_ or destroy ones further down the list. Losing focus gives
                // OnApplicationPause(true), then OnApplicationFocus(false).
                std::vector<Ref<Component>> live;
                for (Component* c : components_)
                    if (c->live_) live.emplace_back(c);
                for (auto& r : live)
                    if (Component* c = r.alive()) {
                        c->OnApplicationPause(!e.on);
                        c->OnApplicationFocus(e.on);
                    }
                break;
            }
            default:
                break;
        }
    }
    RunSystems(Phase::Input);
}

// ---- 2. fixed steps

void Engine::RunFixedSteps() {
    // Leftover game time carries over between frames. With 0.02 s steps, a 0.05 s delta runs two
    // steps and leaves 0.01 s; another 0.05 s makes 0.06 s and runs three.
    fixedAccumulator_ += Time::deltaTime();
    int steps = 0;
    // The small tolerance lets a step run when rounding leaves the sum a hair under a full step;
    // the remainder may then be slightly negative.
    while (fixedAccumulator_ >= Time::kFixedDeltaTime - 1e-9 && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= Time::kFixedDeltaTime;
        ++steps;
        // Stays set through the FixedStep systems as well, so physics and trigger callbacks see
        // fixed-step time just as FixedUpdate does.
        Time::SetFixedStep(true);
        const std::size_t n = fixedUpdaters_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = fixedUpdaters_[i];
            if (c->started_ && c->isActiveAndEnabled()) c->FixedUpdate();
        }
        RunSystems(Phase::FixedStep);
        Time::SetFixedStep(false);
    }
    // A frame too long to catch up drops the rest rather than spiralling.
    if (steps == kMaxFixedStepsPerFrame)
        fixedAccumulator_ = std::min(fixedAccumulator_, Time::kFixedDeltaTime);
}

// ---- 3. Start and Update

void Engine::RunStartAndUpdate() {
    // What is created during a pass runs from the next pass; what is destroyed is skipped.
    // A component that is not live (OnEnable run, no OnDisable since) is not active either.
    // Only a component that went live since the last pass can start in this one.
    const std::size_t n = updaters_.size();
    if (startDue_) {
        // Cleared before the loop, so a component that goes live inside another's Start raises it
        // again and gets its turn next frame.
        startDue_ = false;
        const std::size_t waiting = unstarted_.size();
        for (std::size_t i = 0; i < waiting; ++i) {
            Component* c = unstarted_[i];
            if (c->live_ && !c->started_ && c->isActiveAndEnabled()) {
                // Set before the call, so Start cannot run twice even if it leads back into the
                // engine.
                c->started_ = true;
                c->Start();
            }
        }
        // Components that are still inactive stay listed; ActivationChanged raises startDue_ when
        // they go live.
        std::erase_if(unstarted_, [](const Component* c) { return c->started_; });
    }
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = updaters_[i];
        if (c->started_ && c->isActiveAndEnabled()) c->Update();
    }
}

// ---- 4. routines and delayed calls

void Engine::StartRoutine(Component* owner, Routine r) {
    // The engine owns the coroutine frame from here on. The first step runs at once, inside the
    // caller, and a routine that ends without waiting is never listed.
    Routine::Handle h = r.release();
    if (Routine::Step(h)) {
        h.destroy();
        return;
    }
    routines_.push_back({Ref<Component>(owner), h});
}

void Engine::StopRoutines(const Component* owner) {
    // Only marked here: the routine may be the one running now. Swept after the pass.
    for (auto& t : routines_)
        if (t.owner.get() == owner) t.owner.reset();
}

void Engine::RunWaits() {
    // Routines started during this pass have already had their first step, so they wait for the
    // next frame.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* owner = routines_[i].owner.get();
        if (!owner) continue;
        if (!owner->isActiveAndEnabled()) {
            // Being inactive ends a routine for good; it is not paused and will not resume when
            // the owner is enabled again.
            routines_[i].owner.reset();
            continue;
        }
        Routine::Handle h = routines_[i].handle;
        bool ended = Routine::Step(h);  // may push to routines_: index again afterwards
        if (ended) routines_[i].owner.reset();
    }
    // Sweep ended and stopped routines.
    std::size_t keep = 0;
    // Closes the gaps in place and keeps the order: with owners A, none, B, the middle handle is
    // destroyed, B moves to slot 1 and the list is cut to 2. Each handle is either kept once or
    // destroyed once.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].owner) {
            routines_[keep++] = routines_[i];
        } else if (routines_[i].handle) {
            routines_[i].handle.destroy();
        }
    }
    routines_.resize(keep);

    // Delayed calls that are due, in due order (ties: in the order they were asked for).
    const double now = Time::time();
    while (!invokes_.empty() && invokes_.begin()->due <= now) {
        Invocation inv = *invokes_.begin();
        invokes_.erase(invokes_.begin());
        // Only the owner's existence counts here: unlike routines, delayed calls still reach a
        // disabled or inactive component.
        Component* c = inv.owner.alive();
        if (!c) continue;
        if (inv.repeat > 0) {
            // Counted from the old due time, not from now, so repeats do not drift and missed ones
            // are made up. Due at 1.0 with a repeat of 0.5, at time 2.1 it is called for 1.0, 1.5
            // and 2.0, then waits for 2.5. It is put back before the call so that the method can
            // cancel its own repeat.
            inv.due += inv.repeat;
            inv.seq = invokeSeq_++;
            invokes_.insert(inv);
        }
        c->CallMethod(inv.method);
    }
}

void Engine::ScheduleInvoke(Component* owner, std::string_view method, double delay, double repeat) {
    // A negative delay counts as 0. The sequence number keeps entries with equal due times
    // distinct in the set and in the order of asking.
    invokes_.insert({Time::time() + std::max(0.0, delay), invokeSeq_++, Ref<Component>(owner),
                     std::string(method), repeat});
}

// Without a method name, all the owner's calls go. IsInvoking matches in the same way.
void Engine::CancelInvokes(const Component* owner, std::optional<std::string_view> method) {
    for (auto it = invokes_.begin(); it != invokes_.end();) {
        if (it->owner.get() == owner && (!method || it->method == *method))
            it = invokes_.erase(it);
        else
            ++it;
    }
}

bool Engine::IsInvoking(const Component* owner, std::optional<std::string_view> method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invocation& i) {
        return i.owner.get() == owner && (!method || i.method == *method);
    });
}

// ---- 5. LateUpdate

void Engine::RunLateUpdate() {
    const std::size_t n = lateUpdaters_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = lateUpdaters_[i];
        if (c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    }
}

// ---- 6. destruction and scene loads

GameObject* Engine::CreateObject(std::string name, Transform* parent) {
    objects_.push_back(std::make_unique<GameObject>(std::move(name)));
    // The pointer stays good while objects_ grows, because the vector moves the owning pointers
    // and not the objects.
    GameObject* g = objects_.back().get();
    if (parent) g->transform().SetParent(parent, false);
    return g;
}

// The delay is in game time: a delay of 2 asked for at time 10 takes effect in the first frame
// whose time reaches 12. Zero or less marks the object at once.
void Engine::Destroy(GameObject* obj, double delay) {
    if (!obj || obj->IsDestroyed()) return;
    if (delay > 0) {
        delayedDestroys_.emplace_back(Time::time() + delay, Ref<GameObject>(obj));
        return;
    }
    MarkDestroyed(obj);
}

void Engine::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    // The component stays in its object and in the engine's lists until FreeDestroyed, which also
    // calls its OnDisable and OnDestroy.
    c->destroyed_ = true;
    Object::TreeChanged();
    pendingDestroy_ = true;
}

void Engine::MarkDestroyed(GameObject* obj) {
    if (obj->destroyed_) return;
    obj->destroyed_ = true;
    Object::TreeChanged();
    pendingDestroy_ = true;
    // Marks the whole subtree together, so no child or component outlives its parent. The check at
    // the top ends the recursion at parts already marked.
    for (auto& c : obj->components_) c->destroyed_ = true;
    for (Transform* ch : obj->transform().children()) MarkDestroyed(&ch->gameObject());
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
    // The mark goes on the root because RunSceneLoad decides by roots: keeping a child keeps its
    // whole tree.
    obj->transform().root()->gameObject().kept_ = true;
}

void Engine::RunDestruction() {
    const double now = Time::time();
    for (auto it = delayedDestroys_.begin(); it != delayedDestroys_.end();) {
        if (it->first <= now) {
            // The reference is empty if the object has already been freed; the entry is then just
            // dropped.
            if (GameObject* g = it->second.get()) MarkDestroyed(g);
            it = delayedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    FreeDestroyed();
}

void Engine::FreeDestroyed() {
    if (!pendingDestroy_) return;  // every destroy marks it: nothing to free
    // OnDisable and OnDestroy may destroy more: run until nothing new is marked.
    std::vector<Component*> done;
    while (pendingDestroy_) {
        pendingDestroy_ = false;
        // Gathered first, since the callbacks below may add to components_. The done list ensures
        // that each component gets its final callbacks only once.
        std::vector<Component*> now;
        for (Component* c : components_)
            if (c->destroyed_ && std::find(done.begin(), done.end(), c) == done.end()) now.push_back(c);
        for (Component* c : now) {
            done.push_back(c);
            StopRoutines(c);
            if (c->live_) {
                c->live_ = false;
                c->OnDisable();
            }
            // A component whose object was never active had no Awake, and so gets no OnDestroy
            // either.
            if (c->awoken_) c->OnDestroy();
        }
    }
    // An object without components leaves done empty but must still be freed, so the objects are
    // checked too.
    if (done.empty() && std::none_of(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }))
        return;
    // Catches routines that a dying component started in its own OnDisable or OnDestroy, after
    // StopRoutines had run for it.
    for (auto& t : routines_)
        if (t.owner && t.owner->IsDestroyed()) t.owner.reset();
    std::size_t keep = 0;
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        if (routines_[i].owner)
            routines_[keep++] = routines_[i];
        else if (routines_[i].handle)
            routines_[i].handle.destroy();
    }
    routines_.resize(keep);
    // The raw pointers must leave these lists before the components are freed below; otherwise the
    // lists would dangle and this test would read freed memory.
    for (auto* list : {&components_, &unstarted_, &updaters_, &lateUpdaters_, &fixedUpdaters_})
        std::erase_if(*list, [](const Component* c) { return c->destroyed_; });
    // Handles single components removed from surviving objects; those of destroyed objects go with
    // their object in the next step.
    for (auto& o : objects_)
        if (!o->destroyed_) std::erase_if(o->components_, [](auto& c) { return c->destroyed_; });
    std::erase_if(objects_, [](auto& o) { return o->destroyed_; });
}

void Engine::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded: it is not registered");
        return;
    }
    // The last request in a frame wins. An unknown name leaves an earlier request in place.
    pendingScene_ = std::string(name);
}

void Engine::LoadSceneNow(std::string_view name) {
    LoadScene(name);
    // Frees the old objects immediately, so it must not be called from inside a frame pass, whose
    // loops still hold raw pointers to them.
    RunSceneLoad();
}

void Engine::RunSceneLoad() {
    if (!pendingScene_) return;
    std::string name = std::move(*pendingScene_);
    // Cleared before any callback or builder runs, so a load requested by one of them is kept for
    // the end of the next frame.
    pendingScene_.reset();
    for (auto& o : objects_)
        if (!o->kept_ && !o->transform().parent()) MarkDestroyed(o.get());
    FreeDestroyed();
    // Walks a copy because entries are erased from the set on the way. Calls owned by kept
    // components survive the change.
    for (auto& inv : std::vector<Invocation>(invokes_.begin(), invokes_.end()))
        if (!inv.owner) invokes_.erase(inv);
    scene_ = name;
    ++scenesLoaded_;
    Trace::Emit("scene", {{"name", name}});
    // The name was checked in LoadScene, so at() finds it. The scene name is already set, and code
    // run by the builder sees the new one.
    Scenes().at(name)();
    // Told after the builder, so kept components can find the new scene's objects. The keep mark
    // sits on roots, so components on their children are not told.
    std::vector<Ref<Component>> kept;
    for (Component* c : components_)
        if (c->gameObject().kept_ && c->live_) kept.emplace_back(c);
    for (auto& r : kept)
        if (Component* c = r.alive()) c->OnSceneLoaded(name);
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
    Scenes()[std::move(name)] = std::move(builder);
}
bool Engine::HasScene(std::string_view name) {
    return Scenes().contains(std::string(name));
}
std::vector<std::string> Engine::SceneNames() {
    std::vector<std::string> out;
    for (auto& [name, builder] : Scenes()) out.push_back(name);
    // The map has no fixed order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

void Engine::RegisterTemplate(std::string name, Template build) {
    Templates()[std::move(name)] = std::move(build);
}
bool Engine::HasTemplate(std::string_view name) {
    return Templates().contains(std::string(name));
}

GameObject* Engine::Instantiate(std::string_view templateName) {
    auto it = Templates().find(std::string(templateName));
    if (it == Templates().end()) {
        Debug::LogError("No template named '" + std::string(templateName) + "'");
        return nullptr;
    }
    return it->second();
}

GameObject* Engine::Find(std::string_view name, bool includeInactive) const {
    // "A/B/C" looks for a root named A and then for "B/C" below it. A name without a slash matches
    // objects at any depth, in creation order. A match that is inactive or lacks the path is
    // passed over and the search goes on.
    auto slash = name.find('/');
    std::string_view first = name.substr(0, slash);
    for (auto& o : objects_) {
        if (o->destroyed_ || o->name != first) continue;
        if (slash != std::string_view::npos && o->transform().parent()) continue;  // paths start at a root
        GameObject* g = o.get();
        if (slash != std::string_view::npos) {
            Transform* t = g->transform().Find(name.substr(slash + 1));
            if (!t) continue;
            g = &t->gameObject();
        }
        if (includeInactive || g->activeInHierarchy()) return g;
    }
    return nullptr;
}

// ---- lifecycle plumbing

void Engine::ComponentAdded(Component* c) {
    components_.push_back(c);
    unstarted_.push_back(c);
    if (c->callbacks_ & Component::kUpdate) updaters_.push_back(c);
    if (c->callbacks_ & Component::kLateUpdate) lateUpdaters_.push_back(c);
    if (c->callbacks_ & Component::kFixedUpdate) fixedUpdaters_.push_back(c);
    // Comes last because Awake and OnEnable may run inside it: the component is then already
    // listed, ahead of any that its Awake adds.
    ActivationChanged(c);
}

void Engine::ActivationChanged(Component* c) {
    if (c->destroyed_) return;
    // Awake depends on the object alone, so a disabled component on an active object still gets
    // it, once in its life.
    if (!c->awoken_ && c->gameObject().activeInHierarchy()) {
        c->awoken_ = true;
        c->Awake();
    }
    // Worked out after Awake, which may have disabled the component or deactivated its object.
    bool shouldLive = c->isActiveAndEnabled() && c->awoken_;
    if (shouldLive == c->live_) return;
    // Set before the callbacks, so a nested change made in OnEnable or OnDisable compares against
    // the new state and does not repeat the call.
    c->live_ = shouldLive;
    if (shouldLive && !c->started_) startDue_ = true;
    if (shouldLive) {
        c->OnEnable();
    } else {
        c->OnDisable();
        // Follows OnDisable so that routines started there are stopped too.
        StopRoutines(c);
    }
}

// ---- systems

int Engine::AddSystem(Phase phase, std::function<void()> fn) {
    // Ids count up and are not reused, so removing with an old id cannot hit a newer system.
    int id = nextSystemId_++;
    systems_.emplace_back(id, phase, std::move(fn));
    return id;
}

void Engine::RemoveSystem(int id) {
    std::erase_if(systems_, [id](const auto& s) { return std::get<0>(s) == id; });
}

void Engine::RunSystems(Phase phase) {
    // Systems of one phase run in the order in which they were added.
    for (std::size_t i = 0; i < systems_.size(); ++i)
        if (std::get<1>(systems_[i]) == phase) std::get<2>(systems_[i])();
}

}  // namespace rl
