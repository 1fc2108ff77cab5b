/*
 * Drives the race controller directly and checks how a race ends: boost, score and pay, ranking,
 * losing, carrying on after a video, and setting up the opponents. OutcomeTest builds a small
 * world by hand, so a test sets controller and car fields itself, calls controller methods and
 * reads back fields, page texts, stored GameData or trace events. LevelFail runs a table of cases
 * in that world, and AiField adds tracks, lanes and an opponent template. The clock moves on as a
 * test steps the engine with Frame or Seconds, and event counts rely on the trace having been
 * cleared beforehand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/race/CarAiController.h"
#include "game/race/CheckBost.h"
#include "game/race/GameManager.h"
#include "game/race/Names.h"
#include "game/race/RearWheelDrive.h"
#include "game/shell/GameData.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/color_effect.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/store.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "tests/unit/race_world.h"

using namespace redline;

namespace {

// A race controller with the player's car, a colour effect, the result pages as plain objects and
// three rank rows.
struct OutcomeTest : racetest::RaceWorld {
    // Order matters here: pages and rank rows are wired before the frame in which the set-up runs,
    // the player's car is made after it, and the trace is cleared last so that no event from this
    // preparation is counted by a test.
    void SetUp() override {
        MakeGameManager();
        gm->camcolour = rl::GameObject::Create("Camera")->AddComponent<rl::ColorEffect>();
        gm->levelfailpage = Hidden("levelfailpage");
        gm->saveme = Hidden("saveme");
        gm->levelcompletpage = Hidden("levelcompletpage");
        // Slot 0 is a null filler, so a car's rank is also the index of its row: rank 1 writes to
        // ranknames[1].
        gm->ranknames.assign(1, nullptr);
        gm->textTimetaken.assign(1, nullptr);
        for (int r = 1; r <= 3; ++r) {
            // The texts hang under a hidden row, so they become visible in the hierarchy only once
            // the row itself is activated.
            rl::GameObject* row = Hidden("RankRow" + std::to_string(r));
            gm->ranknames.push_back(Child(row, "ranknames" + std::to_string(r)));
            gm->textTimetaken.push_back(Child(row, "textTimetaken" + std::to_string(r)));
        }
        engine.Frame(kFrame);  // the set-up runs
        player = Car("You");
        gm->playerCar = player;
        gm->currentCar = player;
        trace.Clear();
    }

    RearWheelDrive* player = nullptr;
};

// Comparing the set's size with the list's catches duplicates. The pool size matters to the
// opponents' name test below, which draws more names than the pool holds.
TEST(Names, DefaultPoolHoldsThirtyNineDistinctShortNames) {
    const auto& names = Names::Defaults();
    EXPECT_EQ(names.size(), 39u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const std::string& n : names) {
        EXPECT_FALSE(n.empty());
        EXPECT_LE(n.size(), Names::kMaxLength) << n;
    }
}

// The meter value times maxboosterval gives the boost in taps, and the car's factor then grows by
// the sum 0 + 1 + ... up to one less than that. Three taps give 3 and add 0 + 1 + 2 = 3; one tap
// adds 0, just like an empty meter.
TEST_F(OutcomeTest, BoostGrowsWithTheSquareOfTheMeterAndAnEmptyOneAddsNothing) {
    const float added[6] = {0, 0, 1, 3, 6, 10};  // 0 + 1 + ... + (K - 1) for K = ceil(taps)
    for (int taps = 0; taps <= 5; ++taps) {
        rl::GameObject* page = rl::GameObject::Create("setbost");
        auto* slider = page->AddComponent<rl::Slider>();
        auto* meter = page->AddComponent<CheckBost>();
        for (int t = 0; t < taps; ++t) {  // the meter's own arithmetic: 0.2 at a time, in floats
            // Adding up step by step keeps the rounding error of real tapping. A sum that came out
            // a hair above 3 and was rounded up to 4 would add 6 instead of 3, which the check on
            // the car's factor would show.
            slider->SetValue(slider->value() + CheckBost::kPerTap);
            meter->bostval = slider->value();
        }
        gm->setbost = meter;
        gm->maxboosterval = 5;
        // Reset on each pass, because AplyBost adds to the value already there and the same car
        // serves all six fills.
        player->bostval = 0.5f;  // the template's own factor
        gm->AplyBost();
        EXPECT_FLOAT_EQ(gm->bostval, static_cast<float>(taps)) << taps << " taps";
        EXPECT_FLOAT_EQ(player->bostval, 0.5f + added[taps]) << taps << " taps";
        EXPECT_TRUE(player->onbost);
        EXPECT_EQ(rl::Time::timeScale(), 1);
    }
}

// One row of the pay table. The bonus level may lie outside its useful range; the expected
// multiplier then is that of the nearest end.
struct ScoreCase {
    int level, zone, coinsBefore, bonusLevel;
    double bonus;  // the multiplier that bonus level pays
};

TEST_F(OutcomeTest, ScorePaysTheZonesTenthOfSPlusTwiceSTimesTheCoinBonusOnceAndCoinsSaturate) {
    gm->rewardvaltext = Child(rl::GameObject::Create("LevelComplete"), "rewardvaltext");
    // Bonus levels 0 and -5 still pay 1.01 and the largest int pays no more than 2, so both ends
    // are clamped. The row starting at INT_MAX - 10 coins makes the sum pass the int range, and
    // the row with zone 0 leaves only the 2 x S part of the reward.
    const ScoreCase cases[] = {
        {4, 15, 0, 1, 1.01}, {4, 15, 0, 50, 1.5},      {4, 15, 0, 100, 2},
        {1, 0, 7, 0, 1.01},  {3, 35, 0, 100, 2},       {10, 50, INT_MAX - 10, 1, 1.01},
        {2, 5, 0, -5, 1.01}, {2, 5, 0, 2147483647, 2},
    };
    for (const ScoreCase& c : cases) {
        trace.Clear();
        // SetScore acts once until this flag is cleared, so each case has to arm it again.
        gm->setscore = false;
        GameData::SetLevel(c.level);
        GameData::SetCoins(c.coinsBefore);
        GameData::SetBonusupgrade(c.bonusLevel);
        gm->rewardval = c.zone;
        gm->SetScore();
        // Another zone before the repeated call: a second payment would show up as an extra score
        // event and as changed coins.
        gm->rewardval = 5;
        gm->SetScore();  // acts once
        auto scores = Events("score");
        ASSERT_EQ(scores.size(), 1u);
        const long long base = Int(scores[0], "score");
        // The base score is random, so only its range is pinned, both ends included; what follows
        // is computed from the base found in the trace.
        EXPECT_GE(base, 100);
        EXPECT_LE(base, 139);
        const long long s = base * c.level;
        EXPECT_EQ(Int(scores[0], "S"), s);
        // Worked through for level 2, zone 5 and a base of 101: S = 202, R = 101 + 404 = 505, and
        // at 1.01 that is 510.05, paid as 510. The expected pay is worked out in whole numbers,
        // 5050 x 101 / 1000, so that no floating-point error can tip the cut.
        const double r = static_cast<double>(s) * c.zone / 10 + 2.0 * static_cast<double>(s);
        EXPECT_DOUBLE_EQ(std::get<double>(*scores[0].Find("R")), r) << c.level << "/" << c.zone;
        EXPECT_DOUBLE_EQ(std::get<double>(*scores[0].Find("bonus")), c.bonus)
            << "bonus level " << c.bonusLevel;
        // R x the bonus with its fraction dropped; R is a whole number of tenths.
        const long long paid = std::llround(r * 10) * std::llround(c.bonus * 100) / 1000;
        EXPECT_EQ(Int(scores[0], "reward"), paid) << c.level << "/" << c.zone << " at bonus " << c.bonusLevel;
        EXPECT_EQ(gm->currentReward, static_cast<int>(paid));
        EXPECT_EQ(gm->rewardvaltext->text(), std::to_string(paid)) << "the page shows the coins paid";
        // The sum is formed in long long, so the expectation itself cannot overflow before it is
        // capped at INT_MAX.
        EXPECT_EQ(GameData::GetCoins(), std::min<long long>(INT_MAX, c.coinsBefore + paid));
        EXPECT_EQ(gm->coinsval, "+");
    }
}

TEST_F(OutcomeTest, TheSameRacePaysTheRewardTimesOnePointZeroOneOneAndAHalfAndTwoByTheBonusLevel) {
    // One race, one score: level 4, zone 15 gives R = S x 3.5 for any score.
    std::vector<long long> paid;
    for (int bonusLevel : {1, 50, 100}) {
        // The same seed before each payment gives the same base score, so the three amounts differ
        // by the bonus alone.
        rl::Random::InitState(11);
        trace.Clear();
        gm->setscore = false;
        GameData::SetLevel(4);
        GameData::SetCoins(0);
        GameData::SetBonusupgrade(bonusLevel);
        gm->rewardval = 15;
        gm->SetScore();
        paid.push_back(GameData::GetCoins());
    }
    // The trace holds only the last pass, but its S stands for all three because of the shared
    // seed. With S = 400 the pays are 1414, 2100 and 2800.
    const long long s = Int(Events("score").at(0), "S");
    EXPECT_EQ(paid, (std::vector<long long>{s * 35 * 101 / 1000, s * 35 * 150 / 1000, s * 35 * 200 / 1000}));
    EXPECT_EQ(paid[2], 2 * s * 35 / 10) << "bonus level 100 doubles the reward";
}

// Cars without a rank take the next free ones in list order, after the player's 1. Rex already has
// 7, so he keeps it, uses up no rank and has no row to appear in.
TEST_F(OutcomeTest, RankRowsRankUnfinishedCarsInListOrderAndShowEachCarsOwnRaceTime) {
    RearWheelDrive* first = Car("Ace");
    RearWheelDrive* second = Car("Bolt");
    RearWheelDrive* lapped = Car("Rex");
    lapped->rank = 7;  // counted past the rows by an earlier race
    player->rank = 1;
    player->finishpoint = true;
    player->racetime = 75.4;
    gm->curentrank = 1;
    gm->allcars = {first, second, lapped, player};
    // Brings the clock to 90 seconds. With the start set to 10 further down, Ace's crossing gives
    // 80 seconds, shown as 1:20.00, while the player's row keeps the stored 75.4.
    engine.Frame(90 - rl::Time::time());  // the clock at the results plays no part
    gm->ShowRank();
    EXPECT_EQ(first->rank, 2);
    EXPECT_EQ(second->rank, 3);
    EXPECT_EQ(gm->curentrank, 3);
    // The empty first entry keeps this table in step with the rows, which count from 1.
    const char* rows[4][2] = {{}, {"1. You ", "1:15.40"}, {"2. Ace ", "--:--"}, {"3. Bolt ", "--:--"}};
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(gm->ranknames[static_cast<std::size_t>(r)]->text(), rows[r][0]);
        EXPECT_EQ(gm->textTimetaken[static_cast<std::size_t>(r)]->text(), rows[r][1]);
        EXPECT_TRUE(gm->ranknames[static_cast<std::size_t>(r)]->gameObject().activeInHierarchy());
    }
    // Ace crosses its line while the results show: its row gets its time from GO.
    rl::GameObject* line = rl::GameObject::Create("FinishLine");
    line->tag = "Finish";
    auto* finish = line->AddComponent<rl::BoxCollider>();
    gm->goTime = 10;
    // The trigger is called by hand, so no physics step is needed to bring the car to the line.
    first->OnTriggerEnter(*finish);
    EXPECT_EQ(first->rank, 2) << "ranked by the results already";
    EXPECT_EQ(gm->textTimetaken[2]->text(), "1:20.00");
    EXPECT_EQ(gm->textTimetaken[3]->text(), "--:--");
}

// 59.999 is the telling case: rounding would carry it to a full minute, cutting leaves 0:59.99.
// Minutes are not padded and may pass 9, and a negative time shows as zero.
TEST(RaceTimeText, MinutesSecondsAndHundredthsCutNotRounded) {
    const std::pair<double, const char*> rows[] = {
        {0, "0:00.00"},  {5, "0:05.00"},    {16.754, "0:16.75"}, {59.999, "0:59.99"},
        {60, "1:00.00"}, {75.4, "1:15.40"}, {600.5, "10:00.50"}, {-1, "0:00.00"},
    };
    for (const auto& [seconds, text] : rows) EXPECT_EQ(RaceTimeText(seconds), text) << seconds;
}

TEST_F(OutcomeTest, ACarRankedBeforeItsFinishLineKeepsItsRankThere) {
    rl::GameObject* line = rl::GameObject::Create("FinishLine");
    line->tag = "Finish";
    auto* finish = line->AddComponent<rl::BoxCollider>();
    RearWheelDrive* ace = Car("Ace");
    RearWheelDrive* bolt = Car("Bolt");
    RearWheelDrive* cid = Car("Cid");
    player->rank = 1;
    gm->curentrank = 1;
    // Cid is left out of the list, so the results give him no rank and he has to get one at the
    // line.
    gm->allcars = {ace, bolt, player};
    gm->ShowRank();  // the results rank Ace 2 and Bolt 3 while they still race
    ace->OnTriggerEnter(*finish);
    // Cid crosses between the two ranked cars. He gets 4, the next after Bolt's 3, which shows
    // that Ace's crossing did not move the counter; the final 4 shows the same for Bolt's.
    cid->OnTriggerEnter(*finish);
    bolt->OnTriggerEnter(*finish);
    EXPECT_EQ(ace->rank, 2);
    EXPECT_EQ(bolt->rank, 3);
    EXPECT_EQ(cid->rank, 4);
    EXPECT_EQ(gm->curentrank, 4);
}

// The state of the player's race when levelfail is called, and what should come of it. Zero
// seconds means the page comes at once, without the fade.
struct FailCase {
    const char* name;
    bool finished, rankedFirst, wrecked;
    double after;  // seconds to the failed page; < 0: none
};

// Joins the fixture's world with gtest's parameter interface, so each case runs in a freshly built
// world.
class LevelFail : public OutcomeTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(LevelFail, LosesOnlyARaceThePlayerHasNotFinished) {
    const FailCase c = GetParam();
    player->finishpoint = c.finished;
    player->rank = c.rankedFirst ? 1 : 0;
    gm->destroy = c.wrecked;
    const double start = rl::Time::time();
    gm->levelfail();
    gm->levelfail();  // a second car at its zone: still one fade, one page
    // Long enough to outlast the 2.83 seconds of the fade, so a page that should not come has had
    // its time to appear.
    Seconds(4);
    auto failed = Events("result");
    ASSERT_EQ(failed.size(), c.after < 0 ? 0u : 1u) << c.name;
    if (c.after >= 0) {
        EXPECT_NEAR(failed[0].time - start, c.after, 0.03) << c.name;
    }
    EXPECT_EQ(gm->levelfailpage->activeSelf(), c.after >= 0) << c.name;
    // Only the delayed loss drains the colour to -1; a wreck shows its page with the picture
    // unchanged.
    EXPECT_EQ(gm->camcolour->saturation, c.after > 0 ? -1.0f : 0.0f) << c.name;
}
INSTANTIATE_TEST_SUITE_P(Cases, LevelFail,
                         ::testing::Values(FailCase{"finished", true, false, false, -1},
                                           FailCase{"ranked 1", false, true, false, -1},
                                           FailCase{"wrecked", false, false, true, 0},
                                           FailCase{"racing", false, false, false, 2.83}),
                         [](const ::testing::TestParamInfo<FailCase>& info) {
                             std::string name = info.param.name;
                             // gtest allows only letters, digits and underscores in these names,
                             // so "ranked 1" becomes "ranked_1".
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// A stored key alone is not enough: "saveme" needs a wreck and "claim2x" needs a score. Without
// them, or with an unknown key, nothing continues, no scene loads and no coins are paid.
TEST_F(OutcomeTest, VideoCallbackActsOnTheStoredKeyOnlyWhenItStillApplies) {
    gm->rewardvideo = "saveme";
    gm->VideoCallBack();  // no wreck to save
    gm->rewardvideo = "claim2x";
    gm->VideoCallBack();  // no score yet
    gm->rewardvideo = "something else";
    gm->VideoCallBack();
    EXPECT_TRUE(Events("continue").empty());
    EXPECT_TRUE(Events("scene").empty());
    EXPECT_EQ(GameData::GetCoins(), 0);

    // Off the middle on purpose: after the rescue x must be 0 while z stays 120, so the car
    // returns to the centre line without losing distance.
    player->transform().SetPosition({3, 0.5f, 120});
    gm->lastpos = rl::GameObject::Create("lastpos");
    gm->DestroyCar();
    EXPECT_TRUE(gm->destroy);
    EXPECT_EQ(player->maxTorque, 0);
    gm->rewardvideo = "saveme";
    gm->VideoCallBack();
    ASSERT_EQ(Events("continue").size(), 1u);
    EXPECT_FALSE(gm->destroy);
    EXPECT_TRUE(GameManager::savepoint);
    const rl::Vec3 p = player->transform().position();
    EXPECT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.z, 120);
    // The first rescue cleared the destroy flag, so the key that is still stored no longer
    // applies.
    gm->VideoCallBack();  // a second video for the same wreck
    EXPECT_EQ(Events("continue").size(), 1u);
}

// Two levels (one and two AI cars) on a test track template, one AI template.
struct AiField : OutcomeTest {
    // The templates are registered before anything is instantiated by name, and the base SetUp
    // comes first because the controller's fields are filled in here.
    void SetUp() override {
        OutcomeTest::SetUp();
        rl::Engine::RegisterTemplate("TestTrack", [] { return rl::GameObject::Create("TestTrack"); });
        rl::Engine::RegisterTemplate("TestWheelShape", [] {
            rl::GameObject* wheel = rl::GameObject::Create("TestWheelShape");
            wheel->AddComponent<rl::MeshRenderer>();
            return wheel;
        });
        rl::Engine::RegisterTemplate("TestAi", [] {
            rl::GameObject* car = rl::GameObject::Create("TestAi");
            auto* drive = car->AddComponent<RearWheelDrive>();
            drive->isai = true;
            drive->rigid = car->AddComponent<rl::Rigidbody>();
            car->AddComponent<CarAiController>()->gare = 3;
            rl::GameObject::Create("TestAiBody", &car->transform())->AddComponent<rl::MeshRenderer>();
            // A front wheel, ahead of the car's origin on z, so that the steering test has a wheel
            // whose angle it can read.
            rl::GameObject* wheel = rl::GameObject::Create("TestAiFrontWheel", &car->transform());
            wheel->transform().localPosition = {0.8f, 0, 1.4f};
            wheel->AddComponent<rl::WheelCollider>();
            // Its visible wheel comes as the car starts, after the set-up placed it.
            rl::GameObject* shape = rl::GameObject::Create("TestWheelShape");
            shape->AddComponent<rl::MeshRenderer>();
            shape->SetActive(false);
            drive->wheelShape = shape;
            return car;
        });
        // Levels count from 1, hence the null in front. These originals are inactive and share
        // their name with the copies, so it is the active flag that tells them apart.
        gm->levels = {nullptr, Hidden("TestTrack"), Hidden("TestTrack")};
        // The turned track on level 2 shows that a copy's lane position does not depend on the
        // track's own rotation.
        gm->levels[2]->transform().localRotation = rl::Quat::Euler(0, 90, 0);
        // Indexed by level: one opponent on level 1, two on level 2.
        gm->aivalu = {0, 1, 2};
        for (int i = 0; i < 3; ++i) {
            rl::GameObject* p = rl::GameObject::Create("aitrackpos" + std::to_string(i));
            // Lanes lie at x = 0, 5.5 and 11. Opponents use them from index 1 on, whereas their
            // start positions below are used from index 0.
            p->transform().localPosition = {5.5f * static_cast<float>(i), 0, -1};
            gm->aitrackpos.push_back(p);
        }
        for (int i = 0; i < 2; ++i) {
            rl::GameObject* p = rl::GameObject::Create("aicarpos" + std::to_string(i));
            p->transform().localPosition = {-3.0f * static_cast<float>(i + 1), 0.4f, 2};
            gm->aicarpos.push_back(p);
            gm->aicarsslider.push_back(
                Hidden("aicarsslider" + std::to_string(i))->AddComponent<rl::Slider>());
        }
        rl::GameObject* tpl = engine.Instantiate("TestAi");
        // Inactive, because it serves as the pattern for the opponents and must not race itself.
        tpl->SetActive(false);
        gm->allaicars = {tpl->GetComponent<CarAiController>()};
        gm->ainames = std::make_shared<Names>();
        gm->ainames->Refill();
    }
    // Finds the tracks in use by name, leaving out the hidden originals and copies already marked
    // as destroyed. The pointers are borrowed from the engine's object list.
    std::vector<rl::GameObject*> LaneCopies() const {
        std::vector<rl::GameObject*> out;
        for (auto& o : engine.objects())
            if (o->name == "TestTrack" && o->activeSelf() && !o->IsDestroyed()) out.push_back(o.get());
        return out;
    }
};

TEST_F(AiField, EachAiCarGetsALaneCopyANameOfItsOwnAndABarAndRestartsReuseTheLanes) {
    for (int level : {1, 2}) {
        GameData::SetLevel(level);
        for (int setUp = 0; setUp < 30; ++setUp) {  // 60 names out of a pool of 39 on level 2
            // Called again without any clean-up by the test, so Setaicars has to replace the
            // former opponents and must not pile up cars or lanes. The frame after it lets the
            // change settle before counting.
            gm->Setaicars();
            engine.Frame(kFrame);
            ASSERT_EQ(gm->currentaicar.size(), static_cast<std::size_t>(level));
            auto lanes = LaneCopies();
            ASSERT_EQ(lanes.size(), static_cast<std::size_t>(level))
                << "level " << level << " set-up " << setUp;
            EXPECT_EQ(lanes[0]->transform().position().x, 5.5f);
            if (level == 2) {
                EXPECT_EQ(lanes[1]->transform().position().x, 11.0f);
            }
            // Made anew for each set-up: names must differ within one field but may return in a
            // later one, as they have to once the pool runs out.
            std::set<std::string> taken;
            for (std::size_t i = 0; i < gm->currentaicar.size(); ++i) {
                CarAiController* ai = gm->currentaicar[i].get();
                ASSERT_NE(ai, nullptr);
                EXPECT_EQ(ai->gameObject().name, ai->name);
                EXPECT_TRUE(taken.insert(ai->name).second) << "two cars named " << ai->name;
                EXPECT_EQ(ai->transform().position().x, -3.0f * static_cast<float>(i + 1));
                EXPECT_TRUE(gm->aicarsslider[i]->gameObject().activeSelf());
            }
            EXPECT_EQ(gm->allcars.size(), static_cast<std::size_t>(level)) << "the player joins at the tap";
        }
    }
}

// The start screen shows the player's car alone; the opponents come into view with the tap. They
// steer by no key of the player's, and past their line they run straight on in their lanes.
TEST_F(AiField, OpponentsShowFromTheTapSteerByNoKeyAndKeepTheirLanePastTheLine) {
    GameData::SetLevel(2);
    gm->Setaicars();
    engine.Frame(kFrame);
    ASSERT_EQ(gm->currentaicar.size(), 2u);
    engine.Frame(kFrame);  // the cars have started: their wheels are on
    // Collects the enabled flag of each renderer, hidden children included. Two cars with a body
    // and a wheel each give four entries, so the comparisons below also catch a missing wheel.
    auto drawn = [&] {
        std::vector<bool> out;
        for (auto& ai : gm->currentaicar)
            for (rl::MeshRenderer* m : ai->gameObject().GetComponentsInChildren<rl::MeshRenderer>(true))
                out.push_back(m->enabled());
        return out;
    };
    EXPECT_EQ(drawn(), std::vector<bool>(4, false)) << "the start screen: bodies and wheels";
    gm->TapToPlay();
    EXPECT_EQ(drawn(), std::vector<bool>(4, true)) << "from the tap on";

    // The control for the key test: since this car turns its wheel fully, the key press is known
    // to have arrived, and the zero angles of the opponents mean that they ignore it.
    RearWheelDrive* own = Car("Pat");  // a car of the player's kind: the key reaches it
    rl::GameObject* ownWheel = rl::GameObject::Create("PatFrontWheel", &own->transform());
    ownWheel->transform().localPosition = {0.8f, 0, 1.4f};
    auto* steered = ownWheel->AddComponent<rl::WheelCollider>();
    // Gives the new car a frame to start before the key event is queued for the next one.
    engine.Frame(kFrame);
    engine.input().push_back({.kind = rl::InputEvent::Kind::KeyDown, .key = rl::Key::Right});
    engine.Frame(kFrame);
    EXPECT_EQ(steered->steerAngle, own->maxAngle);
    for (auto& ai : gm->currentaicar)
        for (rl::WheelCollider* w : ai->gameObject().GetComponentsInChildren<rl::WheelCollider>(true))
            EXPECT_EQ(w->steerAngle, 0) << "the arrow keys steer the player's car only";

    rl::GameObject* line = rl::GameObject::Create("FinishLine");
    line->tag = "Finish";
    auto* finish = line->AddComponent<rl::BoxCollider>();
    RearWheelDrive* ai = gm->currentaicar[0]->currentCar.get();
    // The controller's own link to its car may be empty, so the component on the same object is
    // the fallback.
    if (!ai) ai = gm->currentaicar[0]->gameObject().GetComponent<RearWheelDrive>();
    ASSERT_NE(ai, nullptr);
    ai->OnTriggerEnter(*finish);
    // Past the line, x and the turns about y and z are locked, which holds the car straight in its
    // lane; z must stay free or it would stop dead there.
    const auto locks = ai->rigid->constraints;
    EXPECT_TRUE(rl::HasAll(locks, rl::RigidbodyConstraints::FreezePositionX |
                                      rl::RigidbodyConstraints::FreezeRotationY |
                                      rl::RigidbodyConstraints::FreezeRotationZ));
    EXPECT_FALSE(rl::HasAll(locks, rl::RigidbodyConstraints::FreezePositionZ)) << "it runs on along its lane";
}

}  // namespace
