/*
 * Builds the menu pages that lie over a canvas (coin bar, settings, name entry and pop-up dialog)
 * as object trees, and wires their buttons to the components that do the work. Each Build function
 * takes the canvas, adds one full-size root under it and returns that root, so that a scene can
 * use a page on its own. Button listeners hold a Ref instead of a pointer and check it on each
 * press, since a page may be gone by then. A demo scene shows the pages together, and three
 * console commands drive the dialog, the sounds and the sliding pages.
 */
#include "content/ShellPages.h"

#include "content/GraphicsSettings.h"
#include "content/HandlingRow.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/Palette.h"
#include "game/shell/PageTween.h"
#include "game/shell/PopUpManager.h"
#include "game/shell/SoundEffects.h"
#include "game/shell/SoundOnOff.h"
#include "game/shell/TweenFade.h"
#include "game/shell/VibrateOnOff.h"
#include "platform/audio/audio_clip.h"
#include "platform/console/console.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/render/camera.h"
#include "platform/render/ui_pictures.h"
#include "platform/tween/animator.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "services/JFreeCredit.h"

namespace redline {
namespace {

using rl::Color;
using namespace palette;
using rl::GameObject;
using rl::Vec2;
namespace pictures = rl::ui_pictures;

// The look: dark translucent panels with rounded corners, amber titles, pill-shaped buttons.
constexpr Vec2 kCentre{0.5f, 0.5f};

// For elements with a fixed size at an anchor. Those that fill their parent are created directly
// and call Stretch instead.
GameObject* Node(const std::string& name, rl::Transform* parent, Vec2 anchor, Vec2 size, Vec2 pos) {
    GameObject* g = GameObject::Create(name, parent);
    g->AddComponent<rl::RectTransform>()->Place(anchor, size, pos);
    return g;
}

rl::Image* Picture(GameObject* g, const char* picture, Color color) {
    auto* image = g->AddComponent<rl::Image>();
    image->picture = rl::Picture::Named(picture);
    image->color = color;
    return image;
}

// Texts here mostly lie on top of buttons and panels, so raycastTarget is off: otherwise a caption
// could catch the press meant for the button under it.
rl::Text* Label(GameObject* g, const std::string& text, int size, Color color, bool bold,
                rl::TextAlign align = rl::TextAlign::MiddleCenter) {
    auto* t = g->AddComponent<rl::Text>();
    t->SetText(text);
    t->fontSize = size;
    t->color = color;
    t->bold = bold;
    t->alignment = align;
    t->raycastTarget = false;
    return t;
}

// The button comes back with no listener; attaching one is up to the caller. The caption is a
// child named after the button, so "okBtn" gets "okBtnLabel" and a search for the button's own
// name is not answered by its text.
rl::Button* PillButton(const std::string& name, rl::Transform* parent, Vec2 size, Vec2 pos, Color color,
                       const std::string& caption) {
    GameObject* g = Node(name, parent, kCentre, size, pos);
    Picture(g, pictures::kPill, color);
    auto* b = g->AddComponent<rl::Button>();
    GameObject* text = GameObject::Create(name + "Label", &g->transform());
    Label(text, caption, 30, Color::white(), true);
    return b;
}

rl::Ref<PopUpManager> RefOf(PopUpManager* p) {
    return rl::Ref<PopUpManager>(p);
}

// The listener copies the Ref and the member pointer, so it depends on nothing from the builder's
// stack. A press after the dialog is gone finds alive() null and does nothing.
void Bind(rl::Button* button, rl::Ref<PopUpManager> popUp, void (PopUpManager::*action)()) {
    button->AddListener([popUp, action] {
        if (PopUpManager* p = popUp.alive()) (p->*action)();
    });
}

// A toggle's two icons: a green "ON" pill and a grey "OFF" one; the toggle shows one of them.
template <class Toggle>
void Icons(Toggle* toggle, GameObject* button) {
    // Toggle can be any type with members onTexture and OffTexture. Both must have the same type,
    // since the conditional expression below is assigned to and so has to name one or the other
    // directly.
    struct Icon {
        const char* name;
        Color color;
        const char* caption;
    };
    // Both icons are created alike and neither is hidden here; which of them shows is left to the
    // toggle. The name decides which member receives the object, so a renamed "onTexture" would
    // put both icons into OffTexture.
    for (Icon icon : {Icon{"onTexture", kGreen, "ON"}, Icon{"OffTexture", kSlate, "OFF"}}) {
        GameObject* g = GameObject::Create(icon.name, &button->transform());
        g->AddComponent<rl::RectTransform>()->Stretch(4);
        Picture(g, pictures::kPill, icon.color);
        GameObject* text = GameObject::Create(std::string(icon.name) + "Label", &g->transform());
        Label(text, icon.caption, 24, Color::white(), true);
        (std::string_view(icon.name) == "onTexture" ? toggle->onTexture : toggle->OffTexture) = g;
    }
}

// Builds the row, adds the Toggle component to the button's own object and hands it the two icons.
// A press calls SwitchSound for each kind of toggle, vibration included, so a new Toggle type
// needs a method of that name.
template <class Toggle>
void ToggleRow(rl::Transform* panel, const std::string& caption, const std::string& buttonName, float y) {
    rl::Button* b = SettingsToggleRow(panel, caption, buttonName, y);
    auto* toggle = b->gameObject().AddComponent<Toggle>();
    Icons(toggle, &b->gameObject());
    rl::Ref<Toggle> ref(toggle);
    b->AddListener([ref] {
        if (Toggle* t = ref.alive()) t->SwitchSound();
    });
}

// The backdrop and the hint are created before the pages, so they end up behind them. The canvas
// holds no coin pieces here, which leaves the coin bar's slide empty, and the settings page is
// open from the start because BuildSettingsPage leaves it active.
void BuildShellDemo() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 2, -8};
    cam->AddComponent<rl::Camera>();

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<rl::Canvas>()->fitReference = true;
    canvas->AddComponent<rl::RectTransform>()->Stretch();
    GameObject* backdrop = GameObject::Create("Backdrop", &canvas->transform());
    backdrop->AddComponent<rl::RectTransform>()->Stretch();
    backdrop->AddComponent<rl::Image>()->color = {0.16f, 0.19f, 0.25f, 1};
    GameObject* hint = Node("Hint", &canvas->transform(), {0.5f, 0}, {1000, 60}, {0, 60});
    Label(hint, "call popup LAYOUT MESSAGE shows the dialog; call page namenpage in|out the name page", 22,
          kMuted, false);
    BuildShellPages(&canvas->transform());
}

