// The garage's components: the upgrade panel's refresh and its six operations, the menu's page
// state with its mends, the daily reward's cycle and claims, the profile name's rules and the
// turn of the displayed car.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/garage/DailyReward.h"
#include "game/garage/Menu.h"
#include "game/garage/ProfileName.h"
#include "game/garage/RotateCar.h"
#include "game/race/CarData.h"
#include "game/race/GameManager.h"
#include "game/shell/GameData.h"
#include "game/shell/SubTimer.h"
#include "platform/core/datetime.h"
#include "platform/core/time.h"
#include "platform/store/store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "services/JNotification.h"
#include "tests/unit/race_world.h"

using namespace redline;

namespace {

// Four booster records (levels 1 to 3 can be bought up to), three engine records.
constexpr const char* kTuning = R"({
  "engine": [
    {"garespeed": [0, 0, 0, 0, 0, 0], "price": 0},
    {"garespeed": [0, 70, 120, 170, 220, 270], "price": 500},
    {"garespeed": [0, 75, 127, 179, 231, 283], "price": 900}
  ],
  "booster": [{"bosterPower": 0, "price": 0}, {"bosterPower": 5, "price": 500},
              {"bosterPower": 6, "price": 800}, {"bosterPower": 7, "price": 1300}]
})";

// A race controller with the upgrade panel as plain objects and texts.
struct UpgradeTest : racetest::RaceWorld {
    // Fills the fields of the upgrade panel, so it has to be complete before a test calls
    // CheckUpgrade or a buy. A failed assertion here keeps the test body from running.
    void SetUp() override {
        MakeGameManager();
        auto data = std::make_shared<CarData>();
        ASSERT_FALSE(CarData::Parse(kTuning, GameManager::kGears, *data));
        gm->CarsData = data;
        gm->cars.resize(7);  // car numbers up to 6 are valid
        auto& b = gm->upgradebars;
        for (const char* row : {"booster", "engine", "bonus"}) {
            std::vector<rl::Ref<rl::Image>> images;
            for (int i = 0; i < 2; ++i)
                images.push_back(rl::GameObject::Create(row + std::string("image") + std::to_string(i))
                                     ->AddComponent<rl::Image>());
            (std::string(row) == "booster"  ? b.boosterimage
             : std::string(row) == "engine" ? b.engineimage
                                            : b.bonusimage) = images;
        }
        b.maxbooster = Hidden("maxbooster");
        b.maxengine = Hidden("maxengine");
        b.maxbonus = Hidden("maxbonus");
        b.buyboosterbtn = Hidden("buyboosterbtn");
        b.buyenginebtn = Hidden("buyenginebtn");
        b.buybonusbtn = Hidden("buybonusbtn");
        // Slot 0 stays empty and the indexes run from 1; the booster's video button is slot 1.
        gm->upgradeVideo = {nullptr, Hidden("upgradeVideo1"), Hidden("upgradeVideo2"),
                            Hidden("upgradeVideo3")};
        rl::GameObject* texts = rl::GameObject::Create("Texts");
        gm->carboosterprices = Child(texts, "carboosterprices");
        gm->carengineprices = Child(texts, "carengineprices");
        gm->bonusprice = Child(texts, "bonusprice");
        gm->carboosterpersentage = Child(texts, "carboosterpersentage");
        gm->carenginepersentage = Child(texts, "carenginepersentage");
        gm->bonuspersantage = Child(texts, "bonuspersantage");
        gm->coinsbarflash = rl::GameObject::Create("coinsbarflash")->AddComponent<rl::Image>();
    }

    static bool On(const rl::Ref<rl::GameObject>& g) { return g->activeSelf(); }
    static std::string Text(const rl::Ref<rl::Text>& t) { return t->text(); }
    static rl::Color ColorOf(const std::vector<rl::Ref<rl::Image>>& images) { return images[0]->color; }
};

// The colour test compares images with this by ==, so a change of even one step out of 255 in a
// component makes it fail.
constexpr rl::Color kGrey{123 / 255.0f, 123 / 255.0f, 123 / 255.0f, 190 / 255.0f};

