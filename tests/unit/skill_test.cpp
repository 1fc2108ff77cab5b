// The Pro engine and the shift coach against the shipped tuning, the cue rules at their edges, the
// time a shift loses, and the ghost's record: what it keeps, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "game/race/CarData.h"
#include "game/race/GhostRun.h"
#include "game/race/Handling.h"
#include "game/race/ShiftCoach.h"
#include "platform/core/content_dir.h"
#include "platform/core/context.h"
#include "platform/core/trace.h"
#include "platform/store/store.h"

using namespace redline;

namespace {

// Counts neutral as gear 0, so the forward gears are 1 to 5 and kGears - 1 is the top gear. Loops
// with g + 1 < kGears stop at gear 4, the last one that has a gear to shift up to.
constexpr int kGears = 6;

// The tuning file is read on the first call and then shared, so each test works from the same
// data.
const CarData& Data() {
    static const auto data = CarData::Load((rl::ContentDir() / "CarsData.json").string(), kGears);
    return *data;
}

// A gear's best point: below it the gear pulls harder than the next at the same road speed, above
// it the next one does (unless the next gear is so much longer that this one pulls harder up to the
// red zone: then the best point is the red zone's edge); the window lies around it, inside the
// scale and below the red zone.
TEST(ProEngine, EachGearsBestShiftPointIsWhereTheNextGearPullsHarder) {
    // Runs the six cars with the lowest and the highest engine level, as the best points move with
    // the curve.
    for (int car = 1; car <= 6; ++car)
        for (int engine : {1, 6}) {
            const ProGearbox box = Data().Tune(car, engine, 1, kGears).pro;
            for (int g = 1; g + 1 < kGears; ++g) {
                SCOPED_TRACE("car " + std::to_string(car) + " engine " + std::to_string(engine) + " gear " +
                             std::to_string(g));
                const ShiftWindow& w = box.Window(g);
                const float top = box.top[static_cast<std::size_t>(g)];
                // Both gears are asked for their torque at the same road speed. With a best point
                // of 0.80, this compares them at 0.75 of gear g's top speed, where the lower gear
                // must still win.
                EXPECT_GT(box.WheelTorque(g, (w.best - 0.05f) * top, 1),
                          box.WheelTorque(g + 1, (w.best - 0.05f) * top, 1));
                // When the best point sits at the red zone's edge, the two curves need not cross
                // below it, so there is no point at which the next gear must already be stronger.
                // The 0.006 is slack for a best point just short of the edge.
                if (w.best < box.engine.redLine - 0.006f) {
                    EXPECT_LT(box.WheelTorque(g, (w.best + 0.03f) * top, 1),
                              box.WheelTorque(g + 1, (w.best + 0.03f) * top, 1));
                }
                EXPECT_LT(w.lo, w.perfectLo);
                EXPECT_LE(w.perfectLo, w.best);
                EXPECT_LE(w.best, w.perfectHi);
                EXPECT_LE(w.perfectHi, w.hi);
                EXPECT_LT(w.hi, box.engine.redLine);
                EXPECT_GT(w.lo, 0.5f);
            }
            EXPECT_EQ(box.Window(kGears - 1).hi, 0) << "the top gear has no window";
        }
}

// Speeds are given as shares of a gear's own top speed, the speed at which the engine meets its
// limiter. Drive is still there at 0.99 of it and is exactly 0 from 1.0 on.
TEST(ProEngine, TheLimiterCutsTheDriveAndFirstGearLaunchesOnTheClutch) {
    const ProGearbox box = Data().Tune(1, 1, 1, kGears).pro;
    const float top = box.top[1];
    EXPECT_GT(box.WheelTorque(1, top * 0.99f, 1), 0);
    EXPECT_EQ(box.WheelTorque(1, top, 1), 0) << "at the rev limit";
    EXPECT_EQ(box.WheelTorque(1, top * 1.2f, 1), 0);
    EXPECT_EQ(box.WheelTorque(0, 5, 1), 0) << "neutral";
    // Standing: first gear's clutch holds the engine at the launch; fifth gear lugs at idle.
    EXPECT_FLOAT_EQ(box.Fraction(1, 0), box.engine.launch);
    EXPECT_FLOAT_EQ(box.Fraction(5, 0), box.engine.idle);
    EXPECT_GT(box.WheelTorque(1, 0, 1), 2 * box.WheelTorque(5, 0, 1)) << "tapping straight to fifth bogs";
    EXPECT_FLOAT_EQ(box.WheelTorque(1, 3, 0.5f), 0.5f * box.WheelTorque(1, 3, 1)) << "the start ramp";
    // The red zone includes its lower edge: a fraction equal to redLine is inside, and 0.01 less
    // is outside.
    EXPECT_TRUE(box.InRedZone(4, box.top[4] * box.engine.redLine));
    EXPECT_FALSE(box.InRedZone(4, box.top[4] * (box.engine.redLine - 0.01f)));
    EXPECT_FALSE(box.InRedZone(5, box.top[5] * 0.999f)) << "the top gear never wrecks";
}

// Cars and engine levels raise the curve: at the same engine speed in the same gear each dearer
// car and each engine step pulls harder, and reaches a higher top speed.
TEST(ProEngine, CarsAndEngineLevelsRaiseTheCurve) {
    for (int g = 1; g < kGears; ++g) {
        // Starting from 0 also makes the first car prove that it pulls at all. The same variable
        // is reset before the engine levels, which form a series of their own.
        float before = 0, beforeTop = 0;
        for (int car = 1; car <= 6; ++car) {
            const ProGearbox box = Data().Tune(car, 1, 1, kGears).pro;
            // Takes 70% of each car's own top speed in the gear, so the engines are compared at
            // equal revs and not at equal road speed.
            const float at = 0.7f * box.top[static_cast<std::size_t>(g)];
            const float pull = box.WheelTorque(g, at, 1);
            EXPECT_GT(pull, before) << "car " << car << " gear " << g;
            // Two neighbouring cars may share a top speed in a gear, hence GE here, while the pull
            // has to rise strictly.
            EXPECT_GE(box.top[static_cast<std::size_t>(g)], beforeTop) << "car " << car;
            before = pull;
            beforeTop = box.top[static_cast<std::size_t>(g)];
        }
        before = 0;
        for (int engine = 1; engine <= 6; ++engine) {
            const ProGearbox box = Data().Tune(1, engine, 1, kGears).pro;
            const float pull = box.WheelTorque(g, 0.7f * box.top[static_cast<std::size_t>(g)], 1);
            EXPECT_GT(pull, before) << "engine " << engine << " gear " << g;
            before = pull;
        }
    }
}

struct CueCase {
    float fraction;
    Cue cue;
};

TEST(ShiftCoach, ClassicCuesByTheShareOfTheTopSpeed) {
    for (const CueCase& c :
         {CueCase{0.5f, Cue::Early}, CueCase{0.849f, Cue::Early}, CueCase{0.85f, Cue::Good},
          CueCase{0.929f, Cue::Good}, CueCase{0.93f, Cue::Perfect}, CueCase{0.97f, Cue::Perfect},
          CueCase{0.971f, Cue::Late}, CueCase{1.2f, Cue::Late}})
        EXPECT_EQ(ClassicCue(c.fraction), c.cue) << c.fraction;
}

TEST(ShiftCoach, ProCuesByTheGearsWindowAndLaunchCuesByTheCountdownsEnd) {
    // The fields come in the order lo, hi, perfectLo, perfectHi, best, so the window is 0.70 to
    // 0.90 with the perfect band 0.78 to 0.82 inside it. Good therefore appears twice, below and
    // above the band: 0.779 and 0.85 are both Good.
    const ShiftWindow w{0.7f, 0.9f, 0.78f, 0.82f, 0.8f};
    for (const CueCase& c : {CueCase{0.69f, Cue::Early}, CueCase{0.7f, Cue::Good}, CueCase{0.779f, Cue::Good},
                             CueCase{0.78f, Cue::Perfect}, CueCase{0.82f, Cue::Perfect},
                             CueCase{0.85f, Cue::Good}, CueCase{0.9f, Cue::Good}, CueCase{0.91f, Cue::Late}})
        EXPECT_EQ(ProCue(w, c.fraction), c.cue) << c.fraction;
    // Seconds count from the countdown's end, negative before it. The scale is not symmetric:
    // Perfect reaches 0.15 s to either side, but Good exists only afterwards, up to 0.4 s, so
    // -0.151 falls straight to Early.
    for (const auto& [seconds, cue] :
         {std::pair{-3.0, Cue::Early}, std::pair{-0.151, Cue::Early}, std::pair{-0.15, Cue::Perfect},
          std::pair{0.0, Cue::Perfect}, std::pair{0.15, Cue::Perfect}, std::pair{0.3, Cue::Good},
          std::pair{0.4, Cue::Good}, std::pair{0.41, Cue::Late}})
        EXPECT_EQ(LaunchCue(seconds), cue) << seconds;
}

// Fills in the data for both handlings from the same car at its lowest tuning, so two models
// differ only in the handling chosen.
DriveModel Model(Handling h) {
    const CarTuning t = Data().Tune(1, 1, 1, kGears);
    DriveModel d;
    d.handling = h;
    d.gearSpeed = t.gearSpeed;
    d.pro = t.pro;
    d.mass = t.physics.mass;
    d.drag = t.physics.drag;
    d.grip = t.physics.grip;
    d.classicTorque = 5 * t.physics.torque;
    return d;
}

// Pro: a perfect shift loses nothing, and the farther a shift is from the best point, early or
// late, the more it loses; Classic's higher gears pull harder at any speed, so shifting early
// there gains.
TEST(ShiftCoach, AShiftLosesTimeByHowFarItIsFromTheBestPoint) {
    const DriveModel pro = Model(Handling::Pro);
    for (int g = 1; g + 1 < kGears; ++g) {
        SCOPED_TRACE("gear " + std::to_string(g));
        const float best = pro.PerfectSpeed(g);
        EXPECT_NEAR(pro.LostSeconds(g, best), 0, 1e-6);
        // Each series walks away from the best point and must lose more at each step. Starting
        // from 0 means that even the nearest miss costs something.
        double before = 0;
        for (float f : {0.95f, 0.85f, 0.7f}) {
            const double lost = pro.LostSeconds(g, f * best);
            EXPECT_GT(lost, before) << "early at " << f;
            before = lost;
        }
        const float top = pro.pro.top[static_cast<std::size_t>(g)];
        before = 0;
        for (float f : {0.3f, 0.6f, 0.99f}) {
            // Here f is a share of the stretch between the best speed and the gear's top. With a
            // best of 40 and a top of 50, 0.3 gives 43. The last value, 0.99, stays just under the
            // limiter.
            const double lost = pro.LostSeconds(g, best + f * (top - best));
            EXPECT_GT(lost, before) << "late by " << f;
            before = lost;
        }
        // Time spent on the limiter is added to the loss one for one, on top of what the late
        // shift itself costs.
        EXPECT_NEAR(pro.LostSeconds(g, top, 0.4), pro.LostSeconds(g, top) + 0.4, 1e-6)
            << "the limiter's time";
        EXPECT_EQ(pro.Judge(g, best), Cue::Perfect);
    }
    const DriveModel classic = Model(Handling::Classic);
    // A negative loss is time gained.
    EXPECT_LT(classic.LostSeconds(1, 0.5f * classic.PerfectSpeed(1)), 0) << "Classic rewards an early shift";
    EXPECT_EQ(classic.Judge(2, classic.PerfectSpeed(2)), Cue::Perfect);
    EXPECT_EQ(classic.LostSeconds(5, 30), 0) << "no shift up from the top gear";
}

// Losses are signed milliseconds, so an early shift that gains time lowers the total: 40 + 35 -
// 1250 = -1175. A shift is stored by the gear it goes into, and 2 is printed as "1-2". The large
// value is printed in seconds, -1.25 s, while 35 and 40 stay in milliseconds.
TEST(ShiftCoach, TheReportsLinesAndTotal) {
    ShiftReport r;
    r.launch = {true, Cue::Perfect, 40, 40};
    r.shifts.push_back({2, Cue::Good, 0.8f, 35, 1, 60});
    r.shifts.push_back({3, Cue::Early, 0.6f, -1250, 2, 90});
    EXPECT_EQ(r.TotalLostMs(), 40 + 35 - 1250);
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"LAUNCH  PERFECT  +40 ms", "1-2  GOOD  +35 ms",
                                                   "2-3  EARLY  -1.25 s"}));
}

