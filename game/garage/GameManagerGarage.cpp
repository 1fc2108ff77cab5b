// The race controller's garage side: the upgrade panel with its buy and watch-video buttons, the
// upgrade cases of the rewarded-video callback, the start screen's car button and the coin refresh
// after a daily reward.
#include <algorithm>
#include <cstdio>
#include <string>

#include "game/garage/Menu.h"
#include "game/race/GameManager.h"
#include "game/shell/GameData.h"
#include "game/shell/ImageColor.h"
#include "game/shell/SoundEffects.h"
#include "hub/JAllCalls.h"
#include "platform/core/trace.h"
#include "platform/store/store.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

// The grey of an upgrade row that cannot be bought now (too few coins, or at its maximum); a row
// that can be bought has its own colours back.
constexpr rl::Color kGrey{123 / 255.0f, 123 / 255.0f, 123 / 255.0f, 190 / 255.0f};
constexpr int kBonusStep = 100;  // coins per bonus level

void Show(const rl::Ref<rl::GameObject>& obj, bool on) {
    if (rl::GameObject* g = obj.get()) g->SetActive(on);
}

void SetText(const rl::Ref<rl::Text>& t, const std::string& s) {
    if (rl::Text* text = t.get()) text->SetText(s);
}

}  // namespace

// Makes these methods callable by name. The strings have to match what the callers send, odd
// spellings included, so renaming a method must leave its string alone.
void GameManager::RegisterGarageMethods() {
    Method("CheckUpgrade", &GameManager::CheckUpgrade);
    Method("UpgradeBoost", &GameManager::UpgradeBoost);
    Method("Upgradeengine", &GameManager::Upgradeengine);
    Method("UpgradeBonus", &GameManager::UpgradeBonus);
    Method("UpgradeBoostVideo", &GameManager::UpgradeBoostVideo);
    Method("UpgradeengineVideo", &GameManager::UpgradeengineVideo);
    Method("UpgradeBonusVideo", &GameManager::UpgradeBonusVideo);
    Method("OncarSelection", &GameManager::OncarSelection);
    Method("OnClaimDailyReward", &GameManager::OnClaimDailyReward);
    Method("ShowNameopoup", &GameManager::ShowNameopoup);
    Method("ChangeName", &GameManager::ChangeName);
    Method("ClouseProfile", &GameManager::ClouseProfile);
    Method("savename", &GameManager::savename);
    Method("Setname", &GameManager::Setname);
    Method("ShoweRate", &GameManager::ShoweRate);
    Method("ErrorLoadingRate", &GameManager::ErrorLoadingRate);
    Method("Clouserate", &GameManager::Clouserate);
}

// CheckUpgrade() uses row 1 for the booster, 2 for the engine and 3 for the bonus. Any row outside
// the list yields a static empty reference, which outlives the call and which Show() ignores.
const rl::Ref<rl::GameObject>& GameManager::UpgradeVideoButton(int row) const {
    static const rl::Ref<rl::GameObject> none;
    return row >= 0 && static_cast<std::size_t>(row) < upgradeVideo.size()
               ? upgradeVideo[static_cast<std::size_t>(row)]
               : none;
}

// Levels index the records, so the highest level is this count less one. Without CarsData the
// count is 0 and that limit is -1: every level then passes for the maximum, and VideoUpgrade()
// raises nothing.
int GameManager::EngineRecords() const {
    return CarsData ? static_cast<int>(CarsData->engine.size()) : 0;
}

int GameManager::BoosterRecords() const {
    return CarsData ? static_cast<int>(CarsData->booster.size()) : 0;
}

int GameManager::ValidBonus(int level) {
    return std::clamp(level, 1, kBonusMax);
}

// The price of going from this level to the next: level 7 costs 700. A level outside the range is
// priced as the nearest valid one.
long long GameManager::BonusPrice(int level) {
    return static_cast<long long>(ValidBonus(level)) * kBonusStep;
}

void GameManager::TintRow(const std::vector<rl::Ref<rl::Image>>& images, bool grey) {
    for (const auto& r : images) {
        rl::Image* img = r.get();
        if (!img) continue;
        // An image's own colour is recorded the first time it is met, before any tint is applied.
        // Recorded after a grey tint, it would be grey for good and the row could not get its
        // colours back.
        auto known = std::find_if(rowColours_.begin(), rowColours_.end(),
                                  [&](const auto& entry) { return entry.first == r; });
        if (known == rowColours_.end()) known = rowColours_.insert(rowColours_.end(), {r, img->color});
        SetImageColor(*img, grey ? kGrey : known->second);
    }
}

// Callers run this first and read the levels again afterwards, as the values read here may be the
// damaged ones. Without CarsData there is no upper bound to check, so levels are merely raised to
// at least 1.
void GameManager::MendUpgradeLevels(int car) {
    // A stored level no list holds (a damaged save: negative, past the last record, text) reads as
    // the nearest level there is, and is written back so that the panel, the price and the race
    // agree on it.
    const int B = GameData::GetBoosterupgrade(car);
    const int E = GameData::Getengineupgrade(car);
    const int N = GameData::GeteBonusupgrade();
    const int validB = CarsData ? CarsData->ValidBooster(B) : std::max(1, B);
    const int validE = CarsData ? CarsData->ValidEngine(E) : std::max(1, E);
    if (validB != B) GameData::SetBoosterupgrade(car, validB);
    if (validE != E) GameData::Setengineupgrade(car, validE);
    // The bonus level reads a stored 0 (none yet) as 1; anything else outside 1..100 is damage.
    const int storedN = rl::PlayerPrefs::GetInt("Bonusupgrade");
    // A value that is no number makes GetInt() return the default it was given. Asking with 1 and
    // then 2 gives different answers just in that case, as HasKey() has ruled out a missing key.
    const bool text =
        rl::PlayerPrefs::HasKey("Bonusupgrade") &&
        rl::PlayerPrefs::GetInt("Bonusupgrade", 1) != rl::PlayerPrefs::GetInt("Bonusupgrade", 2);
    // An untouched 0 is not rewritten, because N already reads as 1 there; an N of 250 is written
    // back as 100.
    if (text || storedN < 0 || ValidBonus(N) != N) GameData::SetBonusupgrade(ValidBonus(N));
}

// Rebuilds the whole upgrade panel from the save, so it can be called after any change to coins,
// levels or car. Without CarsData there are no prices to show, and just the car's own upgrades are
// applied.
void GameManager::CheckUpgrade() {
    const int car = ValidCar(GameData::Getcar());
    MendUpgradeLevels(car);
    if (!CarsData) {
        SetUpgradesToCar();
        return;
    }
    const int B = GameData::GetBoosterupgrade(car);
    const int E = GameData::Getengineupgrade(car);
    const int N = GameData::GeteBonusupgrade();
    const long long coins = GameData::GetCoins();
    // The price shown is the price checked and charged: the record's times the car number.
    const long long boosterPrice = CarsData->BoosterPrice(car, B);
    const long long enginePrice = CarsData->EnginePrice(car, E);
    const long long bonusPrice = BonusPrice(N);
    // The last record has no successor to buy: with 101 records, level 100 is the maximum.
    const bool boosterMax = B >= BoosterRecords() - 1;
    const bool engineMax = E >= EngineRecords() - 1;
    const bool bonusMax = N >= kBonusMax;

    SetText(carboosterprices, boosterMax ? "Max" : std::to_string(boosterPrice));
    SetText(carengineprices, engineMax ? "Max" : std::to_string(enginePrice));
    SetText(carboosterpersentage, std::to_string(B) + "%");
    SetText(carenginepersentage, std::to_string(E) + "%");
    SetText(bonusprice, bonusMax ? "Max" : std::to_string(bonusPrice));
    SetText(bonuspersantage, std::to_string(N) + "%");

    // Each row: the buy button when the coins reach the price, else the watch-video button; at the
    // maximum neither, and the mark. Grey means the row cannot be bought now.
    struct RowState {
        // shortOf may be true on a row that is also at its maximum; max is tested first in every
        // use below, so the price of a finished row has no effect.
        bool max, shortOf;
        int video;
        const rl::Ref<rl::GameObject>& buy;
        const rl::Ref<rl::GameObject>& maxMark;
        const std::vector<rl::Ref<rl::Image>>& images;
    };
    const RowState rows[] = {
        {boosterMax, coins < boosterPrice, 1, upgradebars.buyboosterbtn, upgradebars.maxbooster,
         upgradebars.boosterimage},
        {engineMax, coins < enginePrice, 2, upgradebars.buyenginebtn, upgradebars.maxengine,
         upgradebars.engineimage},
        {bonusMax, coins < bonusPrice, 3, upgradebars.buybonusbtn, upgradebars.maxbonus,
         upgradebars.bonusimage},
    };
    // Exactly one of the three objects is on per row. With 300 coins and bonus level 4, the price
    // is 400, so the video button shows and the row is grey; at 400 coins the buy button replaces
    // it.
    for (const RowState& r : rows) {
        Show(UpgradeVideoButton(r.video), !r.max && r.shortOf);
        Show(r.buy, !r.max && !r.shortOf);
        Show(r.maxMark, r.max);
        TintRow(r.images, r.max || r.shortOf);
    }
    SetUpgradesToCar();
    statsShown_ = false;  // each refresh traces the figures it shows
    ShowCarStats();
}

