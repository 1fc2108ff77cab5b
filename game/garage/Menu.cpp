#include "game/garage/Menu.h"

#include "game/race/Achievements.h"
#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "game/shell/GameData.h"
#include "game/shell/PageTween.h"
#include "game/shell/PopUpManager.h"
#include "game/shell/SoundEffects.h"
#include "hub/JAllCalls.h"
#include "platform/core/application.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

void Show(const rl::Ref<rl::GameObject>& obj, bool on) {
    if (rl::GameObject* g = obj.get()) g->SetActive(on);
}

bool Shown(const rl::Ref<rl::GameObject>& obj) {
    rl::GameObject* g = obj.get();
    return g && g->activeSelf();
}

void ShowAll(const std::vector<rl::Ref<rl::GameObject>>& list, bool on) {
    for (auto& g : list) Show(g, on);
}

GameManager* Race() {
    return GameManager::instance.alive();
}

constexpr float kPageAdDelay = 0.45f;

}  // namespace

Menu::Menu() {
    Method("OnCarSelection", &Menu::OnCarSelection);
    Method("BuyCar", &Menu::BuyCar);
    Method("OnCloseCarSelection", &Menu::OnCloseCarSelection);
    Method("BackButton", &Menu::BackButton);
    Method("Onsettings", &Menu::Onsettings);
    Method("onclosesettings", &Menu::onclosesettings);
    Method("OnStore", &Menu::OnStore);
    Method("OnPause", &Menu::OnPause);
    Method("ButtonMoreGames", &Menu::ButtonMoreGames);
}

void Menu::Awake() {
    instance = this;
    PopUpManager::storeController = rl::Ref<rl::Component>(this);
}

void Menu::Start() {
    instance = this;
}

void Menu::OnDestroy() {
    if (instance.get() == this) instance.reset();
    if (PopUpManager::storeController.get() == this) PopUpManager::storeController.reset();
}

void Menu::Update() {
    // The settings page is laid out shown, so that its toggles load with the scene and a stored
    // "Off" applies at once; by the first frame's updates they have, and the page goes.
    if (!settingsHidden_) {
        settingsHidden_ = true;
        if (currentpage != "settings") Show(settingspage, false);
    }
    WatchQuit();
    if (!rl::Input::GetKeyDown(rl::Key::Escape)) return;
    // The back key: resumes a paused race, pauses one under way, leaves the menu's pages, and on the
    // start screen asks whether to quit (a second press keeps racing).
    PopUpManager* popUp = PopUpManager::instance.alive();
    if (quitting_) {
        if (popUp) popUp->OnClosePopUP();
        WatchQuit();
        return;
    }
    if (Shown(pausepage)) {
        BackButton();
        return;
    }
    GameManager* gm = Race();
    if (gm && gm->taptoplay) {
        // Only a race under way pauses: not the boost's slow motion, a wreck or a result.
        if (!gm->startGame || gm->destroy || gm->ispagethare) return;
        if (RearWheelDrive* car = gm->playerCar.get(); car && car->finishpoint) return;
        OnPause();
        return;
    }
    if (currentpage == "settings")
        onclosesettings();
    else if (currentpage == "cars" || currentpage == "store")
        BackButton();
    else if (currentpage == "menu" && !(popUp && popUp->shown()))
        AskToQuit();
}

void Menu::AskToQuit() {
    PopUpManager* popUp = PopUpManager::instance.alive();
    if (!popUp || quitting_) return;
    OnClick();
    rl::JAllCalls::ShowExitPage();
    exitBeside_ = rl::JAllCalls::ExitPageShown();
    popUp->Ask(
        TypeOfButton::quit,
        {"QUIT", "Leaving the track?", "Your coins, cars and upgrades stay on this device.", ""},
        [] { rl::Application::Quit(); }, [] { rl::JAllCalls::HideAll(); });
    popUp->SetAside(exitBeside_);
    quitting_ = true;
    rl::Trace::Emit("quitdialog", {{"on", true}, {"exitpage", exitBeside_}});
}