// Compares floats by their stored bits. The == operator would call 0.0 and -0.0 equal, and the
// record has to come back exactly.
std::uint32_t Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Builds a record whose numbers are hard to write as text: dividing by 3 gives torques such as
// 2.3333, which have no exact decimal form. Steps 1 to 59 each differ from the one before, so they
// are all kept, and with steps 60 and 300 that makes the 61 changes expected below.
GhostRecord Sample() {
    GhostRecord r;
    r.handling = Handling::Classic;
    r.level = 4;
    r.car = 2;
    r.engine = 3;
    r.booster = 2;
    r.steps = 800;
    r.idle = 190;
    r.start = {0, 0.4f, 2};
    for (int step = 1; step < 60; ++step) r.Add(step, 70.0f * 0.1f * static_cast<float>(step) / 3, 0, 0);
    r.Add(60, 1234.5678f, 0, 0);
    r.Add(61, 1234.5678f, 0, 0);  // unchanged: not kept
    r.Add(300, 987.654321f, 0, -30);
    return r;
}

TEST(GhostRecord, KeepsItsChangesToTheBitAndReadsItsDriveAtAnyStep) {
    const GhostRecord r = Sample();
    EXPECT_EQ(r.changes.size(), 61u);
    std::string error;
    auto back = GhostRecord::FromText(r.ToText(), error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->changes.size(), r.changes.size());
    for (std::size_t i = 0; i < r.changes.size(); ++i) {
        EXPECT_EQ(back->changes[i].step, r.changes[i].step);
        EXPECT_EQ(Bits(back->changes[i].torque), Bits(r.changes[i].torque)) << i;
        EXPECT_EQ(Bits(back->changes[i].steer), Bits(r.changes[i].steer)) << i;
    }
    // 800 steps make 16000 ms, which is 20 ms a step.
    EXPECT_EQ(back->ms(), 16000);
    EXPECT_EQ(back->level, 4);
    EXPECT_EQ(back->car, 2);
    EXPECT_EQ(back->idle, 190);
    // A step without a change of its own takes the latest one before it: step 200 still has the
    // torque set at step 60. A change counts from its own step on, so step 300 already has the new
    // steer.
    EXPECT_EQ(back->At(200).torque, 1234.5678f);
    EXPECT_EQ(back->At(300).steer, -30);
    EXPECT_EQ(back->At(799).torque, 987.654321f);
    EXPECT_EQ(back->At(0).torque, 0) << "before the first step";
}