// Reads level and price afresh instead of relying on what the panel last showed. A balance equal
// to the price is enough. With too few coins nothing is charged, but the panel is still refreshed
// and the phone vibrates; at the maximum, or without CarsData, it returns before both.
void GameManager::UpgradeBoost() {
    OnClickUpgrade();
    const int car = ValidCar(GameData::Getcar());
    MendUpgradeLevels(car);
    const int B = GameData::GetBoosterupgrade(car);
    if (!CarsData || B >= BoosterRecords() - 1) return;
    const long long price = CarsData->BoosterPrice(car, B);
    if (GameData::GetCoins() >= price) {
        GameData::SpendCoins(price, "booster", car);
        GameData::SetBoosterupgrade(car, B + 1);
        coinsval = "-";
        UpgradeCurrency();
    }
    CheckUpgrade();
    Handlevibrate();
}

void GameManager::Upgradeengine() {
    OnClickUpgrade();
    const int car = ValidCar(GameData::Getcar());
    MendUpgradeLevels(car);
    const int E = GameData::Getengineupgrade(car);
    // Keeps E + 1 within the records, so the level stored below always has one.
    if (!CarsData || E >= EngineRecords() - 1) return;
    const long long price = CarsData->EnginePrice(car, E);
    if (GameData::GetCoins() >= price) {
        GameData::SpendCoins(price, "engine", car);
        GameData::Setengineupgrade(car, E + 1);
        coinsval = "-";
        UpgradeCurrency();
    }
    CheckUpgrade();
    Handlevibrate();
}

// The bonus level belongs to the player, not to a car, so the spending is recorded with the new
// level where the other two rows pass the car number. Unlike them, a press at the maximum still
// refreshes the panel and vibrates.
void GameManager::UpgradeBonus() {
    OnClickUpgrade();
    MendUpgradeLevels(ValidCar(GameData::Getcar()));
    const int N = GameData::GeteBonusupgrade();
    if (N < kBonusMax) {
        const long long price = BonusPrice(N);
        if (GameData::GetCoins() >= price) {
            GameData::SpendCoins(price, "bonus", N + 1);
            GameData::SetBonusupgrade(N + 1);
        }
        // The coin bar flashes red whether or not the bonus was bought.
        coinsval = "-";
        UpgradeCurrency();
    }
    CheckUpgrade();
    Handlevibrate();
}

void GameManager::UpgradeBoostVideo() {
    OnClickUpgrade();
    // The key has to be set before the video is requested, so that it is in place when the reward
    // arrives. It must equal one of the strings VideoUpgrade() compares with; an unknown key
    // grants nothing.
    rewardvideo = "UpgradeBoost";
    rl::JAllCalls::ShowRewardedVideo();
}

void GameManager::UpgradeengineVideo() {
    OnClickUpgrade();
    rewardvideo = "Upgradeengine";
    rl::JAllCalls::ShowRewardedVideo();
}

void GameManager::UpgradeBonusVideo() {
    OnClickUpgrade();
    rewardvideo = "UpgradeBonus";
    rl::JAllCalls::ShowRewardedVideo();
}

// Gives one level without touching the coins. Car and level are read now, not when the video was
// requested, and the maximum is checked again, so a late reward cannot push a level past the last
// record.
void GameManager::VideoUpgrade(const std::string& key) {
    const int car = ValidCar(GameData::Getcar());
    MendUpgradeLevels(car);
    if (key == "UpgradeBoost") {
        const int B = GameData::GetBoosterupgrade(car);
        if (B >= BoosterRecords() - 1) return;
        GameData::SetBoosterupgrade(car, B + 1);
    } else if (key == "Upgradeengine") {
        const int E = GameData::Getengineupgrade(car);
        if (E >= EngineRecords() - 1) return;
        GameData::Setengineupgrade(car, E + 1);
    } else if (key == "UpgradeBonus") {
        const int N = GameData::GeteBonusupgrade();
        if (N >= kBonusMax) return;
        GameData::SetBonusupgrade(N + 1);
    } else {
        return;
    }
    CheckUpgrade();
    Handlevibrate();
}

void GameManager::OnClickUpgrade() {
    PlaySoundEffect("UpgradeClick");
}

// The pages change even when no Menu is alive; when one is, it is told after its page has been
// switched on.
void GameManager::OncarSelection() {
    OnClick();
    Show(taptoplaypage, false);
    Show(carselectionpage, true);
    if (Menu* menu = Menu::instance.alive()) menu->OnCarSelection();
}

