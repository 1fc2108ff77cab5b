#include "content/InGames.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/AiField.h"
#include "content/GaragePages.h"
#include "content/Palette.h"
#include "content/RacePages.h"
#include "content/RaceTrack.h"
#include "content/SceneParts.h"
#include "content/ShellPages.h"
#include "content/deploy.h"
#include "game/garage/Menu.h"
#include "game/race/AutoshiftOnOff.h"
#include "game/race/CarData.h"
#include "game/race/CarLabels.h"
#include "game/race/EngineSound.h"
#include "game/race/GameManager.h"
#include "game/race/GearLabels.h"
#include "game/race/GhostCar.h"
#include "game/race/Handling.h"
#include "game/race/PoseCommand.h"
#include "game/race/RearWheelDrive.h"
#include "game/race/RevCounter.h"
#include "game/race/SpeedChart.h"
#include "game/race/VehicleCamera.h"
#include "game/shell/PageTween.h"
#include "hub/JAllCalls.h"
#include "platform/console/console.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/render/camera.h"
#include "platform/render/color_effect.h"
#include "platform/render/light.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

using parts::Img;
using parts::Txt;
using parts::Ui;

namespace pic = rl::ui_pictures;

// A page of the start screen: it leaves once the player taps into the race.
class StartScreenOnly : public rl::Component {
public:
    // Without a race controller the page stays as it is. Once taptoplay is set the object goes
    // inactive, and nothing in this class brings it back.
    void Update() override {
        GameManager* gm = GameManager::instance.get();
        if (gm && gm->taptoplay) gameObject().SetActive(false);
    }
};
// A backdrop that shows while its text has something to say (the countdown's figure).
class TextBackdrop : public rl::Component {
public:
    rl::Ref<rl::Text> text;
    // Switches the images on and off instead of the whole object, which keeps this component
    // running and able to show the disc again. It works in LateUpdate, after the Update calls of
    // the frame, so a figure written there is seen in the same frame.
    void LateUpdate() override {
        rl::Text* t = text.get();
        const bool on = t && t->gameObject().activeInHierarchy() && !t->text().empty();
        // The images are as they were left while neither the state nor the object tree changed
        // (an image added, freed or switched elsewhere changes the tree).
        if (on == shown_ && rl::Object::treeVersion() == shownAt_) return;
        // For example, with version 40 before the walk and two images switched, 42 is expected
        // afterwards and stored; an unchanged next frame then returns early. If a callback made it
        // 43, shownAt_ becomes 0 and the walk is repeated.
        const std::uint64_t before = rl::Object::treeVersion();
        std::uint64_t switched = 0;
        // The argument true takes in inactive children as well, so an image hidden at this moment
        // still has the right state when its object is shown later.
        for (rl::Image* image : gameObject().GetComponentsInChildren<rl::Image>(true))
            if (image->enabled() != on) {
                image->SetEnabled(on);
                ++switched;
            }
        shown_ = on;
        // Its own switches (one change each) leave the images as walked; whatever their callbacks
        // did to the tree is walked again next frame.
        shownAt_ = rl::Object::treeVersion() == before + switched ? before + switched : 0;
    }

private:
    bool shown_ = false;
    std::uint64_t shownAt_ = 0;  // tree version of the latest walk; 0 before the first
};
using rl::Color;
using namespace palette;
using rl::GameObject;
using rl::Vec2;
using rl::Vec3;

constexpr Vec2 kCentre{0.5f, 0.5f};

// ---- HUD