TEST(GhostRecord, RefusesWhatNoRunWouldLeave) {
    const std::string good = Sample().ToText();
    // Swaps the first match in a good record, so each text is wrong in one place only. The check
    // on find matters: if the pattern were absent, the good text would come back unchanged and the
    // case would test nothing.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    // The edited steps break one rule each in a run of 800 steps: 30 comes after 60 and so breaks
    // the rising order, 900 lies beyond the end, and 1.5 is not a whole step. The last edit leaves
    // two numbers in start instead of three.
    for (const std::string& text :
         {std::string("not json"), std::string("[1,2]"), std::string("{}"), edited("\"v\":1", "\"v\":2"),
          edited("\"handling\":\"classic\"", "\"handling\":\"arcade\""),
          edited("\"steps\":800", "\"steps\":0"), edited("\"steps\":800", "\"steps\":99999"),
          edited("\"idle\":190", "\"idle\":-1"), edited("\"level\":4", "\"level\":\"4\""),
          edited("[300,", "[30,"), edited("[300,", "[900,"), edited("\"drive\":[[1,", "\"drive\":[[1.5,"),
          edited(",0,-30.0]", ",12,-30.0]"), edited(",0,-30.0]", ",0,1e9]"),
          edited("\"start\":[0.0,", "\"start\":[")}) {
        // A new string for each text, so the message checked below comes from this refusal and not
        // from an earlier one.
        std::string error;
        EXPECT_FALSE(GhostRecord::FromText(text, error)) << text.substr(0, 120);
        EXPECT_FALSE(error.empty());
    }
}