// The price comes from the record whose index is the current level, times the car number: booster
// level 1 costs 500 on car 1 and 1000 on car 2. The bonus is priced by its own level, 100 at level
// 1, whatever the car. At the booster's maximum both its buy and its video button are off.
TEST_F(UpgradeTest, TheRefreshShowsPricesLevelsAndButtonsAsTheBalanceAndTheLevelsAllow) {
    struct Case {
        const char* what;
        int car, coins, booster, engine, bonus;
        const char *boosterPrice, *boosterLevel, *enginePrice, *bonusPrice;
        bool boosterBuy, boosterVideo, boosterMax, bonusBuy, bonusMax;
    };
    // Levels of 0 are shown as level 1, "1%", and priced that way. Coins decide between the buy
    // button and the video button: 1000 coins reach the booster price of 1000 and 999 do not,
    // while the bonus at 100 stays affordable in both cases.
    const Case cases[] = {
        {"a fresh car without coins", 1, 0, 0, 0, 0, "500", "1%", "500", "100", false, true, false, false,
         false},
        {"car 2: the price shown and checked is the record's times 2", 2, 1000, 1, 1, 1, "1000", "1%", "1000",
         "100", true, false, false, true, false},
        {"car 2 one coin short of the price shown", 2, 999, 1, 1, 1, "1000", "1%", "1000", "100", false, true,
         false, true, false},
        {"the booster at its maximum, the bonus at 100", 1, 100000, 3, 1, 100, "Max", "3%", "500", "Max",
         false, false, true, false, true},
    };
    for (const Case& c : cases) {
        // The booster and engine levels are stored per car, as in "Boosterupgrade2", but the bonus
        // has one key for all cars. CheckUpgrade works from the stored values, so they are set
        // first.
        rl::PlayerPrefs::SetInt("car", c.car);
        rl::PlayerPrefs::SetInt("Coins", c.coins);
        rl::PlayerPrefs::SetInt("Boosterupgrade" + std::to_string(c.car), c.booster);
        rl::PlayerPrefs::SetInt("engineupgrade" + std::to_string(c.car), c.engine);
        rl::PlayerPrefs::SetInt("Bonusupgrade", c.bonus);
        gm->CheckUpgrade();
        EXPECT_EQ(Text(gm->carboosterprices), c.boosterPrice) << c.what;
        EXPECT_EQ(Text(gm->carboosterpersentage), c.boosterLevel) << c.what;
        EXPECT_EQ(Text(gm->carengineprices), c.enginePrice) << c.what;
        EXPECT_EQ(Text(gm->bonusprice), c.bonusPrice) << c.what;
        EXPECT_EQ(On(gm->upgradebars.buyboosterbtn), c.boosterBuy) << c.what;
        EXPECT_EQ(On(gm->upgradeVideo[1]), c.boosterVideo) << c.what;
        EXPECT_EQ(On(gm->upgradebars.maxbooster), c.boosterMax) << c.what;
        EXPECT_EQ(On(gm->upgradebars.buybonusbtn), c.bonusBuy) << c.what;
        EXPECT_EQ(On(gm->upgradebars.maxbonus), c.bonusMax) << c.what;
    }
    // A fresh car's levels are stored as 1.
    EXPECT_EQ(rl::PlayerPrefs::GetInt("Boosterupgrade1"), 3);
    EXPECT_EQ(GameData::Getengineupgrade(2), 1);
}

// A row turns grey if coins are short or its level is at the maximum. The cases share one panel
// and run in order, so the third shows the colours coming back after grey and the last one shows
// grey after colour. No car is stored, and the levels read are those of car 1.
TEST_F(UpgradeTest, ARowIsGreyExactlyWhileItCannotBeBoughtAndGetsItsColoursBack) {
    struct Case {
        const char* what;
        int coins, booster;
        bool boosterGrey, engineGrey, bonusGrey;
    };
    const Case cases[] = {
        {"no coins: nothing can be bought", 0, 1, true, true, true},
        {"100 coins buy only the bonus", 100, 1, true, true, false},
        {"enough for every row", 100000, 1, false, false, false},
        {"the booster at its maximum, coins or not", 100000, 3, true, false, false},
        {"back to too few coins", 499, 1, true, true, false},
    };
    for (const Case& c : cases) {
        rl::PlayerPrefs::SetInt("Coins", c.coins);
        rl::PlayerPrefs::SetInt("Boosterupgrade1", c.booster);
        gm->CheckUpgrade();
        for (auto [images, grey, row] : {std::tuple{&gm->upgradebars.boosterimage, c.boosterGrey, "booster"},
                                         std::tuple{&gm->upgradebars.engineimage, c.engineGrey, "engine"},
                                         std::tuple{&gm->upgradebars.bonusimage, c.bonusGrey, "bonus"}})
            for (const auto& image : *images)
                EXPECT_EQ(image->color, grey ? kGrey : rl::Color::white()) << c.what << ": " << row;
    }
}