// The coin bar's pieces, as the race HUD lays them out along the canvas's top edge.
constexpr std::string_view kCoinBarPieces[] = {"CoinPanel", "coinsbarflash", "Coin",
                                               "CoinRim",   "CoinMark",      "coinstext"};

// Puts the separator before each name but the first: "ok" and "retry" give "ok, retry", and an
// empty list gives an empty string.
std::string Names(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// Like the other two commands, returns nothing on success and otherwise the text of the error. The
// names are checked before the dialog is looked up, so a misspelt one is reported even in a scene
// without a dialog.
std::optional<std::string> PopUpCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) return std::string("give a layout and a message");
    auto layout = TypeOfButtonFromName(args[0]);
    if (!layout) return "no layout \"" + args[0] + "\" (ok, yesNo, retry)";
    auto message = TypeOfMessageFromName(args[1]);
    if (!message) {
        std::vector<std::string> names;
        // Walks the enum by number, which works only while its values run from 0 without gaps and
        // youtubsubsSucc is the last; a message added after it would be accepted by name but left
        // out of this list.
        for (int i = 0; i <= static_cast<int>(TypeOfMessage::youtubsubsSucc); ++i)
            names.emplace_back(NameOf(static_cast<TypeOfMessage>(i)));
        return "no message \"" + args[1] + "\" (" + Names(names) + ")";
    }
    PopUpManager* p = PopUpManager::instance.alive();
    if (!p) return std::string("no pop-up dialog in this scene");
    p->SetMessage(*layout, *message);
    return std::nullopt;
}

