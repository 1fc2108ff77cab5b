// The race's content files: the shipped cars and levels, and what a wrong entry is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/RaceContent.h"
#include "platform/core/log.h"

using namespace redline;

namespace {

const std::string kDir = REDLINE_SOURCE_DIR "/content";

// Cars are numbered from 1, so the loop runs up to and including CarCount() and out[0] is the
// price of car 1.
std::vector<int> prices(const RaceContent& c) {
    std::vector<int> out;
    for (int n = 1; n <= c.CarCount(); ++n) out.push_back(c.Car(n).price);
    return out;
}

TEST(RaceContent, TheShippedFilesHoldSixCarsAndTwentyLevelsLaidOutAsTheRaceIsTuned) {
    auto content = RaceContent::Load(kDir);
    ASSERT_EQ(content->CarCount(), 6);
    ASSERT_EQ(content->LevelCount(), 20);
    EXPECT_FALSE(content->Car(1).spoiler) << "the starter hatch has no wing";
    EXPECT_TRUE(content->Car(2).spoiler);
    EXPECT_EQ(content->Car(1).price, 0) << "car 1 is free";
    for (int n = 1; n <= 20; ++n) {
        // levels is indexed by level number, so slot 0 belongs to no level and the loop starts at
        // 1.
        const LevelLayout& l = content->levels[static_cast<std::size_t>(n)];
        // Level 1 is 230 long and level 20 is 230 + 30 * 19 = 800; whole numbers this small are
        // exact in a float, so plain equality holds.
        EXPECT_EQ(l.length, 230 + 30.0f * static_cast<float>(n - 1)) << "level " << n;
        EXPECT_EQ(l.boosterAfter, 40);
        EXPECT_EQ(l.zonesAfter, 25);
        // A fatal check, because the loop below indexes ten zones and would read past the end of a
        // shorter list.
        ASSERT_EQ(l.zones.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(l.zones[i].value, 5 * static_cast<int>(i + 1));
            // The length halves from zone to zone until it meets the floor of 1: 6, 3, 1.5, then 1
            // in place of 0.75 and for the zones after it.
            EXPECT_EQ(l.zones[i].length, std::max(1.0f, 6.0f / static_cast<float>(1 << i)));
        }
    }
    auto ai = content->AiPerLevel();
    // The eleven entries are slot 0 and levels 1 to 10: level 1 is raced alone, level 4 has two
    // opponents and level 5 drops back to one.
    EXPECT_EQ(std::vector<int>(ai.begin(), ai.begin() + 11),
              (std::vector<int>{0, 0, 1, 1, 2, 1, 2, 2, 2, 2, 2}));
    // From level 11 on the opponents grow stronger, on longer tracks.
    auto power = content->AiPowerPerLevel();
    for (int n = 1; n <= 20; ++n) {
        const float p = power[static_cast<std::size_t>(n)];
        if (n <= 10) {
            EXPECT_EQ(p, 1) << n;
        } else {
            EXPECT_GT(p, power[static_cast<std::size_t>(n - 1)]) << n;
        }
    }
    EXPECT_EQ(power.size(), 21u);
    EXPECT_EQ(prices(*content), (std::vector<int>{0, 4000, 12000, 30000, 50000, 80000}));
}

TEST(RaceContent, ANumberNoCarHoldsGivesCarOne) {
    auto content = RaceContent::Load(kDir);
    // Addresses are compared, so the fallback has to be car 1 itself and not an equal copy; 7 is
    // the first number past the six shipped cars.
    for (int n : {0, -3, 7, 1000}) EXPECT_EQ(&content->Car(n), &content->Car(1)) << n;
}

TEST(RaceContent, ALevelMayGiveItsOwnBoosterAndZones) {
    std::vector<LevelLayout> levels;
    // The parser returns an error only on failure, so a false result means success. Level 1 takes
    // the shared zones, level 2 replaces them.
    ASSERT_FALSE(RaceContent::ParseLevels(R"({"zones": {"list": [{"value": 5, "length": 2}]},
        "levels": [{"length": 100},
                   {"length": 120, "booster": {"after": 10}, "zones": {"after": 5, "list": [{"value": 80}]}}]})",
                                          levels));
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels[1].boosterAfter, 40);
    EXPECT_EQ(levels[1].zones.at(0).value, 5);
    EXPECT_EQ(levels[2].boosterAfter, 10);
    // Level 2 gives only the booster's "after", so the length keeps its default instead of being
    // cleared.
    EXPECT_EQ(levels[2].boosterLength, 1.6f);
    EXPECT_EQ(levels[2].zonesAfter, 5);
    EXPECT_EQ(levels[2].zones.at(0).value, 80);
    EXPECT_EQ(levels[2].zones.at(0).length, 1);
}