TEST(Handling, TheRunsChoiceTheOptionTheProfileThenClassic) {
    rl::Context context;
    auto store = rl::Store::InMemory();
    // The store has to be current before the first preference is read or written. The local
    // variable owns it, so the pointer is set back to null at the end, before the store is
    // destroyed.
    rl::Store::SetCurrent(store.get());
    std::vector<std::string> traced;
    rl::Trace::Subscribe([&](const rl::TraceEvent& e) {
        if (e.ev == "handling") traced.push_back(std::get<std::string>(*e.Find("name")));
    });
    EXPECT_EQ(handling::Current(), Handling::Classic);
    // An unknown value falls back to Classic. Near misses count as unknown too: "pro " with a
    // trailing space is not trimmed, though the case of the letters does not matter, as "PRO"
    // shows next.
    for (const char* bad : {"", "fast", "pro ", "classicpro"}) {
        rl::PlayerPrefs::SetString("Handling", bad);
        EXPECT_EQ(handling::Current(), Handling::Classic) << bad;
    }
    rl::PlayerPrefs::SetString("Handling", "PRO");
    EXPECT_EQ(handling::Current(), Handling::Pro);
    handling::Choose(Handling::Pro);  // already in force: no change traced
    handling::Choose(Handling::Classic);
    EXPECT_EQ(rl::PlayerPrefs::GetString("Handling"), "classic");
    EXPECT_EQ(handling::Current(), Handling::Classic);
    // Of the two Choose calls only the one that changed the handling leaves an event, and setting
    // the preference directly leaves none.
    EXPECT_EQ(traced, (std::vector<std::string>{"classic"}));
    EXPECT_FALSE(handling::Parse("Pro!"));
    EXPECT_EQ(handling::Parse("Classic"), Handling::Classic);
    rl::Store::SetCurrent(nullptr);
}

}  // namespace