// Returns the banner's area, where the progress bars stand.
GameObject* TopBar(GameObject* root, GameObject* hud, GameManager& gm) {
    const Vec2 topLeft{0, 1}, top{0.5f, 1}, topRight{1, 1};
    Img(root, "LevelPanel", topLeft, {190, 54}, {120, -44}, kHudPanel, pic::kPill);
    gm.levelnotext = Txt(root, "levelnotext", topLeft, {190, 54}, {120, -44}, 26, "");

    Img(root, "CoinPanel", topRight, {210, 54}, {-125, -44}, kHudPanel, pic::kPill);
    rl::Image* flash =
        Img(root, "coinsbarflash", topRight, {210, 54}, {-125, -44}, {1, 1, 1, 0.8f}, pic::kPill);
    flash->gameObject().SetActive(false);
    gm.coinsbarflash = flash;
    Img(root, "Coin", topRight, {40, 40}, {-205, -44}, kCoin, pic::kCircle);
    Img(root, "CoinRim", topRight, {40, 40}, {-205, -44}, kCoinRim, pic::kRing);
    Txt(root, "CoinMark", topRight, {40, 40}, {-205, -44}, 22, "$");
    gm.coinstext =
        Txt(root, "coinstext", topRight, {140, 54}, {-100, -44}, 26, "", rl::TextAlign::MiddleRight);

    // The progress bars stand where the network banner comes: they move down under it while it
    // shows.
    GameObject* area = Ui(hud, "BannerArea", kCentre, {0, 0}, {});
    area->GetComponent<rl::RectTransform>()->Stretch();
    gm.listRectBannerArea.push_back(area->GetComponent<rl::RectTransform>());
    gm.bannerOffset = -54;
    // The progress bar: its value runs from 0.1 at the start to 1 near the finish.
    GameObject* bar = Ui(area, "distancebvar", top, {420, 18}, {0, -44});
    bar->AddComponent<rl::Image>()->color = kHudTrack;
    bar->GetComponent<rl::Image>()->picture = rl::Picture::Named(pic::kPill);
    bar->GetComponent<rl::Image>()->raycastTarget = false;
    GameObject* fillArea = Ui(bar, "FillArea", kCentre, {412, 12}, {});
    rl::Image* fill = Img(fillArea, "Fill", {0, 0}, {0, 0}, {}, kHudFill, pic::kPill);
    fill->gameObject().GetComponent<rl::RectTransform>()->Stretch();
    rl::Image* handle = Img(fillArea, "Handle", {0, 0.5f}, {26, 26}, {}, {0.86f, 0.1f, 0.1f, 1}, pic::kKnob);
    auto* slider = bar->AddComponent<rl::Slider>();
    slider->interactable = false;
    slider->SetVisuals(fill->gameObject().GetComponent<rl::RectTransform>(),
                       handle->gameObject().GetComponent<rl::RectTransform>());
    slider->SetMinValue(0.1f);
    slider->SetMaxValue(1);
    slider->SetValueWithoutNotify(0.1f);
    gm.distancebvar = slider;
    Img(area, "FinishFlag", top, {30, 30}, {226, -44}, {1, 1, 1, 1}, pic::kCircle);
    Txt(area, "FlagText", top, {30, 30}, {226, -44}, 16, "F");
    return area;
}

