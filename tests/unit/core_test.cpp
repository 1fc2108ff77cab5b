/*
 * Exercises the engine core by running whole frames and checking what components, coroutines,
 * delayed calls, messages, scenes, transforms, input and random numbers did. CoreTest owns an
 * Engine and steps it by a fixed 1/60 s; Probe components write their lifecycle calls into one
 * shared journal, which SetUp empties before a test. A typical test makes objects, steps some
 * frames and then compares the journal, a counter or trace events with the expected outcome.
 * Destruction and scene loads take effect at the end of a frame, so several tests look at both
 * sides of that point.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "tests/support/trace_recorder.h"

using namespace rl;

namespace {

constexpr double kDt = 1.0 / 60.0;

// Records lifecycle calls of every Probe into one shared journal.
std::vector<std::string> journal;

class Probe : public Component {
public:
    // The default tag lets InheritsUpdate be added without arguments. Method registers a callback
    // under a name, which is how the string calls Invoke("Ping", ...) and SendMessage("Pong")
    // reach this object.
    explicit Probe(std::string tag = "") : tag_(std::move(tag)) {
        Method("Ping", [this] { journal.push_back(tag_ + ":Ping@" + std::to_string(Time::frameCount())); });
        Method("Pong", [this] { journal.push_back(tag_ + ":Pong"); });
    }
    void Awake() override { journal.push_back(tag_ + ":Awake"); }
    void OnEnable() override { journal.push_back(tag_ + ":OnEnable"); }
    void OnDisable() override { journal.push_back(tag_ + ":OnDisable"); }
    void Start() override { journal.push_back(tag_ + ":Start@" + std::to_string(Time::frameCount())); }
    void Update() override {
        ++updates;
        // Calling an empty std::function throws, and a probe without a hook is normal here. The
        // count goes up first, so an update that destroys its own object has already been counted.
        if (onUpdate) onUpdate();
    }
    void OnDestroy() override { journal.push_back(tag_ + ":OnDestroy"); }

    std::function<void()> onUpdate;
    int updates = 0;

private:
    std::string tag_;
};

class Singleton : public Component {
public:
    static inline Ref<Singleton> instance;
    void Awake() override { instance = this; }
};

struct CoreTest : ::testing::Test {
    void SetUp() override {
        journal.clear();
        Debug::SetEcho(false);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }
    // The tag names both the object and its journal entries. The pointer returned does not own the
    // object: once that is destroyed and the frame has ended, it must not be read.
    Probe* Make(const std::string& tag, GameObject** out = nullptr) {
        GameObject* g = GameObject::Create(tag);
        if (out) *out = g;
        return g->AddComponent<Probe>(tag);
    }
    Engine engine;
};

TEST_F(CoreTest, LifecycleOrderAndStartBeforeFirstUpdateForObjectsMadeInUpdate) {
    Probe* a = Make("a");
    Probe* child = nullptr;
    a->onUpdate = [&] {
        if (!child) child = Make("b");
    };
    Frames(1);
    EXPECT_EQ(child->updates, 0) << "made during the pass: runs from the next pass";
    Frames(1);
    EXPECT_EQ(child->updates, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start@1", "b:Awake",
                                                 "b:OnEnable", "b:Start@2"}));
}

TEST_F(CoreTest, InactiveObjectsWaitForAwakeAndHierarchyDrivesEnable) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* kid = GameObject::Create("kid", &parent->transform());
    // No frame is run in this test, so the journal holds no Start entries: activation calls happen
    // inside SetActive and AddComponent. The first switch-on gives Awake and OnEnable; the last
    // one gives OnEnable alone, because Awake comes once.
    parent->SetActive(false);
    kid->AddComponent<Probe>("k");
    EXPECT_TRUE(journal.empty()) << "no Awake while inactive in the hierarchy";
    parent->SetActive(true);
    kid->SetActive(false);
    parent->SetActive(false);  // kid already off: no second OnDisable
    kid->SetActive(true);      // still off in the hierarchy
    parent->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"k:Awake", "k:OnEnable", "k:OnDisable", "k:OnEnable"}));
    EXPECT_TRUE(kid->activeInHierarchy());
}

TEST_F(CoreTest, DestroyDuringIterationSkipsAtOnceAndFreesAtFrameEnd) {
    std::vector<Probe*> ps;
    for (int i = 0; i < 4; ++i) ps.push_back(Make("p" + std::to_string(i)));
    Ref<GameObject> victim(&ps[2]->gameObject());
    // The hook changes the set of objects in three ways while the update pass is walking over it:
    // it destroys one still to come, destroys its own and adds a new one. p1 and p3 must still get
    // exactly one update each.
    ps[0]->onUpdate = [&] {
        Component::Destroy(&ps[2]->gameObject());
        Component::Destroy(&ps[0]->gameObject());  // itself, while running
        Make("late");
    };
    Frames(1);
    EXPECT_EQ(ps[1]->updates, 1);
    EXPECT_EQ(ps[3]->updates, 1);
    EXPECT_FALSE(victim) << "freed at the end of the frame";
    EXPECT_NE(GameObject::Find("late"), nullptr);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "p2:OnDestroy"), journal.end());
}

TEST_F(CoreTest, InstanceAndRefsReadEmptyAfterDestroy) {
    GameObject* g = GameObject::Create("single");
    g->AddComponent<Singleton>();
    ASSERT_TRUE(Singleton::instance);
    Component::Destroy(g);
    EXPECT_TRUE(Singleton::instance) << "still there until the end of the frame";
    Frames(1);
    EXPECT_FALSE(Singleton::instance);
    // The freed slot is reused by a new object without the old handle seeing it.
    GameObject* again = GameObject::Create("again");
    again->AddComponent<Singleton>();
    EXPECT_TRUE(Singleton::instance);
    // The static handle outlives this test's engine, so it is emptied here rather than left to the
    // next test.
    Singleton::instance.reset();
}

// Loops for ever, so a count that stands still shows a routine that was stopped or is waiting. The
// wait comes before the increment: with 0 seconds it ticks once per frame, so 3 frames give 3
// ticks. ticks must stay valid as long as the routine can be resumed.
Routine Counter(int* ticks, double seconds, bool real) {
    for (;;) {
        if (real)
            co_await WaitForSecondsRealtime(seconds);
        else
            co_await WaitForSeconds(seconds);
        ++*ticks;
    }
}

TEST_F(CoreTest, RoutinesStopWithTheirComponent) {
    GameObject* g = nullptr;
    Probe* p = Make("r", &g);
    int ticks = 0;
    p->StartCoroutine(Counter(&ticks, 0, false));
    Frames(3);
    EXPECT_EQ(ticks, 3);
    // Off and on again with no frame between: the routine is dropped on disabling and is not
    // picked up again when the object comes back.
    g->SetActive(false);
    g->SetActive(true);
    Frames(3);
    EXPECT_EQ(ticks, 3) << "disabling stopped it";
    p->StartCoroutine(Counter(&ticks, 0, false));
    Frames(1);
    Component::Destroy(g);
    Frames(3);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(engine.RoutineCount(), 0u);
}

TEST_F(CoreTest, TimeScaleZeroHoldsGameClockWaitsButNotRealOnes) {
    Probe* p = Make("t");
    int game = 0, real = 0;
    p->StartCoroutine(Counter(&game, 0.5, false));
    p->StartCoroutine(Counter(&real, 0.5, true));
    p->Invoke("Ping", 0.1);
    Time::SetTimeScale(0);
    Frames(120);
    EXPECT_EQ(game, 0);
    EXPECT_GE(real, 3);  // 2 s of real time: at 0.5, 1.0, 1.5 (and 2.0 on the boundary frame)
    EXPECT_LE(real, 4);
    EXPECT_TRUE(p->IsInvoking("Ping"));
    EXPECT_TRUE(journal.empty() || journal.back().find("Ping") == std::string::npos);
    Time::SetTimeScale(1);
    // One frame more than the 30 that make 0.5 s, which leaves room for rounding. It passes the
    // 0.1 s delay and the first 0.5 s wait but not a second wait, so game is exactly 1.
    Frames(31);  // 0.5 s of game time
    EXPECT_FALSE(p->IsInvoking("Ping"));
    EXPECT_EQ(game, 1);
}

TEST_F(CoreTest, DelayedCallsDueInOneFrameRunInDueOrder) {
    Probe* a = Make("a");
    Probe* b = Make("b");
    // The three short delays are all under one frame of about 0.0167 s, so they fall due together.
    // They are asked for as 12, 10 and 11 ms and must run as 10, 11 and 12.
    a->Invoke("Pong", 0.012);
    b->Invoke("Ping", 0.010);
    b->Invoke("Pong", 0.011);
    a->Invoke("Ping", 0.5);
    a->CancelInvoke("Ping");
    Frames(1);
    std::erase_if(journal, [](const std::string& j) { return j.find(":P") == std::string::npos; });
    EXPECT_EQ(journal, (std::vector<std::string>{"b:Ping@1", "b:Pong", "a:Pong"}));
    Frames(60);
    EXPECT_EQ(journal.size(), 3u) << "the cancelled call never runs";
}

TEST_F(CoreTest, WaitUntilAndNestedRoutines) {
    Probe* p = Make("n");
    bool flag = false;
    std::vector<int> steps;
    // The coroutine reaches its captures through the lambda object, so inner and outer are named
    // locals that outlive the frames run below; a temporary lambda would be gone by the first
    // resume.
    auto inner = [&]() -> Routine {
        co_await NextFrame{};
        steps.push_back(2);
    };
    auto outer = [&]() -> Routine {
        steps.push_back(1);
        co_await WaitUntil([&] { return flag; });
        co_await inner();
        steps.push_back(3);
    };
    p->StartCoroutine(outer());
    EXPECT_EQ(steps, std::vector<int>{1}) << "runs at once to its first wait";
    Frames(5);
    EXPECT_EQ(steps, std::vector<int>{1});
    flag = true;
    Frames(3);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
}

TEST_F(CoreTest, SceneLoadKeepsOnlyKeptObjects) {
    Engine::RegisterScene("Two", [] { GameObject::Create("fromTwo"); });
    GameObject* kept = GameObject::Create("kept");
    GameObject* keptChild = GameObject::Create("keptChild", &kept->transform());
    Component::DontDestroyOnLoad(keptChild);  // keeps its whole tree
    GameObject::Create("dropped");
    std::vector<std::string> scenes;
    rl::test::Subscription listen([&](const TraceEvent& e) {
        if (e.ev == "scene") scenes.push_back(TraceValueText(*e.Find("name")));
    });
    engine.LoadScene("Two");
    EXPECT_NE(GameObject::Find("dropped"), nullptr) << "loads at the end of the frame";
    Frames(1);
    EXPECT_EQ(GameObject::Find("dropped"), nullptr);
    EXPECT_NE(GameObject::Find("kept"), nullptr);
    EXPECT_NE(GameObject::Find("kept/keptChild"), nullptr);
    EXPECT_NE(GameObject::Find("fromTwo"), nullptr);
    EXPECT_EQ(scenes, std::vector<std::string>{"Two"});
    EXPECT_EQ(engine.sceneName(), "Two");
}

TEST_F(CoreTest, MessagesReachEveryComponentAndMissingReceiversAreLogged) {
    GameObject* g = GameObject::Create("m");
    g->AddComponent<Probe>("x");
    g->AddComponent<Probe>("y");
    std::vector<std::string> logs;
    rl::test::Subscription listen([&](const TraceEvent& e) {
        if (e.ev == "log") logs.push_back(TraceValueText(*e.Find("msg")));
    });
    journal.clear();
    g->SendMessage("Pong");
    g->SendMessage("Nobody");
    // The second argument accepts a missing receiver, so the two calls to "Nobody" leave one log
    // entry.
    g->SendMessage("Nobody", true);
    EXPECT_EQ(journal, (std::vector<std::string>{"x:Pong", "y:Pong"}));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("Nobody"), std::string::npos);
}

TEST_F(CoreTest, FixedStepsFollowGameTimeAndStopAtScaleZero) {
    int steps = 0;
    engine.AddSystem(Phase::FixedStep, [&] { ++steps; });
    Frames(60);  // one second: 50 steps of 0.02
    // Repeated adding of 1/60 does not land exactly on multiples of 0.02, so the last step may
    // fall on either side of the final frame; hence the tolerance of one.
    EXPECT_NEAR(steps, 50, 1);
    steps = 0;
    Time::SetTimeScale(0);
    Frames(60);
    EXPECT_EQ(steps, 0);
    Time::SetTimeScale(0.5);
    Frames(60);
    EXPECT_NEAR(steps, 25, 1);
}

TEST_F(CoreTest, TransformsComposeThroughParents) {
    GameObject* p = GameObject::Create("p");
    p->transform().localPosition = {10, 0, 0};
    p->transform().localRotation = Quat::Euler(0, 90, 0);
    p->transform().localScale = {2, 2, 2};
    GameObject* c = GameObject::Create("c", &p->transform());
    c->transform().localPosition = {0, 0, 1};
    // Scale, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), a 90 degree turn
    // about y makes it (2, 0, 0), and the parent's position brings it to (12, 0, 0).
    EXPECT_TRUE(Near(c->transform().position(), {12, 0, 0}));
    c->transform().SetPosition({10, 5, 0});
    // The way back: (10, 5, 0) minus the parent's position is (0, 5, 0), which the turn about y
    // leaves alone and the scale halves to 2.5.
    EXPECT_TRUE(Near(c->transform().localPosition, {0, 2.5f, 0}));
    c->transform().SetParent(nullptr);  // keeps the world pose
    EXPECT_TRUE(Near(c->transform().position(), {10, 5, 0}));
    EXPECT_NEAR(c->transform().eulerAngles().y, 90, 1e-3);
    // Compared by what they do to a vector, since different Euler triples can describe the same
    // rotation.
    EXPECT_TRUE(Near(Quat::Euler(Quat::Euler(30, 45, 60).EulerAngles()) * Vec3{1, 2, 3},
                     Quat::Euler(30, 45, 60) * Vec3{1, 2, 3}));
}

// Per-frame callbacks: the engine calls those a class declares, or inherits from a class that does.
class LateOnly : public Component {
public:
    void LateUpdate() override { ++lates; }
    int lates = 0;
};
class InheritsUpdate : public Probe {};
class Still : public Component {};

static_assert(Component::CallbacksOf<Still>() == 0);
static_assert(Component::CallbacksOf<LateOnly>() == Component::kLateUpdate);
// Probe overrides Awake, Start and others too, but the mask names the per-frame callback alone,
// and it is found through the base class.
static_assert(Component::CallbacksOf<InheritsUpdate>() == Component::kUpdate);

TEST_F(CoreTest, OnlyTheCallbacksAClassHasAreCalledAndInactiveOnesWait) {
    GameObject* g = GameObject::Create("g");
    auto* late = g->AddComponent<LateOnly>();
    auto* heir = g->AddComponent<InheritsUpdate>();
    g->AddComponent<Still>();
    Frames(2);
    EXPECT_EQ(late->lates, 2);
    EXPECT_EQ(heir->updates, 2);
    g->SetActive(false);
    Frames(2);
    EXPECT_EQ(late->lates, 2);
    EXPECT_EQ(heir->updates, 2);
    g->SetActive(true);
    Frames(1);
    EXPECT_EQ(late->lates, 3);
    EXPECT_EQ(heir->updates, 3);
    Component::Destroy(heir);
    Frames(1);
    EXPECT_EQ(late->lates, 4);
}

TEST_F(CoreTest, AComponentStartsInTheFirstFrameItIsActiveWhenEverThatIs) {
    GameObject* parent = GameObject::Create("parent");
    GameObject* kid = GameObject::Create("kid", &parent->transform());
    parent->SetActive(false);
    Probe* waiting = kid->AddComponent<Probe>("w");
    Probe* waker = Make("a");
    Frames(3);
    // Set after three frames, so it first acts in frame 4. The waiting probe is then enabled but
    // gets its Start and first update in frame 5, hence "w:Start@5".
    waker->onUpdate = [&] { parent->SetActive(true); };  // during the update pass of frame 4
    Frames(1);
    EXPECT_EQ(waiting->updates, 0);
    Frames(1);
    EXPECT_EQ(waiting->updates, 1);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "w:Start@5"), journal.end());
}

TEST_F(CoreTest, TheTreeVersionMovesWithWhatTheTreeIsMadeOfNotWithPosesOrNames) {
    GameObject* a = nullptr;
    Probe* probe = Make("A", &a);
    GameObject* b = GameObject::Create("B");
    Frames(1);
    struct Change {
        const char* what;
        std::function<void()> make;
        bool counts;
    };
    // The order matters, as a change starts from the state the one before it left: "the same
    // parent again" is no change only after "a parent", and the freeing frame needs the
    // destruction asked just before it.
    const Change changes[] = {
        {"a pose",
         [&] {
             a->transform().localPosition = {1, 2, 3};
         },
         false},
        {"a name", [&] { a->name = "A2"; }, false},
        {"a parent", [&] { b->transform().SetParent(&a->transform()); }, true},
        {"the same parent again", [&] { b->transform().SetParent(&a->transform()); }, false},
        {"made inactive", [&] { a->SetActive(false); }, true},
        {"inactive again", [&] { a->SetActive(false); }, false},
        {"made active", [&] { a->SetActive(true); }, true},
        {"a component added", [&] { b->AddComponent<Probe>("B"); }, true},
        {"a component disabled", [&] { probe->SetEnabled(false); }, true},
        {"disabled again", [&] { probe->SetEnabled(false); }, false},
        {"a component's destruction asked", [&] { Component::Destroy(probe); }, true},
        {"the frame that frees it", [&] { Frames(1); }, true},
        {"a frame with nothing to free", [&] { Frames(1); }, false},
        {"an object's destruction asked", [&] { Component::Destroy(b); }, true},
        {"an object made", [&] { GameObject::Create("C"); }, true},
    };
    for (const Change& c : changes) {
        const std::uint64_t before = Object::treeVersion();
        c.make();
        EXPECT_EQ(Object::treeVersion() != before, c.counts) << c.what;
    }
}

// A tool over the game takes its keys before the game sees them; the wheel's notches add up in a frame.
TEST_F(CoreTest, AKeyTakerKeepsItsKeysFromTheGameAndTheWheelCountsNotches) {
    std::vector<Key> taken;
    // The result decides: true keeps the key from the game, false lets it through. The taker holds
    // a reference to taken, so it has to be removed before the test ends.
    Input::SetKeyTaker([&taken](Key k) {
        if (k != Key::F4) return false;
        taken.push_back(k);
        return true;
    });
    auto& q = engine.input();
    q.push_back({.kind = InputEvent::Kind::KeyDown, .key = Key::F4});
    q.push_back({.kind = InputEvent::Kind::KeyDown, .key = Key::Escape});
    q.push_back({.kind = InputEvent::Kind::Wheel, .delta = {0, 1}});
    q.push_back({.kind = InputEvent::Kind::Wheel, .delta = {0, 2}});
    // The starting values differ from what is expected after the first frame, so the checks fail
    // if the hook never runs.
    bool f4 = true, escape = false, held = true;
    float wheel = 0;
    Probe* p = Make("keys");
    p->onUpdate = [&] {
        f4 = Input::GetKeyDown(Key::F4);
        held = Input::GetKey(Key::F4);
        escape = Input::GetKeyDown(Key::Escape);
        wheel = Input::GetAxis("Mouse ScrollWheel");
    };
    Frames(1);
    EXPECT_EQ(taken, std::vector<Key>{Key::F4});
    EXPECT_FALSE(f4);
    EXPECT_FALSE(held);
    EXPECT_TRUE(escape) << "a key the taker leaves reaches the game";
    EXPECT_EQ(wheel, 3);
    Frames(1);
    EXPECT_EQ(wheel, 0) << "the wheel's notches last one frame";
    Input::SetKeyTaker(nullptr);
}

TEST(RandomTest, SameSeedSameNumbersAndRangesHold) {
    Random::InitState(7);
    std::vector<int> a;
    for (int i = 0; i < 100; ++i) a.push_back(Random::Range(0, 39));
    Random::InitState(7);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(0, 39), a[static_cast<size_t>(i)]);
    for (int i = 0; i < 1000; ++i) {
        // The integer range leaves out its upper bound, so -3 to 3 gives -3 up to 2; the float
        // range may reach its own.
        int v = Random::Range(-3, 3);
        EXPECT_GE(v, -3);
        EXPECT_LT(v, 3);
        float f = Random::Range(1.0f, 2.0f);
        EXPECT_GE(f, 1.0f);
        EXPECT_LE(f, 2.0f);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace
