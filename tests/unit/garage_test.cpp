// The garage's components: the upgrade panel's refresh and its six operations, the menu's page
// state with its mends, the daily reward's cycle and claims, the profile name's rules and the
// turn of the displayed car.
#include <gtest/gtest.h>

#include <memory>
#include <string>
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

constexpr rl::Color kGrey{123 / 255.0f, 123 / 255.0f, 123 / 255.0f, 190 / 255.0f};

TEST_F(UpgradeTest, TheRefreshShowsPricesLevelsAndButtonsAsTheBalanceAndTheLevelsAllow) {
    struct Case {
        const char* what;
        int car, coins, booster, engine, bonus;
        const char *boosterPrice, *boosterLevel, *enginePrice, *bonusPrice;
        bool boosterBuy, boosterVideo, boosterMax, bonusBuy, bonusMax;
    };
    const Case cases[] = {
        {"a fresh car without coins", 1, 0, 0, 0, 0, "500", "1%", "500", "100", false, true, false, false,
         false},
        {"car 2: the price shows doubled, the buy is offered from the record's price", 2, 500, 1, 1, 1,
         "1000", "1%", "1000", "100", true, false, false, true, false},
        {"car 2 one coin short of the record's price", 2, 499, 1, 1, 1, "1000", "1%", "1000", "100", false,
         true, false, true, false},
        {"the booster at its maximum, the bonus at 100", 1, 100000, 3, 1, 100, "Max", "3%", "500", "Max",
         false, false, true, false, true},
    };
    for (const Case& c : cases) {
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

TEST_F(UpgradeTest, TheGreyTintFollowsTheRowsRulesAndStays) {
    rl::PlayerPrefs::SetInt("Coins", 0);
    gm->CheckUpgrade();
    EXPECT_EQ(ColorOf(gm->upgradebars.bonusimage), kGrey) << "the bonus greys when it cannot be bought";
    EXPECT_EQ(ColorOf(gm->upgradebars.boosterimage), rl::Color::white()) << "the booster greys when it can";
    rl::PlayerPrefs::SetInt("Coins", 100000);
    gm->CheckUpgrade();
    EXPECT_EQ(ColorOf(gm->upgradebars.boosterimage), kGrey);
    EXPECT_EQ(ColorOf(gm->upgradebars.bonusimage), kGrey) << "nothing tints a row back";
    gm->CheckUpgrade();
    EXPECT_EQ(Events("color", {{"obj", "boosterimage0"}, {"rgba", "123,123,123,190"}}).size(), 2u)
        << "every set is traced, changed or not";
}

TEST_F(UpgradeTest, BuyingChargesTheRecordsPriceAndStopsAtTheLastRecord) {
    rl::PlayerPrefs::SetInt("car", 2);
    rl::PlayerPrefs::SetInt("Coins", 10000);
    gm->CheckUpgrade();
    gm->UpgradeBoost();
    EXPECT_EQ(GameData::GetCoins(), 9500) << "500, not the 1000 shown";
    gm->UpgradeBoost();
    EXPECT_EQ(GameData::GetCoins(), 8700);
    EXPECT_EQ(GameData::GetBoosterupgrade(2), 3);
    EXPECT_EQ(Text(gm->carboosterprices), "Max");
    const auto vibrations = Events("vibrate").size();
    gm->UpgradeBoost();
    EXPECT_EQ(GameData::GetCoins(), 8700);
    EXPECT_EQ(GameData::GetBoosterupgrade(2), 3);
    EXPECT_EQ(Events("vibrate").size(), vibrations) << "the maximum stops silently";
    EXPECT_EQ(Events("flash", {{"sign", "-"}}).size(), 2u);
    // The tuning follows: car 2's gears gain 10 each from gear 2, its booster the car's factor.
    auto tuning = Events("tuning");
    EXPECT_EQ(Field(tuning.back(), "maxboosterval"), "14.0");
}

TEST_F(UpgradeTest, TheBonusFlashesRedEvenWhenNothingWasBought) {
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
    gm->UpgradeengineVideo();
    EXPECT_EQ(Events("facade", {{"call", "ShowRewardedVideo"}}).size(), 1u);
    gm->VideoCallBack();
    EXPECT_EQ(GameData::Getengineupgrade(1), 2);
    EXPECT_EQ(GameData::GetCoins(), 0) << "a video upgrade costs nothing";
    gm->VideoCallBack();  // say, the free-coins page's video
    EXPECT_EQ(GameData::Getengineupgrade(1), 2);
    gm->UpgradeengineVideo();
    gm->VideoCallBack();
    EXPECT_EQ(GameData::Getengineupgrade(1), 2) << "the last engine record is the maximum";
}

// ---- the menu

struct MenuTest : racetest::RaceWorld {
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
    menu->BackButton();
    EXPECT_FLOAT_EQ(rl::Time::timeScale(), 0.4f);
    EXPECT_EQ(menu->currentpage, "pause") << "the page state stays as it was left";
}

TEST_F(MenuTest, TheStoreOpenedTwiceKeepsWhereItCameFromAndItsBackNeverTrapsThePlayer) {
    menu->Onsettings();
    menu->OnStore();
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
    rl::PlayerPrefs::SetInt("car", 9);
    menu->OnCarSelection();
    EXPECT_EQ(Menu::selectedcar, 1);
    EXPECT_TRUE(menu->cars[1]->activeSelf());
    EXPECT_EQ(rl::PlayerPrefs::GetInt("car"), 1);
    GameData::UnlockCar(2);
    rl::PlayerPrefs::SetInt("Coins", 5000);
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
    void SetUp() override {
        rl::GameObject* holder = rl::GameObject::Create("DailyReward");
        timer = holder->AddComponent<SubTimer>();
        timer->prefString = "DailyReward";
        timer->hoursToGo = 24;
        timer->minuteToGo = 0;
        reward = holder->AddComponent<DailyReward>();
        reward->panel = rl::GameObject::Create("panel");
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
    EXPECT_EQ(rl::PlayerPrefs::GetInt("IsNotificationSet", 9), 9)
        << "no notification component: nothing else";
}

TEST_F(DailyTest, ACarClaimUnlocksTheCarWithoutMakingItCurrentAndReschedulesTheReminders) {
    rl::GameObject::Create("JNotification")->AddComponent<rl::JNotification>();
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
        {"tab\tname", kNoteInvalid},
        {"Driver", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(NameNote(c.name), c.note) << c.name;
    for (char forbidden : std::string("!@#$%^&*()-+=`~.<>?|[] "))
        EXPECT_EQ(NameNote("abc" + std::string(1, forbidden) + "def"), kNoteInvalid) << forbidden;
    for (char allowed : std::string("_,;:'\"{}/\\"))
        EXPECT_EQ(NameNote("abc" + std::string(1, allowed) + "def"), "") << allowed;
}

// ---- the displayed car

TEST_F(MenuTest, ADragTurnsTheCarAgainstTheMovementAboutItsOwnPosition) {
    rl::GameObject* car = rl::GameObject::Create("cars2");
    car->transform().localPosition = {1, 0, 2};
    auto* rotate = car->AddComponent<RotateCar>();
    Frames(1);
    rotate->OnDrag(0.5f, 3);  // the vertical movement is not used
    EXPECT_DOUBLE_EQ(rotate->yaw(), 350);
    EXPECT_TRUE(rl::Near(car->transform().position(), {1, 0, 2}));
    EXPECT_TRUE(rl::Near(car->transform().forward(), rl::Quat::Euler(0, -10, 0) * rl::Vec3::forward()));
    EXPECT_EQ(Field(Events("turn").back(), "yaw"), "350.0");
}

}  // namespace