void Speedometer(GameObject* hud, GameManager& gm) {
    GameObject* dial = Ui(hud, "Speedometer", {0, 0}, {300, 300}, {190, 165});
    Img(dial, "DialGlow", kCentre, {330, 330}, {}, kDialGlow, pic::kGlow);
    Img(dial, "DialFace", kCentre, {280, 280}, {}, kDialFace, pic::kCircle);
    Img(dial, "DialRim", kCentre, {280, 280}, {}, kDialRim, pic::kThinRing);
    rl::Image* ticks = Img(dial, "Scale", kCentre, {250, 250}, {}, kDialScale, pic::kTicks);
    ticks->type = rl::ImageType::Filled;
    ticks->fillMethod = rl::FillMethod::Radial360;
    ticks->fillOrigin = rl::FillOrigin::RadialLeft;
    ticks->SetFillAmount(0.502f);
    rl::Image* red = Img(dial, "RedBand", kCentre, {258, 258}, {}, kDialRedBand, pic::kRing);
    red->type = rl::ImageType::Filled;
    red->fillMethod = rl::FillMethod::Radial360;
    red->fillOrigin = rl::FillOrigin::RadialRight;
    red->fillClockwise = false;
    red->SetFillAmount(0.08f);
    // Pivot on the right edge: points left at standstill, sweeps over the top to the right.
    GameObject* needle = Ui(dial, "meterneedle", kCentre, {118, 16}, {0, 0});
    needle->GetComponent<rl::RectTransform>()->pivot = {1, 0.5f};
    auto* ni = needle->AddComponent<rl::Image>();
    ni->color = kNeedle;
    ni->picture = rl::Picture::Named(pic::kNeedle);
    ni->raycastTarget = false;
    gm.meterneedle = needle;
    Img(dial, "Hub", kCentre, {34, 34}, {}, kDialHub, pic::kKnob);
    rl::Text* readout = Txt(dial, "carspeedtext", kCentre, {200, 60}, {0, -62}, 46, "");
    readout->color = kReadout;
    gm.carspeedtext = readout;
    Txt(dial, "Unit", kCentre, {200, 30}, {0, -100}, 17, "KM/H", rl::TextAlign::MiddleCenter, false)->color =
        kDialLabel;
    // The engine fire on both sides of the dial while in the red zone.
    rl::Image* fire =
        Img(dial, "imageFire", kCentre, {90, 130}, {-150, 40}, {1, 0.55f, 0.15f, 1}, pic::kFlame);
    rl::Image* fire2 =
        Img(dial, "imageFire2", kCentre, {90, 130}, {150, 40}, {1, 0.55f, 0.15f, 1}, pic::kFlame);
    fire->gameObject().SetActive(false);
    fire2->gameObject().SetActive(false);
    gm.imageFire = &fire->gameObject();
    gm.imageFire2 = &fire2->gameObject();
    // "AUTO" over the dial while autoshift shifts for the player.
    constexpr Vec2 kBadgeAt{0, 188}, kBadge{120, 40};
    rl::Image* plate = Img(dial, "AutoshiftBack", kCentre, kBadge, kBadgeAt, kBlue, pic::kPill);
    rl::Text* badge = Txt(dial, "autoshifttext", kCentre, kBadge, kBadgeAt, 22, "");
    badge->raycastTarget = false;
    badge->gameObject().SetActive(false);
    plate->gameObject().AddComponent<TextBackdrop>()->text = badge;
    dial->AddComponent<AutoshiftBadge>()->text = badge;
}

// The rev counter beside the speedometer: a half-circle scale from standstill to the rev limit
// (x1000 rpm), the red zone at its top, the engaged gear's green window and its perfect middle.
void RevCounterDial(GameObject* hud, GameManager& gm) {
    GameObject* dial = Ui(hud, "RevCounter", {0, 0}, {210, 210}, {462, 122});
    Img(dial, "RevFace", kCentre, {200, 200}, {}, kDialFace, pic::kCircle);
    Img(dial, "RevRim", kCentre, {200, 200}, {}, kDialRim, pic::kThinRing);
    rl::Image* ticks = Img(dial, "RevScale", kCentre, {176, 176}, {}, kDialScale, pic::kTicks);
    ticks->type = rl::ImageType::Filled;
    ticks->fillMethod = rl::FillMethod::Radial360;
    ticks->fillOrigin = rl::FillOrigin::RadialLeft;
    ticks->SetFillAmount(0.502f);
    auto arc = [&](const char* name, float size, rl::Color color) {
        rl::Image* a = Img(dial, name, kCentre, {size, size}, {}, color, pic::kRing);
        a->type = rl::ImageType::Filled;
        a->fillMethod = rl::FillMethod::Radial360;
        a->fillOrigin = rl::FillOrigin::RadialLeft;
        return a;
    };
    const float redLine = gm.CarsData ? gm.CarsData->pro.redLine : 0.97f;
    rl::Image* red = arc("RevRed", 160, kDialRedBand);
    red->gameObject().transform().localRotation = rl::Quat::Euler(0, 0, -180 * redLine);
    red->SetFillAmount((1 - redLine) / 2 + 0.002f);
    rl::Image* window = arc("RevWindow", 160, {0.15f, 0.75f, 0.3f, 0.95f});
    rl::Image* perfect = arc("RevPerfect", 160, {0.6f, 1.0f, 0.5f, 1});
    window->SetEnabled(false);
    perfect->SetEnabled(false);
    for (int k = 0; k <= 8; k += 2) {
        const float a = 3.14159265f * (1 - static_cast<float>(k) / 8);
        Txt(dial, "RevMark" + std::to_string(k), kCentre, {30, 20}, {54 * std::cos(a), 54 * std::sin(a)}, 15,
            std::to_string(k), rl::TextAlign::MiddleCenter, false)
            ->color = kDialLabel;
    }
    GameObject* needle = Ui(dial, "revneedle", kCentre, {84, 11}, {0, 0});
    needle->GetComponent<rl::RectTransform>()->pivot = {1, 0.5f};
    auto* ni = needle->AddComponent<rl::Image>();
    ni->color = kNeedle;
    ni->picture = rl::Picture::Named(pic::kNeedle);
    ni->raycastTarget = false;
    Img(dial, "RevHub", kCentre, {22, 22}, {}, kDialHub, pic::kKnob);
    Txt(dial, "RevUnit", kCentre, {160, 22}, {0, -38}, 15, "RPM x1000", rl::TextAlign::MiddleCenter, false)
        ->color = kDialLabel;
    auto* rev = dial->AddComponent<RevCounter>();
    rev->needle = needle;
    rev->window = window;
    rev->perfect = perfect;
    rev->shiftlight = gm.shiftlight;
}