TEST_F(UpgradeTest, EveryRowOnEveryCarChargesThePriceItShowsAndNothingWhenShort) {
    // Lambdas without captures turn into plain function pointers, so one loop can drive the three
    // rows. price gives the text object itself, to be read after a refresh.
    struct RowCase {
        const char* row;
        void (*buy)(GameManager&);
        rl::Text* (*price)(GameManager&);
    };
    const RowCase rows[] = {{"booster", [](GameManager& g) { g.UpgradeBoost(); },
                             [](GameManager& g) { return g.carboosterprices.get(); }},
                            {"engine", [](GameManager& g) { g.Upgradeengine(); },
                             [](GameManager& g) { return g.carengineprices.get(); }},
                            {"bonus", [](GameManager& g) { g.UpgradeBonus(); },
                             [](GameManager& g) { return g.bonusprice.get(); }}};
    for (int car = 1; car <= 6; ++car) {
        for (const RowCase& r : rows) {
            rl::PlayerPrefs::SetInt("car", car);
            rl::PlayerPrefs::SetInt("Boosterupgrade" + std::to_string(car), 1);
            rl::PlayerPrefs::SetInt("engineupgrade" + std::to_string(car), 1);
            rl::PlayerPrefs::SetInt("Bonusupgrade", 1);
            // The short attempt goes first: it must change nothing, so the paying attempt starts
            // from the same levels and the same price.
            for (int shortBy : {1, 0}) {
                rl::PlayerPrefs::SetInt("Coins", 0);
                gm->CheckUpgrade();
                // The price is read off the panel, not worked out, which ties the charge to what
                // the player sees. With the levels at 1 it is a number; at a maximum the text
                // would be "Max" and std::stoi would throw.
                const int shown = std::stoi(r.price(*gm)->text());
                rl::PlayerPrefs::SetInt("Coins", shown - shortBy);
                gm->CheckUpgrade();
                // The three levels are joined into one string, such as "111", so a change in any
                // row shows up in a single comparison.
                const std::string levelsBefore = std::to_string(GameData::GetBoosterupgrade(car)) +
                                                 std::to_string(GameData::Getengineupgrade(car)) +
                                                 std::to_string(GameData::GeteBonusupgrade());
                r.buy(*gm);
                const std::string levelsAfter = std::to_string(GameData::GetBoosterupgrade(car)) +
                                                std::to_string(GameData::Getengineupgrade(car)) +
                                                std::to_string(GameData::GeteBonusupgrade());
                const std::string at = "car " + std::to_string(car) + " " + r.row;
                if (shortBy) {
                    EXPECT_EQ(GameData::GetCoins(), shown - 1) << at << ": one coin short changes nothing";
                    EXPECT_EQ(levelsAfter, levelsBefore) << at;
                } else {
                    EXPECT_EQ(GameData::GetCoins(), 0) << at << ": the shown " << shown << " is charged";
                    EXPECT_NE(levelsAfter, levelsBefore) << at;
                }
            }
        }
    }
}

TEST_F(UpgradeTest, BuyingStopsAtTheLastRecordAndTheTuningFollows) {
    rl::PlayerPrefs::SetInt("car", 2);
    // Level 1 to 2 costs 500 * 2 = 1000 and level 2 to 3 costs 800 * 2 = 1600, which takes 10000
    // to 9000 and then to 7400. Level 3 is the last of the four records, counted from 0.
    rl::PlayerPrefs::SetInt("Coins", 10000);
    gm->CheckUpgrade();
    gm->UpgradeBoost();
    EXPECT_EQ(GameData::GetCoins(), 9000) << "car 2 pays the record's 500 twice over, as shown";
    gm->UpgradeBoost();
    EXPECT_EQ(GameData::GetCoins(), 7400);
    EXPECT_EQ(GameData::GetBoosterupgrade(2), 3);
    EXPECT_EQ(Text(gm->carboosterprices), "Max");
    // Counted before the extra press and compared after it, so vibrations from earlier calls do
    // not matter.
    const auto vibrations = Events("vibrate").size();
    gm->UpgradeBoost();
    EXPECT_EQ(GameData::GetCoins(), 7400);
    EXPECT_EQ(GameData::GetBoosterupgrade(2), 3);
    EXPECT_EQ(Events("vibrate").size(), vibrations) << "the maximum stops silently";
    EXPECT_EQ(Events("flash", {{"sign", "-"}}).size(), 2u);
    // The tuning follows: the booster's strength is the record's, whatever the car.
    auto tuning = Events("tuning");
    EXPECT_EQ(Field(tuning.back(), "maxboosterval"), "7.0");
    EXPECT_EQ(Field(tuning.back(), "booster"), "3");
}