// The question ends however it is answered: its own buttons, its X, the back key, or the exit
// page's own button (keep playing), which closes the question with it; and with a race started.
void Menu::WatchQuit() {
    if (!quitting_) return;
    PopUpManager* popUp = PopUpManager::instance.alive();
    const GameManager* gm = Race();
    const bool raced = gm && gm->taptoplay;  // the race has started: the question is moot
    const bool open = popUp && popUp->shown();
    const bool exitGone = exitBeside_ && !rl::JAllCalls::ExitPageShown();
    if (open && !exitGone && !raced) return;
    if (open) popUp->OnClosePopUP();
    if (exitBeside_ && !exitGone) rl::JAllCalls::HideAll();
    quitting_ = false;
    exitBeside_ = false;
    rl::Trace::Emit("quitdialog", {{"on", false}, {"exitpage", false}});
}

void Menu::SetPage(const std::string& current, const std::string& last) {
    if (current == currentpage && last == lastpage) return;
    currentpage = current;
    lastpage = last;
    rl::Trace::Emit("menu", {{"page", currentpage}, {"last", lastpage}});
}

int Menu::ValidCar(int carno) const {
    const bool inside = carno >= 1 && static_cast<std::size_t>(carno) < cars.size();
    return inside ? carno : 1;
}

// ---- car selection

void Menu::OnCarSelection() {
    SetPage("cars");
    rl::JAllCalls::ShowAdAt(rl::eJAdsPage::upgrade, kPageAdDelay, kPageAdDelay);
    ShowAll(carselectionobject, true);
    Show(settingsbutton, false);
    Show(backbutton, true);
    Carselect(GameData::Getcar());
}

void Menu::Carselect(int carno) {
    OnClick();
    // A stored car number that no display holds (a damaged save) shows car 1, as the race does.
    selectedcar = ValidCar(carno);
    ShowAll(cars, false);
    if (static_cast<std::size_t>(selectedcar) < cars.size())
        Show(cars[static_cast<std::size_t>(selectedcar)], true);
    CheckCarAtSelection();
    if (GameManager* gm = GameManager::instance.alive()) gm->ShowSelectedCarStats(selectedcar);
}

void Menu::CheckCarAtSelection() {
    const bool bought = GameData::IsCarUnlock(selectedcar);
    for (auto& obj : buybuttons) {
        if (bought) {
            Show(obj, false);
            GameData::Setcar(selectedcar);
        } else {
            Show(obj, true);
            if (rl::Text* t = carcoispricestext.get())
                if (static_cast<std::size_t>(selectedcar) < carprices.size())
                    t->SetText(std::to_string(carprices[static_cast<std::size_t>(selectedcar)]));
        }
    }
}

void Menu::BuyCar() {
    OnClick();
    // A car already bought is not sold twice.
    if (GameData::IsCarUnlock(selectedcar)) {
        CheckCarAtSelection();
        return;
    }
    if (selectedcar < 0 || static_cast<std::size_t>(selectedcar) >= carprices.size()) {
        rl::Debug::LogError("car " + std::to_string(selectedcar) + " has no price: it is not for sale");
        return;
    }
    const int price = carprices[static_cast<std::size_t>(selectedcar)];
    PopUpManager* p = PopUpManager::instance.alive();
    if (GameData::GetCoins() < price) {
        if (p) p->SetMessage(TypeOfButton::yesNo, TypeOfMessage::insufficentCoins);
        return;
    }
    // Coins are spent only on the player's word: the dialog asks first, and says what a new car
    // starts with (engine and booster upgrades belong to each car; the coin bonus to the player).
    const int car = selectedcar;
    const std::string name = "CAR " + std::to_string(car);
    if (!p) {
        Purchase(car);
        return;
    }
    rl::Ref<Menu> self(this);
    p->Ask(TypeOfButton::yesNo,
           {"NEW CAR", "Buy " + name + " for " + std::to_string(price) + " coins?",
            "Upgrades are per car: " + name + " comes with its own engine and booster levels.",
            "The coin bonus stays yours."},
           [self, car] {
               if (Menu* m = self.alive()) m->Purchase(car);
           });
}