// The list of names is built first because both error texts print it. Get serves as the test for a
// known effect, so PlaySoundEffect is reached only with a name that has a clip.
std::optional<std::string> SoundCommand(const std::vector<std::string>& args) {
    std::vector<std::string> names(rl::AudioClips::EffectNames().begin(),
                                   rl::AudioClips::EffectNames().end());
    if (args.size() != 1) return "give one effect (" + Names(names) + ")";
    if (!rl::AudioClips::Get(args[0])) return "no effect \"" + args[0] + "\" (" + Names(names) + ")";
    PlaySoundEffect(args[0]);
    return std::nullopt;
}

// Needs a PageTween on the named object itself. "namenpage" and "currencybar" have one;
// "settingspage" has none, so it gets the same error as a name that does not exist.
std::optional<std::string> PageCommand(const std::vector<std::string>& args) {
    if (args.size() != 2 || (args[1] != "in" && args[1] != "out"))
        return std::string("give a page and in or out");
    GameObject* g = GameObject::FindAny(args[0]);  // a page may be off until shown
    PageTween* page = g ? g->GetComponent<PageTween>() : nullptr;
    if (!page) return "no tweened page \"" + args[0] + "\" in this scene";
    if (args[1] == "in")
        page->TweenPage();
    else
        page->DeTweenPage();
    return std::nullopt;
}

}  // namespace

// Lays out each variant of the dialog at once and keeps the pieces in PopUpManager's fields, so
// that changing the layout only means switching groups on and off. The root stays active and is
// hidden by its scale alone, unlike the name page, which is switched off.
GameObject* BuildPopUp(rl::Transform* canvas) {
    GameObject* root = GameObject::Create("PopUp", canvas);
    root->AddComponent<rl::RectTransform>()->Stretch();
    root->transform().localScale = {0, 0, 1};  // shrunk until a message is set
    auto* popUp = root->AddComponent<PopUpManager>();
    rl::Ref<PopUpManager> self = RefOf(popUp);

    // The shade keeps presses away from what lies behind the dialog.
    GameObject* shade = GameObject::Create("PopUpShade", &root->transform());
    shade->AddComponent<rl::RectTransform>()->Stretch();
    shade->AddComponent<rl::Image>()->color = kShade;

    GameObject* panel = Node("PopUpPanel", &root->transform(), kCentre, {840, 500}, {0, 0});
    popUp->panel = panel;
    Picture(panel, pictures::kPanel, kDialog);
    rl::Transform* p = &panel->transform();

    popUp->titleTxt = Label(Node("titleTxt", p, kCentre, {780, 64}, {0, 195}), "", 46, kTitle, true);
    popUp->destTTxt = Label(Node("destTTxt", p, kCentre, {780, 50}, {0, 128}), "", 32, kBody, true);
    popUp->destMTxt = Label(Node("destMTxt", p, kCentre, {780, 80}, {0, 50}), "", 27, kBody, false);
    popUp->destBTxt = Label(Node("destBTxt", p, kCentre, {780, 80}, {0, -36}), "", 24, kMuted, false);

    // The OK group, the yes/no group, the retry button and the quit group share the place at y
    // -175, so only one of them may be active at a time. The OK group is the one left on at the
    // end of this function.
    GameObject* okGroup = Node("okGroup", p, kCentre, {780, 90}, {0, -175});
    popUp->okGroup = okGroup;
    popUp->okBtn = PillButton("okBtn", &okGroup->transform(), {230, 74}, {0, 0}, kGreen, "OK");

    GameObject* yesNoGroup = Node("yesNoGroup", p, kCentre, {780, 90}, {0, -175});
    popUp->yesNoGroup = yesNoGroup;
    // Buttons 230 wide at -145 and 145 leave a gap of 60; the quit pair, 300 wide at -170 and 170,
    // leaves 40.
    popUp->yesBtn = PillButton("yesBtn", &yesNoGroup->transform(), {230, 74}, {-145, 0}, kGreen, "YES");
    popUp->noBtn = PillButton("noBtn", &yesNoGroup->transform(), {230, 74}, {145, 0}, kRed, "NO");

    popUp->retryBtn = PillButton("retryBtn", p, {250, 74}, {0, -175}, kAmber, "RETRY");

    // The quit question's answers.
    GameObject* quitGroup = Node("quitGroup", p, kCentre, {780, 90}, {0, -175});
    popUp->quitGroup = quitGroup;
    popUp->quitYes = PillButton("QuitYes", &quitGroup->transform(), {300, 74}, {-170, 0}, kRed, "QUIT");
    popUp->quitNo = PillButton("QuitNo", &quitGroup->transform(), {300, 74}, {170, 0}, kGreen, "KEEP RACING");
    quitGroup->SetActive(false);

    // The OK and no buttons close the dialog as part of the layout; SetMessage attaches only the
    // actions of the yes and retry buttons.
    Bind(popUp->okBtn.get(), self, &PopUpManager::OnClosePopUP);
    Bind(popUp->noBtn.get(), self, &PopUpManager::OnClosePopUP);
    Bind(popUp->quitNo.get(), self, &PopUpManager::OnClosePopUP);
    // Every layout can be left: the retry button of "please wait" carries no action of its own.
    rl::Button* close = PillButton("closeBtn", p, {64, 64}, {380, 210}, kSlate, "X");
    Bind(close, self, &PopUpManager::OnClosePopUP);
    yesNoGroup->SetActive(false);
    popUp->retryBtn->gameObject().SetActive(false);
    return root;
}