TEST_F(UpgradeTest, DamagedLevelsReadAsTheNearestValidOneShownRacedAndStoredAlike) {
    struct Case {
        const char* what;
        const char* stored;  // as the store holds it: a number, or text
        int level;           // the level it reads as, for the booster (4 records) and the bonus
        int engineLevel;     // for the engine (3 records)
        int bonusLevel;      // as stored afterwards: a stored 0 is the bonus's own "none yet", level 1
    };
    // -5 rises to 1; 2147483647 falls to 3 for the booster, 2 for the engine and 100 for the
    // bonus; text is no number and gives 1. Arithmetic on the largest integer before it is brought
    // into range could overflow, which is why it is among the cases.
    const Case cases[] = {
        {"negative", "-5", 1, 1, 1},
        {"zero", "0", 1, 1, 0},
        {"the largest integer", "2147483647", 3, 2, 100},
        {"text", "fast", 1, 1, 1},
    };
    for (const Case& c : cases) {
        for (const char* key : {"Boosterupgrade1", "engineupgrade1", "Bonusupgrade"}) {
            if (std::string(c.stored) == "fast")
                rl::PlayerPrefs::SetString(key, c.stored);
            else
                rl::PlayerPrefs::SetInt(key, std::stoi(c.stored));
        }
        rl::PlayerPrefs::SetInt("Coins", 0);
        // Empties the trace so that the last "tuning" event must come from this refresh and not
        // from the case before.
        trace.Clear();
        gm->CheckUpgrade();
        EXPECT_EQ(rl::PlayerPrefs::GetInt("Boosterupgrade1"), c.level) << c.what << ": written back";
        EXPECT_EQ(rl::PlayerPrefs::GetInt("engineupgrade1"), c.engineLevel) << c.what;
        EXPECT_EQ(rl::PlayerPrefs::GetInt("Bonusupgrade"), c.bonusLevel) << c.what;
        EXPECT_EQ(Text(gm->carboosterpersentage), std::to_string(c.level) + "%") << c.what;
        EXPECT_EQ(Text(gm->carenginepersentage), std::to_string(c.engineLevel) + "%") << c.what;
        // A stored bonus of 0 stays 0 in the store but is shown as level 1, hence the max.
        EXPECT_EQ(Text(gm->bonuspersantage), std::to_string(std::max(1, c.bonusLevel)) + "%") << c.what;
        auto tuning = Events("tuning");
        ASSERT_FALSE(tuning.empty());
        EXPECT_EQ(Field(tuning.back(), "booster"), std::to_string(c.level)) << c.what << ": raced as shown";
        EXPECT_EQ(Field(tuning.back(), "engine"), std::to_string(c.engineLevel)) << c.what;
        // "Max" is left out because it is not a number, and std::stoll would throw on it.
        for (const auto* price : {&gm->carboosterprices, &gm->carengineprices, &gm->bonusprice}) {
            if (Text(*price) != "Max") {
                EXPECT_GT(std::stoll(Text(*price)), 0) << c.what << ": never a negative price";
            }
        }
        // Buying from a damaged level never pays the player.
        rl::PlayerPrefs::SetInt("Coins", 100);
        // 100 coins pay for the bonus at level 1 and buy nothing at level 100; a price made
        // negative by a bad level would raise the balance above 100.
        gm->UpgradeBonus();
        EXPECT_LE(GameData::GetCoins(), 100) << c.what;
    }
}

