// The run context: a run's services in one place, fresh in each context, the registries taken
// over from the context a new one is made in, and everything put back when it goes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/core/context.h"
#include "platform/core/datetime.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "tests/support/trace_recorder.h"

using namespace rl;

namespace {

// What a run leaves behind in the services a context holds.
struct Leftover {
    double time;
    double scale;
    // The first draw after seeding; it can be compared only with a first draw over the same range.
    int draw;
    std::optional<DateTime> now;
};

// Runs an engine for three frames of 0.5 seconds and reads the services before it goes. Game time
// is 3 * 0.5 * scale: 3 at scale 2, 0.75 at scale 0.5. The values stay in the context after the
// engine is destroyed, which lets the caller compare them later.
Leftover Use(double scale, std::uint64_t seed) {
    Engine engine;
    Time::SetTimeScale(scale);
    for (int i = 0; i < 3; ++i) engine.Frame(0.5);
    Random::InitState(seed);
    DateTime::SetDeviceClock(DateTime::Make(2030, 1, 2, 3, 4, 5));
    return {Time::time(), Time::timeScale(), Random::Range(0, 1000000), DateTime::Now()};
}

TEST(Context, EachContextStartsFreshAndTheOneBeforeComesBackUnchanged) {
    Debug::SetEcho(false);
    Context outer;
    Debug::SetEcho(false);
    const Leftover before = Use(2, 11);
    std::vector<std::string> outerEvents;
    // Declared after the vector it writes to, so the subscription ends before the vector does.
    test::Subscription listen([&](const TraceEvent& e) { outerEvents.push_back(e.ev); });
    int fresh = 0;
    {
        Context inner;
        EXPECT_EQ(Time::time(), 0);
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_EQ(Engine::Current(), nullptr);
        {
            // Takes the first draw of a fresh context in a scope of its own. The inner context has
            // not drawn yet, so its first draw must match, and the probe's draw must not have
            // advanced it.
            Context probe;
            fresh = Random::Range(0, 1000000);
        }
        EXPECT_EQ(Random::Range(0, 1000000), fresh) << "the same seed in every fresh context";
        Trace::Emit("inner");
        EXPECT_FALSE(Trace::HasListeners()) << "the outer listener hears only its own context";
        const Leftover inside = Use(0.5, 12);
        EXPECT_EQ(inside.time, 0.75);
    }
    EXPECT_EQ(Time::time(), before.time);
    EXPECT_EQ(Time::timeScale(), before.scale);
    Random::InitState(11);
    EXPECT_EQ(Random::Range(0, 1000000), before.draw);
    EXPECT_EQ(DateTime::Now().year, 2030) << "the device clock set before";
    EXPECT_TRUE(outerEvents.empty());
    // Shows that the listener is still attached, so the empty list above means the inner events
    // were kept from it.
    Trace::Emit("outer");
    EXPECT_EQ(outerEvents, std::vector<std::string>{"outer"});
}

// Unlike time and random state, scenes and commands carry over into a new context. Those added
// inside it do not flow back.
TEST(Context, RegistriesComeFromTheContextItIsMadeInAndGoWithIt) {
    Context outer;
    Engine::RegisterScene("Outer", [] {});
    Console::Register("outer-cmd", "outer-cmd", [](const std::vector<std::string>&) { return std::nullopt; });
    {
        Context inner;
        EXPECT_TRUE(Engine::HasScene("Outer"));
        EXPECT_TRUE(Console::Has("outer-cmd"));
        Engine::RegisterScene("Inner", [] {});
        Console::Register("inner-cmd", "inner-cmd",
                          [](const std::vector<std::string>&) { return std::nullopt; });
        EXPECT_TRUE(Engine::HasScene("Inner"));
    }
    EXPECT_FALSE(Engine::HasScene("Inner"));
    EXPECT_FALSE(Console::Has("inner-cmd"));
    EXPECT_TRUE(Engine::HasScene("Outer"));
}

TEST(Context, AHandleFromAnotherContextReadsEmpty) {
    Context first;
    Engine a;
    GameObject* own = GameObject::Create("Own");
    const Ref<GameObject> ref(own);
    {
        Context second;
        Engine b;
        // Without these objects the handle could read empty just because its slot was unused here.
        // With them, a lookup by slot alone would wrongly return an "Other".
        for (int i = 0; i < 4; ++i) GameObject::Create("Other");  // the same slots in its own table
        EXPECT_EQ(ref.get(), nullptr);
        EXPECT_EQ(GameObject::Find("Own"), nullptr);
    }
    EXPECT_EQ(ref.get(), own);
    // Engine b goes before its context does, and the end of that context makes a current again.
    EXPECT_EQ(Engine::Current(), &a);
}

// An engine's own service sees the engine's objects gone before it goes itself.
struct Witness {
    // Keeps a reference, so the log must outlive the engine that owns this service.
    explicit Witness(std::vector<std::string>& log) : log(log) {}
    ~Witness() { log.push_back(GameObject::FindAny("Crate") ? "objects still there" : "after the objects"); }
    std::vector<std::string>& log;
};

TEST(Context, AnEnginesServicesGoAfterItsObjectsTheLastAddedFirst) {
    Context context;
    std::vector<std::string> log;
    struct Second {
        explicit Second(std::vector<std::string>& log) : log(log) {}
        ~Second() { log.push_back("second"); }
        std::vector<std::string>& log;
    };
    {
        Engine engine;
        GameObject::Create("Crate");
        // The engine takes ownership, so both destructors run when its block ends. Second, added
        // last, logs first; Witness then looks for the crate and finds it gone.
        engine.AddService(std::make_unique<Witness>(log));
        engine.AddService(std::make_unique<Second>(log));
        EXPECT_NE(engine.FindService<Witness>(), nullptr);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"second", "after the objects"}));
}

}  // namespace