// The gate: an H of three columns on the neutral channel, gears 1/3/5 at the top, 2/4 and N
// at the bottom. Each slot end, with the gear's label beyond it, is the control that engages its
// gear; the knob and the hint ring lie under the controls (whose faces are clear), so a press on
// them is a press on the gear.
void GearGate(GameObject* hud, GameManager& gm) {
    GameObject* gate = Ui(hud, "GearGate", {1, 0}, {300, 260}, {-190, 150});
    Img(gate, "GatePanel", kCentre, {300, 260}, {}, kGatePanel, pic::kPanel);
    Img(gate, "Channel", kCentre, {210, 22}, {}, kHudSlot, pic::kPill);
    for (int col = 0; col < 3; ++col)
        Img(gate, "Slot", kCentre, {22, 170}, {-80.0f + 80.0f * static_cast<float>(col), 0}, kHudSlot,
            pic::kPill);
    const Vec2 ends[GameManager::kGears] = {{80, -80}, {-80, 80}, {-80, -80}, {0, 80}, {0, -80}, {80, 80}};
    const char* labels[GameManager::kGears] = {"N", "1", "2", "3", "4", "5"};
    rl::Image* hand = Img(gate, "healphand", kCentre, {78, 78}, ends[1], {1, 0.85f, 0.2f, 0.9f}, pic::kRing);
    hand->gameObject().SetActive(false);
    gm.healphand = &hand->gameObject();
    // The next gear's slot lights green while the engine is in the shift window.
    rl::Image* light =
        Img(gate, "shiftlight", kCentre, {86, 86}, ends[2], {0.25f, 1.0f, 0.4f, 0.95f}, pic::kRing);
    light->gameObject().SetActive(false);
    gm.shiftlight = &light->gameObject();
    rl::Image* knob = Img(gate, "gearPoint", kCentre, {50, 50}, ends[0], kGearKnob, pic::kKnob);
    gm.gearPoint = &knob->gameObject();
    auto* lit = gate->AddComponent<GearLabels>();
    gm.gearContent.resize(GameManager::kGears);
    for (int k = 0; k < GameManager::kGears; ++k) {
        const Vec2 end = ends[k];
        const float out = end.y > 0 ? 1.0f : -1.0f;  // the slot's end, away from the channel
        // The control takes the slot's end and the gear's label beyond it; the knob rests at the
        // slot's end.
        GameObject* control =
            Ui(gate, "ChangeGearTo" + std::to_string(k), kCentre, {70, 100}, {end.x, end.y + out * 15});
        auto* face = control->AddComponent<rl::Image>();
        face->color = {1, 1, 1, 0.001f};
        auto* button = control->AddComponent<rl::Button>();
        rl::Ref<GameManager> ref(&gm);
        button->AddListener([ref, k] {
            if (GameManager* g = ref.get()) g->ChangeGearTo(k);
        });
        rl::Text* label = Txt(control, std::string("GearLabel") + labels[k], kCentre, {40, 24}, {0, out * 19},
                              20, labels[k]);
        label->raycastTarget = false;
        label->color = k == 0 ? lit->engaged : lit->idle;
        lit->labels.push_back(label);
        GameObject* slotEnd = Ui(gate, "GearEnd" + std::to_string(k), kCentre, {1, 1}, end);
        GameObject* entry = Ui(gate, "GearEntry" + std::to_string(k), kCentre, {1, 1}, {end.x, 0});
        gm.gearContent[static_cast<std::size_t>(k)] = {slotEnd, entry, slotEnd};
    }
    // What to do after a missed shift, over the gate on a plate of its own.
    constexpr Vec2 kHintAt{0, 172}, kHint{300, 44};
    rl::Image* plate = Img(gate, "ShiftHintBack", kCentre, kHint, kHintAt, kRed, pic::kPill);
    rl::Text* hint = Txt(gate, "shifthint", kCentre, kHint, kHintAt, 21, "");
    hint->color = kBody;
    hint->raycastTarget = false;
    hint->gameObject().SetActive(false);
    plate->gameObject().AddComponent<TextBackdrop>()->text = hint;
    gm.shifthint = hint;
    // The cue of the latest shift, over the gate and over the shift hint's plate.
    rl::Text* cue = Txt(gate, "shiftcue", kCentre, {380, 52}, {0, 228}, 36, "");
    cue->gameObject().SetActive(false);
    gm.shiftcue = cue;
}