TEST_F(UpgradeTest, TheBonusFlashesRedEvenWhenNothingWasBought) {
    // 99 coins are one short of the level 1 price, so the balance stays and the level reads 1, but
    // the flash is still sent. With 100 the level goes to 2, and the new price is 100 * 2 = 200.
    rl::PlayerPrefs::SetInt("Coins", 99);
    gm->UpgradeBonus();
    EXPECT_EQ(GameData::GetCoins(), 99);
    EXPECT_EQ(GameData::GeteBonusupgrade(), 1);
    EXPECT_EQ(Events("flash", {{"sign", "-"}}).size(), 1u);
    rl::PlayerPrefs::SetInt("Coins", 100);
    gm->UpgradeBonus();
    EXPECT_EQ(GameData::GetCoins(), 0);
    EXPECT_EQ(GameData::GeteBonusupgrade(), 2);
    EXPECT_EQ(Text(gm->bonusprice), "200");
}

TEST_F(UpgradeTest, AnEarnedVideoPaysItsUpgradeOnceAndAnotherScreensVideoPaysNothingHere) {
    gm->CheckUpgrade();
    // Request and payment are two steps: this call asks for the video, and the level rises when
    // VideoCallBack follows. The second callback has no request of its own and must leave the
    // level alone.
    gm->UpgradeengineVideo();
    EXPECT_EQ(Events("facade", {{"call", "ShowRewardedVideo"}}).size(), 1u);
    gm->VideoCallBack();
    EXPECT_EQ(GameData::Getengineupgrade(1), 2);
    EXPECT_EQ(GameData::GetCoins(), 0) << "a video upgrade costs nothing";
    gm->VideoCallBack();  // say, the free-coins page's video
    EXPECT_EQ(GameData::Getengineupgrade(1), 2);
    // Level 2 is the last of the three engine records, so a request and a callback together still
    // leave it there.
    gm->UpgradeengineVideo();
    gm->VideoCallBack();
    EXPECT_EQ(GameData::Getengineupgrade(1), 2) << "the last engine record is the maximum";
}

// ---- the menu

struct MenuTest : racetest::RaceWorld {
    // Slot 0 of cars is empty so that car numbers index the list directly; car 2 costs 4000. The
    // closing frame lets the new component start before a test calls it.
    void SetUp() override {
        menu = rl::GameObject::Create("Menu")->AddComponent<Menu>();
        menu->cars = {nullptr, Hidden("cars1"), Hidden("cars2")};
        menu->carprices = {0, 0, 4000};
        menu->buybuttons = {Hidden("buybuttons0")};
        menu->carcoispricestext = rl::GameObject::Create("carcoispricestext")->AddComponent<rl::Text>();
        menu->pausepage = Hidden("pausepage");
        menu->storepage = Hidden("storepage");
        menu->settingspage = Hidden("settingspage");
        menu->backbutton = Hidden("backbutton");
        menu->settingsbutton = rl::GameObject::Create("settingsbutton");
        Frames(1);
    }
    // Turns the "menu" trace events into "page/last" strings; opening the car page with no page
    // before it gives "cars/".
    std::vector<std::string> Pages() const {
        std::vector<std::string> out;
        for (const auto& e : Events("menu")) out.push_back(Field(e, "page") + "/" + Field(e, "last"));
        return out;
    }
    Menu* menu = nullptr;
};

TEST_F(MenuTest, LeavingThePausePageResumesOnceSoALaterBackPressKeepsTheSlowMotion) {
    menu->OnPause();
    EXPECT_EQ(rl::Time::timeScale(), 0);
    menu->BackButton();
    EXPECT_EQ(rl::Time::timeScale(), 1);
    EXPECT_FALSE(menu->pausepage->activeSelf());
    rl::Time::SetTimeScale(0.4f);  // the boost page's slow motion
    // currentpage still says "pause" after the page was left, so this second press meets the same
    // page name as the first. It must not set the time scale back to 1.
    menu->BackButton();
    EXPECT_FLOAT_EQ(rl::Time::timeScale(), 0.4f);
    EXPECT_EQ(menu->currentpage, "pause") << "the page state stays as it was left";
}