void Menu::Purchase(int car) {
    if (car < 0 || static_cast<std::size_t>(car) >= carprices.size() || GameData::IsCarUnlock(car)) return;
    const int price = carprices[static_cast<std::size_t>(car)];
    TypeOfMessage message = TypeOfMessage::insufficentCoins;
    if (GameData::GetCoins() >= price) {  // the coins may have gone since the question
        GameData::SpendCoins(price, "car", car);
        GameData::UnlockCar(car);
        Unlock(Achievement::FirstCar);
        if (car == selectedcar) CheckCarAtSelection();
        if (GameManager* gm = Race()) {
            gm->coinsval = "-";
            gm->UpgradeCurrency();
        }
        message = TypeOfMessage::playerIsUnlock_Succ;
    }
    if (PopUpManager* p = PopUpManager::instance.alive()) p->SetMessage(TypeOfButton::yesNo, message);
}

void Menu::OnCloseCarSelection() {
    OnBckClick();
    ShowAll(carselectionobject, false);
    Show(settingsbutton, true);
    Show(backbutton, false);
    // The car chosen in the garage is the player's: it races under the player's name ("You" or the
    // profile name), as the car set up with the scene does.
    if (GameManager* gm = Race()) {
        gm->Setcar();
        gm->Setname();
    }
}

// ---- pages

void Menu::BackButton() {
    if (currentpage == "cars") {
        OnBckClick();
        if (GameManager* gm = Race()) {
            Show(gm->taptoplaypage, true);
            Show(gm->carselectionpage, false);
        }
        OnCloseCarSelection();
        SetPage("menu");
    } else if (currentpage == "store") {
        OnBckClick();
        Show(storepage, false);
        if (lastpage == "cars") {
            // Back on the car the player was looking at (the one a shortage sent them to the store for).
            const int viewing = selectedcar;
            OnCarSelection();
            if (ValidCar(viewing) != selectedcar) Carselect(viewing);
        } else if (lastpage == "pause") {
            SetPage("pause");  // the pause page is still up under the store
        } else {
            // "menu" or "settings"; a page the store cannot have come from counts as the menu, so
            // the store never keeps the player.
            Show(backbutton, false);
            Show(settingsbutton, true);
            SetPage(lastpage == "settings" ? "settings" : "menu");
        }
    } else if (currentpage == "pause") {
        // Only a shown pause page resumes: once it is gone (resumed, or left by the restart), a back
        // press must not put the game clock back to 1 in the boost's slow motion.
        if (!Shown(pausepage)) return;
        OnBckClick();
        rl::Time::SetTimeScale(1);
        rl::JAllCalls::HideAll();
        Show(pausepage, false);
    } else {
        OnBckClick();
    }
}

void Menu::Onsettings() {
    OnClick();
    Show(settingspage, true);
    rl::JAllCalls::ShowAdAt(rl::eJAdsPage::settings, kPageAdDelay, kPageAdDelay);
    SetPage("settings");
}

void Menu::onclosesettings() {
    OnBckClick();
    Show(settingspage, false);
    SetPage("menu");
}

void Menu::OnStore() {
    if (currentpage == "store") return;
    OnClick();
    rl::JAllCalls::ShowAdAt(rl::eJAdsPage::store, kPageAdDelay, kPageAdDelay);
    const std::string from = currentpage;
    Show(storepage, true);
    Show(settingsbutton, false);
    Show(backbutton, false);
    SetPage("store", from);
}

void Menu::OnPause() {
    OnClick();
    rl::Time::SetTimeScale(0);
    Show(pausepage, true);
    rl::JAllCalls::ShowAdAt(rl::eJAdsPage::paused, 0, 0);
    rl::JAllCalls::ShowExitPage2();
    SetPage("pause");
}

void Menu::ButtonMoreGames() {
    rl::JAllCalls::ShowMoreGames();
}

void Menu::OnClick() {
    PlaySoundEffect("ButtonClick");
}

void Menu::OnBckClick() {
    PlaySoundEffect("BackClick");
}

}  // namespace redline