// The start screen's page: a tap anywhere off its controls starts the race (Space and the pad's A
// tap the middle of the screen), and so does the TAP TO PLAY button at the bottom in the middle,
// clear of the upgrade panel and the garage buttons.
void TapPage(GameObject* root, GameManager& gm) {
    GameObject* page = Ui(root, "taptoplaypage", kCentre, {0, 0}, {});
    page->GetComponent<rl::RectTransform>()->Stretch();
    rl::Ref<GameManager> ref(&gm);
    auto start = [ref] {
        if (GameManager* g = ref.get()) g->TapToPlay();
    };
    GameObject* anywhere = Ui(page, "TapToPlayArea", kCentre, {0, 0}, {});
    anywhere->GetComponent<rl::RectTransform>()->Stretch();
    anywhere->AddComponent<rl::Image>()->color = {0, 0, 0, 0.25f};
    anywhere->AddComponent<rl::Button>()->AddListener(start);
    GameObject* tap = Ui(page, "TapToPlay", {0.5f, 0}, {420, 86}, {0, 88});
    auto* face = tap->AddComponent<rl::Image>();
    face->color = kHudPanel;
    face->picture = rl::Picture::Named(pic::kPill);
    tap->AddComponent<rl::Button>()->AddListener(start);
    Txt(tap, "TapText", kCentre, {420, 86}, {}, 40, "TAP TO PLAY");
    page->SetActive(false);
    gm.taptoplaypage = page;
}

// A button's listeners replaced by one operation of the race controller.
void Rebind(GameObject* page, std::string_view path, GameManager& gm, void (GameManager::*op)()) {
    // A path that leads to no button is skipped without a message, so renaming a node in the name
    // page would leave that button with its old behaviour.
    rl::Transform* t = page->transform().Find(path);
    rl::Button* b = t ? t->gameObject().GetComponent<rl::Button>() : nullptr;
    if (!b) return;
    // The page arrives with listeners from its builder; left in place, they would run alongside
    // the controller's operation on each press.
    b->RemoveAllListeners();
    rl::Ref<GameManager> ref(&gm);
    b->AddListener([ref, op] {
        if (GameManager* g = ref.alive()) (g->*op)();
    });
}