TEST_F(MenuTest, TheStoreOpenedTwiceKeepsWhereItCameFromAndItsBackNeverTrapsThePlayer) {
    menu->Onsettings();
    menu->OnStore();
    // The second opening must not record the store as its own origin; if it did, BackButton would
    // lead from the store to the store.
    menu->OnStore();
    EXPECT_EQ(menu->lastpage, "settings");
    menu->BackButton();
    EXPECT_EQ(menu->currentpage, "settings");
    EXPECT_TRUE(menu->settingspage->activeSelf());
    // A page the store cannot have come from (a damaged state) counts as the menu.
    menu->OnStore();
    menu->lastpage = "garbage";
    menu->BackButton();
    EXPECT_EQ(menu->currentpage, "menu");
    EXPECT_FALSE(menu->storepage->activeSelf());
    EXPECT_TRUE(menu->settingsbutton->activeSelf());
}

TEST_F(MenuTest, ADamagedCarNumberShowsCarOneAndABoughtCarIsNotSoldTwice) {
    // The cars list here holds cars 1 and 2, so 9 lies beyond it. The fallback to car 1 is also
    // written back to the store.
    rl::PlayerPrefs::SetInt("car", 9);
    menu->OnCarSelection();
    EXPECT_EQ(Menu::selectedcar, 1);
    EXPECT_TRUE(menu->cars[1]->activeSelf());
    EXPECT_EQ(rl::PlayerPrefs::GetInt("car"), 1);
    GameData::UnlockCar(2);
    rl::PlayerPrefs::SetInt("Coins", 5000);
    // Car 2 is unlocked already and 5000 coins would cover its price of 4000, so an unchanged
    // balance shows that it is the unlocked state that stops the sale.
    menu->Carselect(2);
    menu->BuyCar();
    EXPECT_EQ(GameData::GetCoins(), 5000);
    EXPECT_EQ(rl::PlayerPrefs::GetInt("car"), 2) << "a bought car shown is the player's";
    EXPECT_EQ(Pages(), (std::vector<std::string>{"cars/"}));
}

TEST_F(MenuTest, BuyingACarEarnsTheFirstCarAchievementAndOnlyABuyDoes) {
    rl::PlayerPrefs::SetInt("Coins", 3999);
    menu->OnCarSelection();
    menu->Carselect(2);
    // The three presses come one coin short, with exactly enough, and after the purchase; only the
    // middle one may add an "UnlockAchivments" call.
    menu->BuyCar();  // short of coins
    rl::PlayerPrefs::SetInt("Coins", 4000);
    menu->BuyCar();
    menu->BuyCar();  // bought already: not sold twice, nothing earned again
    EXPECT_TRUE(GameData::IsCarUnlock(2));
    std::vector<std::string> unlocks;
    for (const auto& e : Events("facade"))
        if (Field(e, "call") == "UnlockAchivments") unlocks.push_back(Field(e, "args"));
    EXPECT_EQ(unlocks, std::vector<std::string>{"2"});
}

// ---- the daily reward

struct DailyTest : racetest::RaceWorld {
    DailyTest() : RaceWorld() {}
    // Timer and reward sit on the same object. The timer's period is 24 hours under the key
    // "DailyReward", the same key that holds a new stamp after a claim.
    void SetUp() override {
        rl::GameObject* holder = rl::GameObject::Create("DailyReward");
        timer = holder->AddComponent<SubTimer>();
        timer->prefString = "DailyReward";
        timer->hoursToGo = 24;
        timer->minuteToGo = 0;
        reward = holder->AddComponent<DailyReward>();
        reward->panel = rl::GameObject::Create("panel");
        // Index 0 stays null so that the button for day d is at index d, from 1 to 4.
        reward->claimButton.assign(5, nullptr);
        for (int d = 1; d <= 4; ++d)
            reward->claimButton[static_cast<std::size_t>(d)] =
                rl::GameObject::Create("claimButton" + std::to_string(d))->AddComponent<rl::Button>();
        Frames(1);
    }
    SubTimer* timer = nullptr;
    DailyReward* reward = nullptr;
};

TEST_F(DailyTest, TheCycleRunsOneToFourAndADamagedDayOffersDayOne) {
    // Day 5 wraps round to 1. Today() also reads a stored 0, -3 or 7 as day 1, and a claim counts
    // on from that: from a stored -3 the next day is 2, not -2.
    DailyReward::SetDay(4 + 1);
    EXPECT_EQ(DailyReward::GetDay(), 1);
    for (int stored : {0, -3, 7}) {
        rl::PlayerPrefs::SetInt("GameDay", stored);
        EXPECT_EQ(DailyReward::Today(), 1) << stored;
    }
    rl::PlayerPrefs::SetInt("GameDay", -3);
    reward->GainSomethingByTime();
    EXPECT_TRUE(reward->claimButton[1]->interactable);
    reward->OnClaimReward(300);
    EXPECT_EQ(DailyReward::GetDay(), 2) << "counted on from the day offered";
}

