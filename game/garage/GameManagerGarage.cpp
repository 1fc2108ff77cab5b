// The race controller's garage side: the upgrade panel with its buy and watch-video buttons, the
// upgrade cases of the rewarded-video callback, the start screen's car button and the coin refresh
// after a daily reward.
#include "game/garage/Menu.h"
#include "game/race/GameManager.h"
#include "game/shell/GameData.h"
#include "game/shell/ImageColor.h"
#include "game/shell/SoundEffects.h"
#include "hub/JAllCalls.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

// The grey of an upgrade row that cannot be bought or is at its maximum. Nothing sets a row back
// to another colour, so a tinted row stays tinted while the scene lives.
constexpr rl::Color kGrey{123 / 255.0f, 123 / 255.0f, 123 / 255.0f, 190 / 255.0f};
constexpr int kBonusMax = 100;
constexpr int kBonusStep = 100;  // coins per bonus level

void Show(const rl::Ref<rl::GameObject>& obj, bool on) {
    if (rl::GameObject* g = obj.get()) g->SetActive(on);
}

void Grey(const std::vector<rl::Ref<rl::Image>>& images) {
    for (auto& r : images)
        if (rl::Image* img = r.get()) SetImageColor(*img, kGrey);
}

void SetText(const rl::Ref<rl::Text>& t, const std::string& s) {
    if (rl::Text* text = t.get()) text->SetText(s);
}

}  // namespace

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

const rl::Ref<rl::GameObject>& GameManager::UpgradeVideoButton(int row) const {
    static const rl::Ref<rl::GameObject> none;
    return row >= 0 && static_cast<std::size_t>(row) < upgradeVideo.size()
               ? upgradeVideo[static_cast<std::size_t>(row)]
               : none;
}

int GameManager::EngineRecords() const {
    return CarsData ? static_cast<int>(CarsData->engine.size()) : 0;
}

int GameManager::BoosterRecords() const {
    return CarsData ? static_cast<int>(CarsData->booster.size()) : 0;
}

void GameManager::CheckUpgrade() {
    const int car = ValidCar(GameData::Getcar());
    if (GameData::GetBoosterupgrade(car) <= 0) GameData::SetBoosterupgrade(car, 1);
    if (GameData::Getengineupgrade(car) <= 0) GameData::Setengineupgrade(car, 1);
    if (!CarsData) {
        SetUpgradesToCar();
        return;
    }
    const int B = GameData::GetBoosterupgrade(car);
    const int E = GameData::Getengineupgrade(car);
    const int N = GameData::GeteBonusupgrade();
    const long long coins = GameData::GetCoins();
    // A level no record holds (a damaged save) prices as record 1, as the race tunes it.
    const int boosterPrice = CarsData->Booster(B).price;
    const int enginePrice = CarsData->Engine(E).price;
    const long long bonusPrice = static_cast<long long>(N) * kBonusStep;

    // The shown prices carry the car number; the test and the charge use the record's own price.
    SetText(carboosterprices, std::to_string(static_cast<long long>(boosterPrice) * car));
    SetText(carengineprices, std::to_string(static_cast<long long>(enginePrice) * car));
    SetText(carboosterpersentage, std::to_string(B) + "%");
    SetText(carenginepersentage, std::to_string(E) + "%");
    SetText(bonusprice, std::to_string(bonusPrice));
    SetText(bonuspersantage, std::to_string(N) + "%");

    const bool boosterShort = coins < boosterPrice;
    Show(UpgradeVideoButton(1), boosterShort);
    Show(upgradebars.buyboosterbtn, !boosterShort);
    if (!boosterShort) Grey(upgradebars.boosterimage);

    const bool engineShort = coins < enginePrice;
    Show(UpgradeVideoButton(2), engineShort);
    Show(upgradebars.buyenginebtn, !engineShort);
    if (!engineShort) Grey(upgradebars.engineimage);

    const bool bonusShort = coins < bonusPrice;
    Show(UpgradeVideoButton(3), bonusShort);
    Show(upgradebars.buybonusbtn, !bonusShort);
    if (bonusShort) Grey(upgradebars.bonusimage);

    if (B >= BoosterRecords() - 1) {
        Show(UpgradeVideoButton(1), false);
        Show(upgradebars.buyboosterbtn, false);
        SetText(carboosterprices, "Max");
        Grey(upgradebars.boosterimage);
        Show(upgradebars.maxbooster, true);
    } else {
        Show(upgradebars.maxbooster, false);
    }
    if (E >= EngineRecords() - 1) {
        Show(UpgradeVideoButton(2), false);
        Show(upgradebars.buyenginebtn, false);
        SetText(carengineprices, "Max");
        Grey(upgradebars.engineimage);
        Show(upgradebars.maxengine, true);
    } else {
        Show(upgradebars.maxengine, false);
    }
    if (N >= kBonusMax) {
        Show(UpgradeVideoButton(3), false);
        Show(upgradebars.buybonusbtn, false);
        SetText(bonusprice, "Max");
        Grey(upgradebars.bonusimage);
        Show(upgradebars.maxbonus, true);
    } else {
        Show(upgradebars.maxbonus, false);
    }
    SetUpgradesToCar();
}

void GameManager::UpgradeBoost() {
    OnClickUpgrade();
    const int car = ValidCar(GameData::Getcar());
    const int B = GameData::GetBoosterupgrade(car);
    if (!CarsData || B >= BoosterRecords() - 1) return;
    const int price = CarsData->Booster(B).price;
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
    const int E = GameData::Getengineupgrade(car);
    if (!CarsData || E >= EngineRecords() - 1) return;
    const int price = CarsData->Engine(E).price;
    if (GameData::GetCoins() >= price) {
        GameData::SpendCoins(price, "engine", car);
        GameData::Setengineupgrade(car, E + 1);
        coinsval = "-";
        UpgradeCurrency();
    }
    CheckUpgrade();
    Handlevibrate();
}

void GameManager::UpgradeBonus() {
    OnClickUpgrade();
    const int N = GameData::GeteBonusupgrade();
    if (N < kBonusMax) {
        const long long price = static_cast<long long>(N) * kBonusStep;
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

void GameManager::VideoUpgrade(const std::string& key) {
    const int car = ValidCar(GameData::Getcar());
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

void GameManager::OncarSelection() {
    OnClick();
    Show(taptoplaypage, false);
    Show(carselectionpage, true);
    if (Menu* menu = Menu::instance.alive()) menu->OnCarSelection();
}

void GameManager::OnClaimDailyReward() {
    coinsval = "+";
    UpgradeCurrency();
    CheckUpgrade();
}

}  // namespace redline