void NamePage(GameObject* root, GameManager& gm) {
    GameObject* page = BuildNamePage(&root->transform());
    // The page is built by shared shell code, so its parts are found by path and handed to the
    // controller. A path that is not found leaves the matching field as it was.
    gm.namenpage = page->GetComponent<PageTween>();
    if (rl::Transform* f = page->transform().Find("NamePanel/profilename"))
        gm.profilename = f->gameObject().GetComponent<rl::InputField>();
    if (rl::Transform* n = page->transform().Find("NamePanel/nameerrortext"))
        gm.nameerrortext = n->gameObject().GetComponent<rl::Text>();
    Rebind(page, "NamePanel/savename", gm, &GameManager::savename);
    Rebind(page, "NamePanel/ClouseProfile", gm, &GameManager::ClouseProfile);
}

// Back to front: the race HUD, the start screen with its menu, the car selection, the race's
// pages, the settings and store pages, the coin bar and the corner buttons (which stay in reach on
// those pages), the rate dialog, the name page and the message dialog.
void Hud(GameManager& gm, const RaceContent& content, const std::vector<DayReward>& days) {
    Menu* menu = BuildMenu();
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<rl::Canvas>()->fitReference = true;
    root->AddComponent<rl::RectTransform>()->Stretch();
    GameObject* hud = Ui(root, "RaceHud", kCentre, {0, 0}, {});
    hud->GetComponent<rl::RectTransform>()->Stretch();
    GameObject* bannerArea = TopBar(root, hud, gm);
    Speedometer(hud, gm);
    GearGate(hud, gm);
    RevCounterDial(hud, gm);
    hud->SetActive(false);
    gm.gamecontant.push_back(hud);
    // The countdown stands on a disc of its own above the cars and their labels.
    constexpr Vec2 kCounterAt{0, 205};
    constexpr Vec2 kDisc{130, 130};
    rl::Image* disc = Img(root, "StartCounterBack", kCentre, kDisc, kCounterAt, kHudPanel, pic::kCircle);
    Img(&disc->gameObject(), "StartCounterRim", kCentre, kDisc, {}, {1, 0.85f, 0.2f, 0.9f}, pic::kThinRing);
    rl::Text* counter = Txt(root, "textStartCounter", kCentre, kDisc, kCounterAt, 96, "");
    counter->color = kGold;
    gm.textStartCounter = counter;
    disc->gameObject().AddComponent<TextBackdrop>()->text = counter;
    TapPage(root, gm);
    BuildStartMenu(gm, content, days);
    BuildCarSelection(root, gm, *menu, content);
    BuildAiField(bannerArea, gm);
    BuildRacePages(root, hud, gm);
    BuildSkillPanels(root, gm);
    rl::Ref<Menu> ref(menu);
    menu->settingspage = BuildSettingsPage(
        &root->transform(),
        [ref] {
            if (Menu* m = ref.alive()) m->onclosesettings();
        },
        [](rl::Transform* panel, float y) {
            rl::Button* b = SettingsToggleRow(panel, "AUTOSHIFT", "AutoshiftOnOff", y);
            auto* toggle = b->gameObject().AddComponent<AutoshiftOnOff>();
            SettingsToggleIcons(&b->gameObject(), toggle->onTexture, toggle->OffTexture);
            rl::Ref<AutoshiftOnOff> t(toggle);
            b->AddListener([t] {
                if (AutoshiftOnOff* a = t.alive()) a->Switch();
            });
        });
    BuildStorePage(root, *menu);
    menu->currencybar = BuildCurrencyBar(&root->transform())->GetComponent<PageTween>();
    BuildMenuButtons(root, *menu);
    if (GameObject* corner = menu->settingsbutton.get()) corner->AddComponent<StartScreenOnly>();
    BuildRateDialog(root, gm);
    NamePage(root, gm);
    BuildPopUp(&root->transform());
    menu->carprices.clear();
    for (const CarLook& car : content.cars) menu->carprices.push_back(car.price);
}

// ---- the scene

// The tuning and the garage's figures, read and measured once for every load of the scene.
struct Tuning {
    std::shared_ptr<const CarData> data;
    std::shared_ptr<CarFigures> figures;
};