TEST_F(DailyTest, ASecondPressGrantsNothingAndAClaimWorksWithoutTheRaceOrTheReminders) {
    // A stamp that cannot be read must not keep the reward from being offered. The two calls that
    // follow may switch a button on once between them, which the trace count shows.
    rl::PlayerPrefs::SetString("DailyReward", "not a date");
    reward->GainSomethingByTime();
    reward->GainSomethingByTime();
    EXPECT_EQ(Events("interactable", {{"on", "true"}}).size(), 1u) << "brought in once per load";
    reward->OnClaimReward(500);
    reward->OnClaimReward(500);
    EXPECT_EQ(GameData::GetCoins(), 500);
    EXPECT_EQ(DailyReward::GetDay(), 2);
    EXPECT_TRUE(rl::ParseStamp(rl::PlayerPrefs::GetString("DailyReward")))
        << "the countdown starts its next period";
    // The fallback 9 tells a key that was never written from a stored 0, so 9 coming back means
    // that the claim left it alone.
    EXPECT_EQ(rl::PlayerPrefs::GetInt("IsNotificationSet", 9), 9)
        << "no notification component: nothing else";
}

TEST_F(DailyTest, ACarClaimUnlocksTheCarWithoutMakingItCurrentAndReschedulesTheReminders) {
    rl::GameObject::Create("JNotification")->AddComponent<rl::JNotification>();
    // Starts at 1 so that the reset to 0 by the claim can be seen; it happens here because a
    // JNotification component exists, unlike in the test above.
    rl::PlayerPrefs::SetInt("IsNotificationSet", 1);
    reward->OnUnlockCarReward(3);
    EXPECT_EQ(rl::PlayerPrefs::GetInt("IsNotificationSet", 9), 0) << "the engagement reminders start anew";
    EXPECT_TRUE(GameData::IsCarUnlock(3));
    EXPECT_EQ(rl::PlayerPrefs::GetInt("car"), 0) << "the car is not made current";
    reward->OnUnlockCarReward(4);
    EXPECT_FALSE(GameData::IsCarUnlock(4)) << "one claim per load";
}

// ---- the profile name

