#pragma once
// The menu side of the game scene: the page state ("menu", "cars", "settings", "store", "pause"),
// the car selection with its display cars, prices and buy button, the settings, store and pause
// pages, the two corner buttons and the more-games button. The race controller owns the start page
// and the car-selection page; the menu switches them and has the controller rebuild the player's
// car when the selection closes. One per load of the scene, reached through `instance`.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/object.h"

namespace rl {
class Text;
}

namespace redline {

class PageTween;

class Menu : public rl::Component {
public:
    static inline rl::Ref<Menu> instance;

    std::vector<rl::Ref<rl::GameObject>> cars;  // display cars by car number; entry 0 unused
    std::vector<int> carprices;                 // coins by car number
    rl::Ref<rl::Text> carcoispricestext;
    std::vector<rl::Ref<rl::GameObject>> buybuttons;  // shown while the selected car is not bought
    std::vector<rl::Ref<rl::GameObject>> carselectionobject;
    rl::Ref<PageTween> currencybar;
    rl::Ref<rl::GameObject> pausepage, storepage, settingspage;
    rl::Ref<rl::GameObject> backbutton, settingsbutton;
    static inline int selectedcar = 0;
    std::string currentpage = "menu";
    std::string lastpage;

    Menu();
    void Awake() override;
    void Start() override;
    void Update() override;  // the back key
    void OnDestroy() override;

    void OnCarSelection();
    void Carselect(int carno);
    void CheckCarAtSelection();
    // Buys the selected car: a shortage says so; otherwise the pop-up dialog asks first ("Buy CAR 2
    // for 4000 coins?", upgrades being per car), and its yes buys.
    void BuyCar();
    // The purchase itself, once confirmed.
    void Purchase(int car);
    void OnCloseCarSelection();
    void BackButton();
    void Onsettings();
    void onclosesettings();
    void OnStore();
    void OnPause();
    void ButtonMoreGames();
    // The back key on the start screen: "quit the game?" in the pop-up dialog (QuitYes quits,
    // QuitNo keeps racing), with the hub's exit page beside it when the hub has one ready.
    void AskToQuit();
    void OnClick();
    void OnBckClick();

    // A car number the display list holds, else 1 (a damaged save).
    int ValidCar(int carno) const;

private:
    void SetPage(const std::string& current, const std::string& last);
    void SetPage(const std::string& current) { SetPage(current, lastpage); }
    bool settingsHidden_ = false;  // the settings page is hidden once its toggles have loaded
    // The quit question is up; with the exit page beside it.
    bool quitting_ = false;
    bool exitBeside_ = false;
    void WatchQuit();
};

}  // namespace redline