// The caption covers x -150 to 30 and the button 34 to 150, so the row is centred in the panel.
// The button has no listener and no icons yet: ToggleRow adds both, and other callers can use
// SettingsToggleIcons.
rl::Button* SettingsToggleRow(rl::Transform* panel, const std::string& caption, const std::string& buttonName,
                              float y) {
    GameObject* label = Node(buttonName + "Caption", panel, kCentre, {180, 56}, {-60, y});
    Label(label, caption, 24, kBody, true, rl::TextAlign::MiddleLeft);
    GameObject* button = Node(buttonName, panel, kCentre, {116, 50}, {92, y});
    Picture(button, pictures::kPill, {0.05f, 0.05f, 0.07f, 0.9f});
    return button->AddComponent<rl::Button>();
}

// For toggles that keep their icons under other names: a local pair with the two members Icons
// expects takes the objects, which are then passed on to the caller's Refs.
void SettingsToggleIcons(GameObject* button, rl::Ref<GameObject>& onIcon, rl::Ref<GameObject>& offIcon) {
    struct Pair {
        rl::Ref<GameObject> onTexture, OffTexture;
    } icons;
    Icons(&icons, button);
    onIcon = icons.onTexture;
    offIcon = icons.OffTexture;
}

// Returns the page active, so a caller that wants it closed at first has to switch it off.
// `extraRow` is called once, during the build, with the panel and the y of the free row; when it
// is empty, the panel shrinks by that row.
GameObject* BuildSettingsPage(rl::Transform* canvas, std::function<void()> close,
                              std::function<void(rl::Transform* panel, float y)> extraRow) {
    GameObject* page = GameObject::Create("settingspage", canvas);
    page->AddComponent<rl::RectTransform>()->Stretch();
    // The shade keeps presses away from the start screen behind the page.
    page->AddComponent<rl::Image>()->color = kShade;
    // One more row makes the panel as much taller; the rows keep their spacing. The HANDLING row
    // stands under the GRAPHICS row.
    const float more = extraRow ? 66 : 0;
    constexpr float kHandlingRow = 95;
    GameObject* panel =
        Node("SettingsPanel", &page->transform(), kCentre, {520, 430 + more + kHandlingRow}, {0, 0});
    Picture(panel, pictures::kPanel, kPanel);
    rl::Transform* p = &panel->transform();
    // The panel grows from its centre, so its upper edge rises by half of the added height and the
    // upper rows move up with it. Without an extra row the height is 525 and top is 47.5; with one
    // they are 591 and 80.5. The title stays 47 below the edge in both cases.
    const float top = (more + kHandlingRow) / 2;
    Label(Node("SettingsTitle", p, kCentre, {460, 60}, {0, top + 168}), "SETTINGS", 40, kTitle, true);
    ToggleRow<SoundOnOff>(p, "SOUND", "SoundOnOff", top + 88);
    ToggleRow<VibrateOnOff>(p, "VIBRATION", "VibrateOnOff", top + 22);
    if (extraRow) extraRow(p, top - 44);
    // Subtracting `more` moves this row down past the extra one: it stands 52 below VIBRATION
    // without an extra row (top + 22 to top - 30), and 52 below the extra row with one (top - 44
    // to top - 96).
    AddGraphicsRow(p, top - 30 - more);
    AddHandlingRow(p, top - 30 - more - kHandlingRow);
    // Keeps the buttons 50 above the panel's lower edge in either size: y -212.5 with the edge at
    // -262.5, or -245.5 with it at -295.5. Another row has to go into this sum as well as into the
    // panel's height.
    const float buttons = top - 165 - more - kHandlingRow;
    // The channel subscription (judged by the facade when the player comes back), switched off once
    // the channel counts as subscribed.
    rl::Button* subscribe = PillButton("SubscribeNow", p, {220, 64}, {-125, buttons}, kRed, "SUBSCRIBE");
    rl::Ref<rl::SubscribeButton> sub(subscribe->gameObject().AddComponent<rl::SubscribeButton>());
    subscribe->AddListener([sub] {
        if (rl::SubscribeButton* s = sub.alive()) s->SubscribeNow();
    });
    rl::Button* done = PillButton("onclosesettings", p, {220, 64}, {125, buttons}, kSlate, "CLOSE");
    rl::Ref<GameObject> self(page);
    // A `close` from the caller replaces the default entirely, so it has to hide the page itself.
    done->AddListener(close ? std::move(close) : std::function<void()>([self] {
        if (GameObject* g = self.get()) g->SetActive(false);
    }));
    return page;
}

