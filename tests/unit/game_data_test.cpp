/*
 * Checks the saved profile through its typed getters and setters and, next to them, the raw keys
 * in the store. One group of tests covers defaults, odd stored values and coin limits. The other
 * runs the first-start setup on a fixed clock and compares the trace of its writes, both keys and
 * order.
 */
#include <gtest/gtest.h>

#include <climits>

#include "game/shell/GameData.h"
#include "game/shell/PrefSetUpManager.h"
#include "platform/core/gameobject.h"
#include "platform/store/store.h"
#include "tests/support/test_world.h"

using namespace redline;
using rl::PlayerPrefs;

namespace {

using GameDataTest = rl::test::WorldTest;

// On a fixed day, in a culture whose dates read month first.
struct FirstRunTest : rl::test::WorldTest {
    FirstRunTest()
        : WorldTest({.clock = rl::DateTime::Make(2026, 12, 23, 19, 5, 9), .culture = "en_US.UTF-8"}) {}
};

TEST_F(GameDataTest, FreshProfileReadsItsDefaults) {
    EXPECT_EQ(GameData::GetLevel(), 1);
    EXPECT_EQ(GameData::GeteBonusupgrade(), 1);
    EXPECT_EQ(GameData::GetCoins(), 0);
    EXPECT_EQ(GameData::Getcar(), 0);
    EXPECT_EQ(GameData::GetYourname(), "");
    EXPECT_TRUE(GameData::IsCarUnlock(0));
    EXPECT_TRUE(GameData::IsCarUnlock(1));
    EXPECT_FALSE(GameData::IsCarUnlock(2));
    // Any level below the first locked one counts here, even a negative number, while level 2 has
    // to be unlocked.
    EXPECT_TRUE(GameData::IsLevelUnlock(-5));
    EXPECT_FALSE(GameData::IsLevelUnlock(2));
    // Must come after the getters: it shows that a default is only returned and never saved.
    EXPECT_TRUE(store().All().empty()) << "reading writes nothing";
}

TEST_F(GameDataTest, ZeroReadsAsOneOnlyWhereTheProfileSaysSo) {
    PlayerPrefs::SetInt("Level", 0);
    PlayerPrefs::SetInt("Bonusupgrade", 0);
    EXPECT_EQ(GameData::GetLevel(), 1);
    EXPECT_EQ(GameData::GeteBonusupgrade(), 1);
    GameData::SetBonusupgrade(2);
    // Only zero is replaced by one; a negative level is stored and read back as it is.
    GameData::SetLevel(-3);
    EXPECT_EQ(GameData::GeteBonusupgrade(), 2);
    EXPECT_EQ(GameData::GetLevel(), -3);
}

TEST_F(GameDataTest, TextFlagsTakeOnlyTheExactText) {
    // Near misses of the stored word "true": other case, a trailing space, other words for yes,
    // and empty text. Each must read as not set.
    for (const char* text : {"True", "TRUE", "1", "true ", "yes", ""}) {
        PlayerPrefs::SetString("IsRated", text);
        EXPECT_FALSE(GameData::IsRated()) << text;
    }
    GameData::SetIsRated();
    EXPECT_TRUE(GameData::IsRated());
    GameData::UnlockCar(10);
    // The number is appended directly to the key, with no separator or padding, so car 10 has a
    // key of its own.
    EXPECT_EQ(PlayerPrefs::GetString("IsCarUnlock10"), "true");
    EXPECT_TRUE(GameData::IsCarUnlock(10));
    GameData::Setengineupgrade(12, 3);
    EXPECT_EQ(PlayerPrefs::GetInt("engineupgrade12"), 3);
}

TEST_F(GameDataTest, CoinArithmeticSaturates) {
    struct Case {
        int stored;
        long long delta;
        int expect;
    };
    // The sum is held at the limits of int. INT_MAX - 1 plus 10 would overflow an int, and INT_MAX
    // plus LLONG_MAX would overflow even a 64-bit sum, so widening before the addition is not
    // enough. The last row starts below zero to show that crossing it is ordinary arithmetic.
    for (Case c : {Case{10, 5, 15},
                   {INT_MAX - 1, 10, INT_MAX},
                   {INT_MIN + 1, -10, INT_MIN},
                   {INT_MAX, LLONG_MAX, INT_MAX},
                   {INT_MIN, LLONG_MIN, INT_MIN},
                   {-50, 100, 50}}) {
        GameData::SetCoins(c.stored);
        EXPECT_EQ(GameData::AddCoins(c.delta), c.expect) << c.stored << " + " << c.delta;
        EXPECT_EQ(GameData::GetCoins(), c.expect);
    }
}

TEST_F(FirstRunTest, FirstRunWritesItsBlockOnceInOrder) {
    rl::GameObject::Create("setup")->AddComponent<PrefSetUpManager>();
    // A second setup component in the same profile finds the first-start flag already set. No
    // frame runs before the events are read, so all the writes have to happen while the components
    // are added.
    rl::GameObject::Create("again")->AddComponent<PrefSetUpManager>();
    std::vector<std::string> keys;
    for (const rl::TraceEvent& e : Events("store")) keys.push_back(Field(e, "key"));

    // FirstTime leads the list, so a setup cut short still leaves the flag behind;
    // InterruptedFirstRunIsNotRepeated relies on that. A key added to the setup has to be added
    // here at the same place.
    const std::vector<std::string> expected = {"FirstTime",
                                               "Level",
                                               "videoDiamondTime",
                                               "videoMovesTime",
                                               "CurrentLive",
                                               "DiamondVideo",
                                               "videoMoves",
                                               "RateTime",
                                               "CurrentLiveTime",
                                               "FreeLootNextTime",
                                               "DailyReward",
                                               "TrainingNextTime",
                                               "FreePowerNextTime",
                                               "FreeCoinsNextTime",
                                               "FreeGemsNextTime",
                                               "DailyChallengeNextTime",
                                               "CarSessionEnd",
                                               "Bonus1NextTime",
                                               "RentGun",
                                               "Bonus2NextTime",
                                               "CarSession",
                                               "Bonus3NextTime",
                                               "Bonus4NextTime",
                                               "CurrentLives",
                                               "NoOfFreeLoot",
                                               "NoOfDailyLoot",
                                               "NoOfTraining",
                                               "FreeRewardCoins",
                                               "FreeRewardPower",
                                               "FreeRewardGems",
                                               "DailyChallenge",
                                               "Sound",
                                               "Music"};
    EXPECT_EQ(keys, expected) << "the second component writes nothing";
    EXPECT_EQ(PlayerPrefs::GetString("RateTime"), "12/23/2026 7:05:09 PM");
    // Eight hours after 7:05:09 PM, which falls on the next day.
    EXPECT_EQ(PlayerPrefs::GetString("CarSession"), "12/24/2026 3:05:09 AM");
    // Three days after the start, at the same time of day.
    EXPECT_EQ(PlayerPrefs::GetString("Bonus4NextTime"), "12/26/2026 7:05:09 PM");
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLive"), 5);
    // CurrentLive and CurrentLives are two separate keys with different starting values.
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentLives"), 4);
    EXPECT_EQ(PlayerPrefs::GetString("Sound"), "On");
}

TEST_F(GameDataTest, InterruptedFirstRunIsNotRepeated) {
    PlayerPrefs::SetInt("FirstTime", 1);  // as a setup killed right after its first write leaves it
    rl::GameObject::Create("setup")->AddComponent<PrefSetUpManager>();
    // The flag alone decides: the rest of the block stays unwritten, and the getter below still
    // answers with its default.
    EXPECT_FALSE(PlayerPrefs::HasKey("Level"));
    EXPECT_EQ(GameData::GetLevel(), 1);
}

}  // namespace