TEST(RaceContent, AWrongEntryIsNamedAndLeavesTheListAlone) {
    // A valid entry placed ahead of a wrong one, so the message has to count to "car 2".
    const std::string car =
        R"({"paint": [1, 0, 0], "stripe": [1, 1, 1, 1], "body": [1.8, 0.6, 3.9], "cabin": [1.5, 0.6, 2]})";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cars[] = {
        {"not JSON", "{cars", "not a JSON object"},
        {"no list", "{}", "cars"},
        {"empty list", R"({"cars": []})", "no cars"},
        {"channel above 1", R"({"cars": [)" + car + R"(, {"paint": [2, 0, 0], "stripe": [1, 1, 1],
            "body": [1, 1, 1], "cabin": [1, 1, 1]}]})",
         "car 2: colour channels"},
        {"flat body", R"({"cars": [{"paint": [1, 0, 0], "stripe": [1, 1, 1], "body": [1.8, 0, 3.9],
            "cabin": [1, 1, 1]}]})",
         "car 1: sizes"},
        {"negative price", R"({"cars": [{"paint": [1, 0, 0], "stripe": [1, 1, 1], "body": [1, 1, 1],
            "cabin": [1, 1, 1], "price": -5}]})",
         "car 1: a price"},
    };
    for (const Case& c : cars) {
        // Three entries are put in beforehand, so the size check below shows that a failed parse
        // neither emptied nor extended the list.
        std::vector<CarLook> out(3);
        auto err = RaceContent::ParseCars(c.text, out);
        ASSERT_TRUE(err) << c.what;
        EXPECT_NE(err->find(c.message), std::string::npos) << c.what << ": " << *err;
        EXPECT_EQ(out.size(), 3u) << c.what;
    }
    // Valid shared zones, so the cases that use them fail on their levels and not on the zones.
    const std::string zones = R"("zones": {"list": [{"value": 5}]})";
    const Case levels[] = {
        {"no zones", R"({"levels": [{"length": 100}]})", "zones"},
        {"no levels", "{" + zones + R"(, "levels": []})", "no levels"},
        {"no length", "{" + zones + R"(, "levels": [{"length": 100}, {"aiCars": 1}]})", "level 2: length"},
        {"three opponents", "{" + zones + R"(, "levels": [{"length": 100, "aiCars": 3}]})",
         "level 1: aiCars"},
        {"empty zones", "{" + zones + R"(, "levels": [{"length": 100, "zones": {"list": []}}]})",
         "level 1: no reward zones"},
    };
    for (const Case& c : levels) {
        std::vector<LevelLayout> out(2);
        auto err = RaceContent::ParseLevels(c.text, out);
        ASSERT_TRUE(err) << c.what;
        EXPECT_NE(err->find(c.message), std::string::npos) << c.what << ": " << *err;
        EXPECT_EQ(out.size(), 2u) << c.what;
    }
}

TEST(RaceContent, MissingFilesAreLoggedAndOnePlainCarAndLevelStandIn) {
    rl::Debug::SetEcho(false);
    auto content = RaceContent::Load("/no/such/folder");
    EXPECT_EQ(content->CarCount(), 1);
    EXPECT_EQ(content->LevelCount(), 1);
    EXPECT_FALSE(content->levels[1].zones.empty());
}

}  // namespace