// Call this after the coin pieces have been put on the canvas: it moves them from there under a
// slide of its own, so one tween can carry the whole bar. A piece created later stays on the
// canvas and does not move along.
GameObject* BuildCurrencyBar(rl::Transform* canvas) {
    GameObject* page = GameObject::Create("currencybar", canvas);
    page->AddComponent<rl::RectTransform>()->Stretch();
    // The slide is what moves: at rest it lies on the page (local position 0), its pieces keep
    // their own places along the top edge.
    GameObject* slide = GameObject::Create("CoinBarSlide", &page->transform());
    slide->AddComponent<rl::RectTransform>()->Stretch();
    // Missing pieces are skipped. Passing false keeps each piece's local placement, and since page
    // and slide both stretch over the canvas, the same anchors and offsets give the same spot. The
    // order of the array becomes the order of the children, with the panel first and the text
    // last.
    for (std::string_view name : kCoinBarPieces)
        if (rl::Transform* piece = canvas->Find(name)) piece->SetParent(&slide->transform(), false);
    auto* tween = page->AddComponent<PageTween>();
    TweenComponentDetail entry;
    entry.tweenObj = slide;
    entry.tweenType = TweenType::moveTo;
    entry.tweenDirection = TweenDirection::up;
    entry.useCustomDirection = true;
    entry.customDirection = 200;  // just past the top edge
    entry.time = 0.35f;
    entry.easeType = rl::Ease::easeOutCubic;
    // The entry is copied into the list, so its fields have to be set before this line.
    tween->tweeContents.push_back(entry);
    return page;
}