void BuildInGames(const RaceContent& content, const std::vector<DayReward>& days, const Tuning& tuning) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {-3, 2.5f, -6};
    auto* c = cam->AddComponent<rl::Camera>();
    c->fieldOfView = 55;
    auto* follow = cam->AddComponent<VehicleCamera>();
    follow->distance = 11;
    follow->height = 0.5f;
    follow->Angle = 16;
    follow->Angley = 0;
    follow->SetEnabled(false);  // until the player's car exists
    auto* colour = cam->AddComponent<rl::ColorEffect>();
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().localRotation = rl::Quat::Euler(25, 240, 0);
    sun->AddComponent<rl::Light>();
    BuildStrip();

    GameObject* controller = GameObject::Create("GameManager");
    controller->transform().localPosition = {0, 0.4f, -20};
    auto* gm = controller->AddComponent<GameManager>();
    controller->AddComponent<CarLabels>();
    controller->AddComponent<EngineSound>();
    gm->CarsData = tuning.data;
    gm->carfigures = tuning.figures;
    gm->gearSpeed.assign(GameManager::kGears, 0);
    gm->fireValue.assign(GameManager::kGears, 1000);  // the top gear's entry is never a limit
    gm->camecontroller = follow;
    gm->camcolour = colour;
    GameObject* carpos = GameObject::Create("carpos");
    carpos->transform().localPosition = {0, 0.4f, 2};
    gm->carpos = carpos;

    gm->levels.resize(static_cast<std::size_t>(content.LevelCount()) + 1);
    for (int n = 1; n <= content.LevelCount(); ++n) {
        GameObject* level = rl::Engine::Current()->Instantiate("Level" + std::to_string(n));
        level->SetActive(false);
        gm->levels[static_cast<std::size_t>(n)] = level;
    }
    gm->cars.resize(static_cast<std::size_t>(content.CarCount()) + 1);
    for (int n = 1; n <= content.CarCount(); ++n) {
        GameObject* car = rl::Engine::Current()->Instantiate("Car" + std::to_string(n));
        car->transform().localPosition = {0, 0.4f, -40.0f - 8.0f * static_cast<float>(n)};
        car->SetActive(false);
        gm->cars[static_cast<std::size_t>(n)] = car->GetComponent<RearWheelDrive>();
    }
    gm->aivalu = content.AiPerLevel();
    gm->aipower = content.AiPowerPerLevel();
    gm->aiskill = content.AiSkillPerLevel();
    gm->aiproPower = content.AiProPowerPerLevel();
    Hud(*gm, content, days);
}

}  // namespace

void RegisterInGames() {
    std::shared_ptr<const RaceContent> content = RaceContent::Load(ContentDir().string());
    RegisterRaceTemplates(content);
    RegisterAiTemplates();
    RegisterRacePageTemplates();
    RegisterPoseCommand();
    auto days = std::make_shared<const std::vector<DayReward>>(LoadDayRewards(ContentDir().string()));
    Tuning tuning;
    tuning.data = CarData::Load((ContentDir() / "CarsData.json").string(), GameManager::kGears);
    if (tuning.data) {
        // The figures are measured on level 1's run-out.
        const LevelLayout& first = content->levels.at(1);
        tuning.figures = std::make_shared<CarFigures>(
            tuning.data, RunOut{first.length, first.boosterAfter, first.zonesAfter});
    }
    rl::Engine::RegisterScene("InGames", [content, days, tuning] { BuildInGames(*content, *days, tuning); });
    // The facade's answer to a review that failed to show after the rate prompt asked for it, as the
    // review service gives it.
    rl::Console::Register("ErrorLoadingRate", "ErrorLoadingRate", [](const std::vector<std::string>& args) {
        if (!args.empty()) return std::optional<std::string>("ErrorLoadingRate takes no arguments");
        rl::JAllCalls::showingRatePopUp = true;
        rl::JAllCalls::ErrorLoadingRate();
        return std::optional<std::string>();
    });
}

}  // namespace redline