// Level 1 gives 1.01 and level 100 gives 2. Dividing by 100.0 matters, as an integer division
// would give 0 for every level below 100.
double GameManager::BonusMultiplier(int level) {
    return 1 + ValidBonus(level) / 100.0;
}

namespace {

// "6.27" for seconds, "270" for km/h: as the figures are measured.
std::string Figure(float v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(v));
    return buf;
}

std::string StatsLine(const CarStats& s) {
    return "TOP " + Figure(s.top, 0) + " km/h \u00b7 0\u2013100 " +
           (s.zero100 > 0 ? Figure(s.zero100, 2) + " s" : "-") + " \u00b7 BOOST +" + Figure(s.boost, 0) +
           " km/h";
}

void EmitStats(int car, const CarStats& s) {
    rl::Trace::Emit("stats", {{"car", car}, {"top", s.top}, {"zero100", s.zero100}, {"boost", s.boost}});
}

}  // namespace

// Known figures are free; unknown ones use up one unit of measuresLeft_. With none left it returns
// null and sets figuresPending_ to mark that figures are still owed. ShowCarStats() holds one
// result while asking for the next, so entries in CarFigures must stay in place when another is
// added.
const CarStats* GameManager::Figures(int car, int engine, int booster) {
    CarFigures* figures = carfigures.get();
    if (!figures) return nullptr;
    if (const CarStats* known = figures->Find(car, engine, booster)) return known;
    if (measuresLeft_ <= 0) {
        figuresPending_ = true;
        return nullptr;
    }
    measuresLeft_ -= 1;
    return &figures->Get(car, engine, booster);
}

// Asks for the current figures first, since every line below needs them. If one measurement is
// left and nothing is known, the current line is filled, while the engine and booster lines keep
// their old text and figuresPending_ is set.
void GameManager::ShowCarStats() {
    CarFigures* figures = carfigures.get();
    if (!figures) return;
    const int car = ValidCar(GameData::Getcar());
    const int B = GameData::GetBoosterupgrade(car);
    const int E = GameData::Getengineupgrade(car);
    const int N = GameData::GeteBonusupgrade();
    const CarStats* now = Figures(car, E, B);
    if (!now) return;
    SetText(carstatstext, StatsLine(*now));
    // Set only once figures were found, so a refresh that had to wait is traced by a later call,
    // and further calls do not trace it again.
    if (!statsShown_) EmitStats(car, *now);
    statsShown_ = true;
    const CarData& data = figures->data();
    // ValidEngine() brings a level past the last record back to the last one, so a next level no
    // higher than E means there is none.
    if (data.ValidEngine(E + 1) <= E) {
        SetText(enginenext, "fully upgraded");
    } else if (const CarStats* next = Figures(car, E + 1, B)) {
        SetText(enginenext, "top speed " + Figure(now->top, 0) + " \u2192 " + Figure(next->top, 0) +
                                ", 0\u2013100 " + Figure(now->zero100, 2) + " \u2192 " +
                                Figure(next->zero100, 2) + " s");
    }
    if (data.ValidBooster(B + 1) <= B) {
        SetText(boosternext, "fully upgraded");
    } else if (const CarStats* next = Figures(car, E, B + 1)) {
        SetText(boosternext,
                "boost +" + Figure(now->boost, 0) + " \u2192 +" + Figure(next->boost, 0) + " km/h");
    }
    if (N < kBonusMax)
        SetText(bonusnext, "coins \u00d7" + Figure(static_cast<float>(BonusMultiplier(N)), 2) +
                               " \u2192 \u00d7" + Figure(static_cast<float>(BonusMultiplier(N + 1)), 2));
    else
        SetText(bonusnext, "coins \u00d7" + Figure(static_cast<float>(BonusMultiplier(N)), 2));
}

void GameManager::ShowSelectedCarStats(int car) {
    // With an empty car list any number from 1 up is accepted; otherwise it has to be an index
    // into the list.
    if (!carfigures || car < 1 || (!cars.empty() && static_cast<std::size_t>(car) >= cars.size())) return;
    const CarStats* s = Figures(car, GameData::Getengineupgrade(car), GameData::GetBoosterupgrade(car));
    // Holds the car whose figures are still owed, or 0 once they are shown.
    selectedShown_ = s ? 0 : car;
    if (!s) return;
    SetText(selectedcarstats, StatsLine(*s));
    EmitStats(car, *s);
}

// The coins are already paid in when this runs, so the rows are judged by the new balance: going
// from 350 to 450 coins turns a 400 coin bonus row from its video button to its buy button.
void GameManager::OnClaimDailyReward() {
    coinsval = "+";
    UpgradeCurrency();
    CheckUpgrade();
}

}  // namespace redline
