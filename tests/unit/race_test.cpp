/*
 * Checks the race rules by driving a real controller and car through simulated frames and reading
 * back their fields and the trace. The shared fixture parses a tuning asset, builds a gear gate
 * and one car by hand, and applies the upgrades, so a test begins with an empty trace.
 * Parameterised tests cover tuning, shifting and overspeed; the rest cover progress, camera views,
 * the countdown and torque, suspension springs and car labels. Order matters throughout: objects
 * and settings go in first, then frames run, and only then are results read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/race/CarData.h"
#include "game/race/CarLabels.h"
#include "game/race/EasySuspension.h"
#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "game/race/VehicleCamera.h"
#include "game/shell/GameData.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/text_mesh.h"
#include "platform/store/store.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "tests/unit/race_world.h"

using namespace redline;

namespace {

// Record 0 holds zeros and level 1 reads record 1, so the levels used below count from 1. Each
// engine record has six speeds, one per gear with neutral first, which is the count Parse is asked
// to check.
constexpr const char* kTuning = R"({
  "engine": [
    {"garespeed": [0, 0, 0, 0, 0, 0], "price": 0},
    {"garespeed": [0, 70, 120, 170, 220, 270], "price": 500},
    {"garespeed": [0, 75, 127, 179, 231, 283], "price": 900}
  ],
  "booster": [{"bosterPower": 0, "price": 0}, {"bosterPower": 5, "price": 400}, {"bosterPower": 6, "price": 800}]
})";

// A race controller with a gear gate, a tuning asset and the player's car.
struct RaceTest : racetest::RaceWorld {
    void SetUp() override {
        rl::PlayerPrefs::SetString("vibrate", "On");
        auto data = std::make_shared<CarData>();
        // Parse returns something that tests true on failure, so a false result means the asset
        // was read.
        ASSERT_FALSE(CarData::Parse(kTuning, GameManager::kGears, *data));
        MakeGameManager();
        gm->CarsData = data;
        gm->gearContent.resize(GameManager::kGears);
        for (int k = 0; k < GameManager::kGears; ++k) {
            auto point = [&](const std::string& name, rl::Vec3 p) {
                rl::GameObject* g = rl::GameObject::Create(name + std::to_string(k));
                g->transform().localPosition = p;
                return rl::Ref<rl::GameObject>(g);
            };
            const float x = static_cast<float>(k);
            // Gear k stands at x = k, with its entry at height 0, its slot at 1 and its help point
            // at 2. The numbered names are what the shift tests read back as the knob's path.
            gm->gearContent[static_cast<std::size_t>(k)] = {
                point("Slot", {x, 1, 0}), point("Entry", {x, 0, 0}), point("Help", {x, 2, 0})};
        }
        gm->gearPoint = rl::GameObject::Create("gearPoint");
        counter = rl::GameObject::Create("textStartCounter")->AddComponent<rl::Text>();
        gm->textStartCounter = counter;
        engine.Frame(kFrame);  // the set-up runs; no car templates, so no car yet
        drive = Car("You");
        body = drive->rigid.get();
        gm->playerCar = drive;
        gm->currentCar = drive;
        // Replaces the flat values from MakeGameManager (speeds of 0, limits of 1000) with those
        // of the tuning asset. It comes after the car is set as both player and current car.
        gm->SetUpgradesToCar();
        // Drops what the set-up traced, so a test counts only its own events.
        trace.Clear();
    }

    rl::Text* counter = nullptr;
    rl::Rigidbody* body = nullptr;
    RearWheelDrive* drive = nullptr;
};

// ---- tuning

struct TuningCase {
    const char* name;
    // The levels pick tuning records: level 1 reads record 1, a level past the end reads the last
    // record and a negative one reads record 1.
    int car, engine, booster;
    std::vector<int> gearSpeed;
    float maxbooster;
};
class Tuning : public RaceTest, public ::testing::WithParamInterface<TuningCase> {};

// Sets the levels through GameData and applies them again, because the fixture has already applied
// those it started with.
TEST_P(Tuning, GearSpeedsLimitsAndBoosterFollowTheCarAndItsLevels) {
    const TuningCase c = GetParam();
    GameData::Setcar(c.car);
    GameData::Setengineupgrade(c.car, c.engine);
    GameData::SetBoosterupgrade(c.car, c.booster);
    // A marker value that no tuning record would give. If it is still there afterwards, the
    // upgrades left the last limit alone.
    gm->fireValue.back() = 99;
    gm->SetUpgradesToCar();
    EXPECT_EQ(gm->gearSpeed, c.gearSpeed) << c.name;
    // A gear's limit is its speed divided by 10, so 70 gives 7. The loop stops before the last
    // gear, whose limit is checked on its own below.
    for (int k = 0; k + 1 < GameManager::kGears; ++k)
        EXPECT_FLOAT_EQ(gm->fireValue[static_cast<std::size_t>(k)],
                        c.gearSpeed[static_cast<std::size_t>(k)] / 10.0f)
            << c.name << " gear " << k;
    EXPECT_EQ(gm->fireValue.back(), 99) << c.name << ": the top gear's limit is the scene's";
    EXPECT_FLOAT_EQ(gm->maxboosterval, c.maxbooster) << c.name;
}
// The car adds a bonus from gear 2 upwards: none for car 1, 20 for car 2 and 30 for car 3. With
// engine record 2, car 3 gets 127 + 30 = 157 in gear 2 and 283 + 30 = 313 in gear 5, while gear 1
// stays at 75.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tuning,
    ::testing::Values(
        TuningCase{"starter car as the data says", 1, 1, 1, {0, 70, 120, 170, 220, 270}, 5},
        TuningCase{"car 3 adds 30 from gear 2; its booster is the record's",
                   3,
                   2,
                   2,
                   {0, 75, 157, 209, 261, 313},
                   6},
        TuningCase{
            "an engine level past the data reads the last record", 2, 7, 1, {0, 75, 147, 199, 251, 303}, 5},
        TuningCase{"negative levels read record 1", 1, -3, -8, {0, 70, 120, 170, 220, 270}, 5}));

TEST_F(RaceTest, TuningDataNeedsEveryGearAndBothFirstRecords) {
    CarData out;
    // This is valid JSON but is refused: its one engine record has a single speed where six are
    // asked for, and the booster list has no records.
    EXPECT_TRUE(CarData::Parse(R"({"engine": [{"garespeed": [0], "price": 0}], "booster": []})", 6, out));
    EXPECT_TRUE(CarData::Parse("not json", 6, out));
    EXPECT_FALSE(CarData::Parse(kTuning, 6, out));
    // The same object went through two refused parses first, so a size of three also shows that
    // nothing of theirs was added to the good data.
    EXPECT_EQ(out.engine.size(), 3u);
}

// ---- shifting

struct ShiftCase {
    const char* name;
    // The test climbs to the first gear one step at a time, then asks for the second in a single
    // call.
    int from, to;
    int gear;                       // engaged afterwards
    int vibrations;                 // for the request alone
    std::vector<std::string> path;  // the knob's path afterwards
};
class Shift : public RaceTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(Shift, MoreThanOneGearUpFallsBackToNeutral) {
    const ShiftCase c = GetParam();
    // Climbing by single steps keeps the set-up itself from falling back to neutral. For a start
    // in neutral the loop makes no call.
    for (int g = 1; g <= c.from; ++g) gm->ChangeGearTo(g);
    trace.Clear();
    gm->ChangeGearTo(c.to);
    EXPECT_EQ(gm->currentGear, c.gear) << c.name;
    // The engaged gear's speed becomes the car's torque limit. After a fall back to neutral this
    // is entry 0, which is 0 in the tuning records.
    EXPECT_EQ(drive->maxTorque, static_cast<float>(gm->gearSpeed[static_cast<std::size_t>(c.gear)]))
        << c.name;
    EXPECT_EQ(static_cast<int>(Events("vibrate").size()), c.vibrations) << c.name;
    // A skipped gear makes two gear changes and so two sounds. Asking for the engaged gear again
    // is expected to sound once, whatever the number of gear events.
    EXPECT_EQ(Events("sound").size(), c.to == c.from ? 1u : Events("gear").size())
        << c.name << ": one shift sound per call";
    std::vector<std::string> path;
    for (auto& p : gm->listCurrentMove) path.push_back(p->name);
    EXPECT_EQ(path, c.path) << c.name;
}
// A path runs from the old gear's entry to the new gear's entry and into its slot. After a skipped
// gear it starts at the entry of the gear asked for, since the second change leaves from there: 1
// to 3 ends with Entry3, Entry0, Slot0. Asking for gear 3 again keeps the path left by the climb
// from 2 to 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, Shift,
    ::testing::Values(ShiftCase{"one up", 1, 2, 2, 1, {"Entry1", "Entry2", "Slot2"}},
                      ShiftCase{"1 to 3", 1, 3, 0, 3, {"Entry3", "Entry0", "Slot0"}},
                      ShiftCase{"neutral to 2", 0, 2, 0, 3, {"Entry2", "Entry0", "Slot0"}},
                      ShiftCase{"4 down to 1", 4, 1, 1, 1, {"Entry4", "Entry1", "Slot1"}},
                      ShiftCase{"the engaged gear again", 3, 3, 3, 0, {"Entry2", "Entry3", "Slot3"}}));

TEST_F(RaceTest, SkippedGearIsTracedAsTwoChanges) {
    gm->ChangeGearTo(1);
    trace.Clear();
    gm->ChangeGearTo(3);
    auto gears = Events("gear");
    ASSERT_EQ(gears.size(), 2u);
    // Read as "new<old": the car first goes into gear 3 from 1, then into neutral from 3.
    EXPECT_EQ(Field(gears[0], "gear") + "<" + Field(gears[0], "from"), "3<1");
    EXPECT_EQ(Field(gears[1], "gear") + "<" + Field(gears[1], "from"), "0<3");
}

// ---- overspeed

struct OverspeedCase {
    const char* name;
    int gear;
    std::vector<std::pair<float, double>> drive;  // (speed as a multiple of the limit, seconds)
    bool wrecks;
};
class Overspeed : public RaceTest, public ::testing::WithParamInterface<OverspeedCase> {};

TEST_P(Overspeed, FiveSecondsInTheRedZoneWreckOnlyGearsOneToFour) {
    const OverspeedCase c = GetParam();
    // Setting both flags directly puts the race under way without waiting for the countdown.
    gm->taptoplay = gm->startGame = true;
    for (int g = 1; g <= c.gear; ++g) gm->ChangeGearTo(g);
    // Gears 1 to 4 have a red-zone limit. Neutral and gear 5 are measured against the top gear's
    // speed instead: with a speed of 270 that is 27, so a factor of 2 drives at 54.
    const float limit = c.gear >= 1 && c.gear <= 4 ? gm->fireValue[static_cast<std::size_t>(c.gear)]
                                                   : static_cast<float>(gm->gearSpeed[5]) / 10;
    const double start = rl::Time::time();
    for (auto [factor, seconds] : c.drive) {
        // One call per leg is enough, because the body has neither gravity nor drag and keeps the
        // speed it is given.
        body->SetVelocity({0, 0, limit * factor});
        Seconds(seconds);
    }
    auto wrecks = Events("wreck");
    EXPECT_EQ(!wrecks.empty(), c.wrecks) << c.name;
    if (!wrecks.empty()) {
        // The wreck must come after the full five seconds but within three frames of them, which
        // allows for the time being counted in whole frames.
        EXPECT_GT(wrecks[0].time - start, 5.0) << c.name;
        EXPECT_LT(wrecks[0].time - start, 5.0 + 3 * kFrame) << c.name;
    }
    auto red = Events("overspeed");
    if (c.gear >= 1 && c.gear <= 4) {
        ASSERT_FALSE(red.empty()) << c.name;
        EXPECT_EQ(Field(red[0], "on"), "true") << c.name;
    } else {
        EXPECT_TRUE(red.empty()) << c.name << ": no red zone in neutral or the top gear";
    }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, Overspeed,
    ::testing::Values(OverspeedCase{"gear 2 held", 2, {{1.1f, 5.5}}, true},
                      OverspeedCase{"gear 4 held", 4, {{1.5f, 5.5}}, true},
                      OverspeedCase{
                          "a dip below restarts", 2, {{1.1f, 3.5}, {0.9f, 0.2}, {1.1f, 3.5}}, false},
                      OverspeedCase{"gear 5 never", 5, {{2.0f, 8}}, false},
                      OverspeedCase{"neutral never", 0, {{1.0f, 8}}, false}));

TEST_F(RaceTest, GearChangeRestartsTheRedZoneClock) {
    gm->taptoplay = gm->startGame = true;
    gm->ChangeGearTo(1);
    gm->ChangeGearTo(2);
    body->SetVelocity({0, 0, gm->fireValue[3] * 1.05f});  // over the limits of gears 2 and 3
    Seconds(3.5);
    gm->ChangeGearTo(3);
    // By the end of this the car has been over the limit for 7 s in all but only 3.5 s in gear 3,
    // so there is no wreck yet. Two more seconds make 5.5 s in gear 3, and then it comes.
    Seconds(3.5);
    EXPECT_TRUE(Events("wreck").empty());
    Seconds(2);
    EXPECT_FALSE(Events("wreck").empty());
}

// ---- progress

TEST_F(RaceTest, ProgressOnTheFinishPointIsAFullBarNotADivisionByZero) {
    auto* bar = rl::GameObject::Create("distancebvar")->AddComponent<rl::Slider>();
    bar->SetMinValue(0.1f);
    bar->SetMaxValue(1);
    gm->distancebvar = bar;
    rl::GameObject* finish = rl::GameObject::Create("finishpoint");
    // Putting the finish on the car itself makes the remaining distance exactly 0, the case in
    // which a division by it would give infinity or NaN.
    finish->transform().localPosition = drive->transform().position();
    GameManager::finishedpoint = finish;
    gm->totaldist = 230;
    gm->taptoplay = gm->startGame = true;
    Seconds(0.1);
    EXPECT_EQ(drive->curentdis, 0);
    EXPECT_TRUE(std::isfinite(bar->value()));
    EXPECT_FLOAT_EQ(bar->value(), 1);
}

// ---- cameras

TEST_F(RaceTest, CStepsThroughTheCarsFixedViewsAndBackToFollowing) {
    rl::GameObject* car = &drive->gameObject();
    for (int n : {2, 1}) {  // made out of order: the views are taken by their numbers
        rl::GameObject* view = rl::GameObject::Create("CameraView" + std::to_string(n), &car->transform());
        view->transform().localPosition = {0, 1, static_cast<float>(n)};
    }
    auto* cam = rl::GameObject::Create("Main Camera")->AddComponent<VehicleCamera>();
    cam->target = car;
    // The views were made as 2, then 1, so finding CameraView1 first shows that ViewsOn sorts them
    // and does not keep the order of the children.
    cam->cameraSwitchView = VehicleCamera::ViewsOn(*car);
    ASSERT_EQ(cam->cameraSwitchView.size(), 2u);
    EXPECT_EQ(cam->cameraSwitchView[0]->name, "CameraView1");
    // Press and release go into the same frame, so the next call counts as a new press and not as
    // a key still held.
    auto pressC = [&] {
        engine.input().push_back({.kind = rl::InputEvent::Kind::KeyDown, .key = rl::Key::C});
        engine.input().push_back({.kind = rl::InputEvent::Kind::KeyUp, .key = rl::Key::C});
        engine.Frame(kFrame);
    };
    Seconds(0.5);
    // Following: `distance` behind the look point above the car, never closer with an empty mask.
    const rl::Vec3 look = car->transform().position() + rl::Vec3{0, cam->height, 0};
    EXPECT_NEAR(rl::Distance(cam->transform().position(), look), cam->distance, 1e-3);
    std::vector<float> z;
    for (int i = 0; i < 3; ++i) {
        pressC();
        z.push_back(cam->transform().position().z);
        // Two views and the following mode make three states, so Switch runs 1, 2, 0. The views
        // stand 1 and 2 m ahead of the car's origin, which is how the z values tell them apart.
        EXPECT_EQ(cam->Switch, (i + 1) % 3);
    }
    EXPECT_FLOAT_EQ(z[0], car->transform().position().z + 1);
    EXPECT_FLOAT_EQ(z[1], car->transform().position().z + 2);
    EXPECT_LT(z[2], car->transform().position().z) << "back behind the car";
}

// ---- countdown

TEST_F(RaceTest, CountdownShowsThreeTwoOneAndStartsAfterThreeSeconds) {
    gm->TapToPlay();
    const double tap = rl::Time::time();
    // Runs a second past the start, so the change at three seconds is in the trace too.
    Seconds(4);
    std::vector<std::pair<std::string, long>> shown;
    for (auto& e : Events("text"))
        if (Field(e, "obj") == "textStartCounter")
            shown.push_back({Field(e, "text"), std::lround(e.time - tap)});
    // Times are rounded to whole seconds from the tap, so a change that lands a frame late still
    // matches.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, long>>{{"3", 0}, {"2", 1}, {"1", 2}, {"", 3}}));
    EXPECT_TRUE(gm->startGame);
}

TEST_F(RaceTest, CarsGetNoTorqueBeforeTheStart) {
    gm->TapToPlay();
    // A gear has to be engaged, because neutral's speed of 0 would leave the torque at 0 even
    // after the start.
    gm->ChangeGearTo(1);
    Seconds(2.5);
    EXPECT_FALSE(gm->startGame);
    EXPECT_EQ(drive->torque, 0);
    Seconds(1);
    EXPECT_GT(drive->torque, 0);
}

// ---- springs and labels that follow their car

// A car of `mass` kg whose shell's middle stands `shellY` m above its origin, with four wheels.
rl::Rigidbody* SprungCar(const std::string& name, float mass, float shellY, float x) {
    rl::GameObject* car = rl::GameObject::Create(name);
    car->transform().localPosition = {x, 5, 0};
    auto* body = car->AddComponent<rl::Rigidbody>();
    body->mass = mass;
    // Without gravity the car stays where it is put, and the springs are judged by their settings
    // alone.
    body->useGravity = false;
    car->AddComponent<rl::BoxCollider>()->center = {0, shellY, 0};
    for (float z : {1.3f, -1.3f})
        for (float side : {-0.8f, 0.8f}) {
            rl::GameObject* w = rl::GameObject::Create("Wheel", &car->transform());
            w->transform().localPosition = {side, 0.3f, z};
            w->AddComponent<rl::WheelCollider>()->radius = 0.35f;
        }
    car->AddComponent<EasySuspension>();
    return body;
}

// Changes one input at a time, runs one frame and compares the wheel with values worked out
// afresh, so a tuner that only set its springs once would fail at the second step.
TEST(EasySuspensionTest, TheSpringsFollowTheMassTheSettingsAndTheCarAWheelIsOn) {
    rl::test::TestWorld world;
    rl::Rigidbody* light = SprungCar("Light", 800, 0.5f, 0);
    rl::Rigidbody* heavy = SprungCar("Heavy", 2000, 0.9f, 10);
    auto* tune = light->gameObject().GetComponent<EasySuspension>();
    auto* wheel = light->gameObject().GetComponentInChildren<rl::WheelCollider>();
    // What the wheel should carry on `body` (with `wheels` wheels): stiffness from the natural
    // frequency, damping from the ratio, the travel that rests at the target, the force at the
    // height of the centre of mass.
    auto expect = [&](const char* what, const EasySuspension& by, const rl::Rigidbody& body, int wheels) {
        // Each wheel carries an equal share of the mass. With 1000 kg on four wheels, a frequency
        // of 7 and a ratio of 0.5, the share is 250, the spring 250 * 49 = 12250 and the damper 2
        // * 0.5 * sqrt(12250 * 250) = 1750. A target of 0.25 then gives a travel of about 0.8 m.
        const float sprung = body.mass / static_cast<float>(wheels);
        const float f = by.naturalFrequency, spring = sprung * f * f;
        const rl::JointSpring& s = wheel->suspensionSpring;
        EXPECT_FLOAT_EQ(s.spring, spring) << what;
        EXPECT_FLOAT_EQ(s.damper, 2 * by.dampingRatio * std::sqrt(spring * sprung)) << what;
        EXPECT_FLOAT_EQ(wheel->suspensionDistance, sprung * 9.81f / (s.targetPosition * spring)) << what;
        // The 0.3 is the wheel's local height from SprungCar, so the two must change together.
        EXPECT_FLOAT_EQ(wheel->forceAppPointDistance,
                        body.centerOfMass().y - 0.3f + wheel->radius - by.forceShift)
            << what;
    };
    world.Frames(1);
    expect("as built", *tune, *light, 4);
    light->mass = 1000;
    world.Frames(1);
    expect("a heavier car", *tune, *light, 4);
    tune->naturalFrequency = 7;
    tune->dampingRatio = 0.5f;
    world.Frames(1);
    expect("softer settings", *tune, *light, 4);
    wheel->suspensionSpring.targetPosition = 0.25f;
    world.Frames(1);
    expect("a lower target", *tune, *light, 4);
    light->gameObject().GetComponent<rl::BoxCollider>()->center = {0, 0.2f, 0};
    world.Frames(1);
    expect("the shell lowered", *tune, *light, 4);
    // Its first car's tuner keeps the wheels it found, and tunes this one for the heavy car (now
    // on five wheels): its mass and its centre of mass.
    wheel->transform().SetParent(&heavy->transform(), false);
    world.Frames(1);
    // The settings still come from the light car's tuner, while mass and centre of mass come from
    // the heavy body. The share is now 2000 / 5 = 400, which at a frequency of 7 gives a spring of
    // 19600.
    expect("moved to the heavy car", *tune, *heavy, 5);
}

TEST_F(RaceTest, ACarsLabelIsDrawnUnlessAPageCoversTheRaceEvenOnceItsTextIsRebuilt) {
    rl::GameObject* label = rl::GameObject::Create("Label");
    rl::GameObject* holder = rl::GameObject::Create("Text", &label->transform());
    rl::TextMesh* text = holder->AddComponent<rl::TextMesh>();
    drive->nametext = label;
    rl::GameObject* pause = Hidden("PausePage");
    gm->pausepage = pause;
    rl::GameObject::Create("Labels")->AddComponent<CarLabels>();
    Frames(1);
    EXPECT_TRUE(text->enabled());
    pause->SetActive(true);
    Frames(1);
    EXPECT_FALSE(text->enabled()) << "covered";
    // Replaces the text while the page still covers the race. The new component has to be found
    // and hidden in its turn, so a reference kept from the first frame would not be enough.
    rl::Component::Destroy(text);
    Frames(1);
    text = holder->AddComponent<rl::TextMesh>();
    Frames(1);
    EXPECT_FALSE(text->enabled()) << "the new text is covered too";
    pause->SetActive(false);
    Frames(1);
    EXPECT_TRUE(text->enabled());
}

}  // namespace