// Shade and panel move by different means, a fade and an animator slide, and one PageTween starts
// both. The page comes back switched off, and its fields are left to be found by name, such as
// "profilename", "savename" and "nameerrortext".
GameObject* BuildNamePage(rl::Transform* canvas) {
    GameObject* page = GameObject::Create("namenpage", canvas);
    page->AddComponent<rl::RectTransform>()->Stretch();
    auto* tween = page->AddComponent<PageTween>();

    // The shade fades (its group's alpha carries the shade's own); the panel slides up from below.
    GameObject* shade = GameObject::Create("NameShade", &page->transform());
    shade->AddComponent<rl::RectTransform>()->Stretch();
    // The group sits on the parent and the coloured image on a child, so the two alphas multiply:
    // the fade can run from 0 to 1 while kShade keeps its own translucency.
    auto* group = shade->AddComponent<rl::CanvasGroup>();
    group->alpha = 0;
    auto* fade = shade->AddComponent<TweenFade>();
    // The same 0.3 as shadeEntry's time below; change the two together, or the page's timing no
    // longer fits the fade. The panel's entry avoids this by copying slideTime.
    fade->speed = 0.3f;
    GameObject* shadeImage = GameObject::Create("NameShadeImage", &shade->transform());
    shadeImage->AddComponent<rl::RectTransform>()->Stretch();
    shadeImage->AddComponent<rl::Image>()->color = kShade;

    GameObject* panel = Node("NamePanel", &page->transform(), kCentre, {640, 380}, {0, 0});
    Picture(panel, pictures::kPanel, kPanel);
    auto* slide = panel->AddComponent<rl::Animator>();
    slide->outOffset = {0, -2400};  // below the bottom edge of any screen the canvas fits
    slide->slideTime = 0.4f;
    slide->slideEase = rl::Ease::easeOutBack;
    rl::Transform* p = &panel->transform();
    Label(Node("NameTitle", p, kCentre, {560, 60}, {0, 135}), "YOUR NAME", 40, kTitle, true);
    Label(Node("NameHint", p, kCentre, {560, 40}, {0, 82}), "5 to 12 characters, no spaces or symbols", 22,
          kMuted, false);
    GameObject* field = Node("profilename", p, kCentre, {460, 66}, {0, 15});
    Picture(field, pictures::kPill, {0.02f, 0.03f, 0.05f, 0.95f});
    auto* input = field->AddComponent<rl::InputField>();
    // Looser than the hint above: a name of 15 characters can still be typed, so the limit of 12
    // is not enforced by the field.
    input->characterLimit = 20;
    rl::Text* typed = Label(GameObject::Create("profilenameText", &field->transform()), "", 30, kBody, true);
    rl::Ref<rl::Text> typedRef(typed);
    // This handler is what makes typed characters visible, by copying them into the label. It is
    // assigned, not added, so assigning another one elsewhere would stop the label from following.
    input->onValueChanged = [typedRef](const std::string& text) {
        if (rl::Text* t = typedRef.get()) t->SetText(text);
    };
    rl::Text* note = Label(Node("nameerrortext", p, kCentre, {560, 36}, {0, -45}), "", 22, kRed, false);
    note->color = {1.0f, 0.45f, 0.4f, 1};
    PillButton("savename", p, {220, 70}, {-125, -125}, kGreen, "SAVE");
    rl::Button* close = PillButton("ClouseProfile", p, {220, 70}, {125, -125}, kSlate, "CLOSE");
    // Closing is the page's own motion; saving belongs to whoever owns the name.
    rl::Ref<PageTween> self(tween);
    // Goes through DeTweenPage and not SetActive(false), so that the shade and the panel play
    // their way out.
    close->AddListener([self] {
        if (PageTween* t = self.get()) t->DeTweenPage();
    });

    TweenComponentDetail shadeEntry;
    shadeEntry.tweenObj = shade;
    shadeEntry.tweenType = TweenType::FadeTo;
    shadeEntry.fadeImage = fade;
    shadeEntry.time = 0.3f;
    TweenComponentDetail panelEntry;
    panelEntry.tweenObj = panel;
    panelEntry.tweenType = TweenType::animator;
    panelEntry.time = slide->slideTime;
    // Copies both entries, so this comes after the last change to either of them.
    tween->tweeContents = {shadeEntry, panelEntry};
    // Off until shown; the fade and the slide put their elements out of view as they start.
    page->SetActive(false);
    return page;
}

// The dialog goes in last, so its shade covers the pages created before it. The empty `close`
// gives the settings page its default, which switches the page off, and it gets no extra row.
void BuildShellPages(rl::Transform* canvas) {
    BuildCurrencyBar(canvas);
    BuildSettingsPage(canvas, {});
    BuildNamePage(canvas);
    BuildPopUp(canvas);
}

// The commands do not depend on the demo scene: they look for their dialog or page at the moment
// of the call, so they work in whichever scene has one and report an error elsewhere.
void RegisterShellPages() {
    rl::Engine::RegisterScene("ShellDemo", BuildShellDemo);
    // PopUpManager.SetMessage with the layout and the message of those names.
    rl::Console::Register("popup", "popup LAYOUT MESSAGE", PopUpCommand);
    // One sound effect, as a button of the game would play it.
    rl::Console::Register("sound", "sound NAME", SoundCommand);
    // A tweened page (PageTween) of the scene shown or hidden, as its buttons would.
    rl::Console::Register("page", "page NAME in|out", PageCommand);
}

}  // namespace redline