TEST(ProfileName, TheNoteFollowsTheRulesInTextUnits) {
    struct Case {
        std::string name;
        const char* note;
    };
    // Length is counted in UTF-16 units and is checked before the characters: 5 and 12 units pass,
    // 3 and 13 do not, and "a b" gets the length note although it holds a space. Some literals are
    // split after \xA9 or \x97 because a hex escape would otherwise take the following letter as
    // another digit.
    const Case cases[] = {
        {"Abc_1234", ""},
        {"abc", kNoteLength},
        {"Max Pow", kNoteInvalid},
        {"a b", kNoteLength},
        {"abcdefghijkl", ""},
        {"abcdefghijklm", kNoteLength},
        {"", kNoteLength},
        {"Jos\xC3\xA9"
         "e",
         ""},  // é is one unit: 5
        {"\xF0\x9F\x9A\x97\xF0\x9F\x9A\x97"
         "a",
         ""},  // two cars beyond the BMP: 2 + 2 + 1
        {"\xF0\x9F\x9A\x97\xF0\x9F\x9A\x97\xF0\x9F\x9A\x97"
         "abcdefg",
         kNoteLength},                          // 13 units
        {"bad\xFFname", kNoteInvalid},          // not UTF-8
        {"cut\xE2\x82", kNoteInvalid},          // a sequence cut short
        {"over\xC0\xAFlong", kNoteInvalid},     // an overlong slash
        {"sur\xED\xA0\x80gate", kNoteInvalid},  // a surrogate
        {"tab\tname", kNoteSpaces},
        {"Driver", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NameNote(c.name), c.note) << c.name;
    // The character sits in the middle of a 7 unit name, so the length rule passes and the note
    // depends on the character alone. The plain space belongs to this list, while a tab gets
    // kNoteSpaces.
    for (char forbidden : std::string("!@#$%^&*()-+=`~.<>?|[] "))
        EXPECT_EQ(NameNote("abc" + std::string(1, forbidden) + "def"), kNoteInvalid) << forbidden;
    for (char allowed : std::string("_,;:'\"{}/\\"))
        EXPECT_EQ(NameNote("abc" + std::string(1, allowed) + "def"), "") << allowed;
}

TEST(ProfileName, NamesHoldingOrMadeOfSpaceFormatOrControlCharactersAreRefused) {
    struct Case {
        const char* what;
        std::string name;
    };
    const Case cases[] = {
        {"a zero-width space (Cf)", "Racer\u200B07"},
        {"made of zero-width spaces", "\u200B\u200B\u200B\u200B\u200B\u200B"},
        {"a byte-order mark (Cf)", "\uFEFFRacer07"},
        {"a right-to-left override (Cf)", "Racer\u202E70"},
        {"a soft hyphen (Cf)", "Rac\u00ADer07"},
        {"a no-break space (Zs)", "Racer\u00A007"},
        {"an ideographic space (Zs)", "Racer\u300007"},
        {"an en quad (Zs)", "Racer\u200007"},
        {"a line separator", "Racer\u202807"},
        {"a paragraph separator", "Racer\u202907"},
        {"a tab (Cc)", "Racer\t07"},
        {"a C1 control (Cc)", "Racer\u008507"},
    };
    for (const Case& c : cases) EXPECT_EQ(NameNote(c.name), kNoteSpaces) << c.what;
    EXPECT_EQ(NameNote("\u200B\u200B"), kNoteLength) << "too short as well: the length note";
    EXPECT_EQ(NameNote("Racer\u00E907"), "") << "a letter outside ASCII is a letter";
    EXPECT_EQ(NameNote("\u30EC\u30FC\u30B5\u30FC\u4E00"), "") << "so are Japanese ones";
}

struct StoredNameTest : racetest::RaceWorld {
    void SetUp() override {
        MakeGameManager();
        gm->textyourname = rl::GameObject::Create("textyourname")->AddComponent<rl::Text>();
        car = Car("Car1");
        gm->playerCar = car;
        GameData::SetNmeprofile("true");
    }
    RearWheelDrive* car = nullptr;
};

TEST_F(StoredNameTest, AStoredNameTheNamePageWouldRefuseReadsAsNone) {
    struct Case {
        std::string stored;
        const char* shown;  // the car's name
    };
    const Case cases[] = {
        {"Racer_07", "Racer_07"}, {std::string(300, 'a'), "You"},
        {"Racer\u202E70", "You"}, {"\u200B\u200B\u200B\u200B\u200B", "You"},
        {"Max Pow", "You"},
    };
    // Setname gives the car the stored name, or "You" if the name breaks a rule: 300 letters are
    // too long, U+202E is a format character, and "Max Pow" has a space.
    for (const Case& c : cases) {
        GameData::SetYourname(c.stored);
        gm->Setname();
        EXPECT_EQ(car->gameObject().name, c.shown) << c.stored.size() << " bytes";
    }
    // The refused names come after the good one and must not replace its text.
    EXPECT_EQ(gm->textyourname->text(), "Racer_07") << "only a good name is shown";
}

// ---- the displayed car

TEST_F(MenuTest, ADragTurnsTheCarAgainstTheMovementAboutItsOwnPosition) {
    rl::GameObject* car = rl::GameObject::Create("cars2");
    // Off the origin, so that a turn about the world's origin instead of the car's own position
    // would move the car and be noticed.
    car->transform().localPosition = {1, 0, 2};
    auto* rotate = car->AddComponent<RotateCar>();
    Frames(1);
    rotate->OnDrag(0.5f, 3);  // the vertical movement is not used
    // A movement of 0.5 turns the car by -10 degrees, and the yaw wraps round: 0 - 10 becomes 350.
    EXPECT_DOUBLE_EQ(rotate->yaw(), 350);
    EXPECT_TRUE(rl::Near(car->transform().position(), {1, 0, 2}));
    EXPECT_TRUE(rl::Near(car->transform().forward(), rl::Quat::Euler(0, -10, 0) * rl::Vec3::forward()));
    EXPECT_EQ(Field(Events("turn").back(), "yaw"), "350.0");
}

}  // namespace
