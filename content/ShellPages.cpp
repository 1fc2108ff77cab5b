#include "content/ShellPages.h"

#include <optional>
#include <string>
#include <vector>

#include "game/shell/PopUpManager.h"
#include "game/shell/SoundEffects.h"
#include "game/shell/SoundOnOff.h"
#include "game/shell/VibrateOnOff.h"
#include "platform/app/console.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/render/camera.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

using rl::Color;
using rl::GameObject;
using rl::Vec2;
namespace pictures = rl::ui_pictures;

// The look: dark translucent panels with rounded corners, amber titles, pill-shaped buttons.
constexpr Color kPanel{0.09f, 0.10f, 0.13f, 0.92f};
constexpr Color kShade{0, 0, 0, 0.55f};
constexpr Color kTitle{1.0f, 0.76f, 0.22f, 1};
constexpr Color kBody{0.93f, 0.94f, 0.96f, 1};
constexpr Color kMuted{0.70f, 0.73f, 0.78f, 1};
constexpr Color kGreen{0.20f, 0.66f, 0.36f, 1};
constexpr Color kRed{0.78f, 0.24f, 0.22f, 1};
constexpr Color kAmber{0.90f, 0.58f, 0.12f, 1};
constexpr Color kSlate{0.30f, 0.32f, 0.37f, 1};
constexpr Vec2 kCentre{0.5f, 0.5f};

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

void Bind(rl::Button* button, rl::Ref<PopUpManager> popUp, void (PopUpManager::*action)()) {
    button->AddListener([popUp, action] {
        if (PopUpManager* p = popUp.alive()) (p->*action)();
    });
}

// A toggle's two icons: a green "ON" pill and a grey "OFF" one; the toggle shows one of them.
template <class Toggle>
void Icons(Toggle* toggle, GameObject* button) {
    struct Icon {
        const char* name;
        Color color;
        const char* caption;
    };
    for (Icon icon : {Icon{"onTexture", kGreen, "ON"}, Icon{"OffTexture", kSlate, "OFF"}}) {
        GameObject* g = GameObject::Create(icon.name, &button->transform());
        g->AddComponent<rl::RectTransform>()->Stretch(4);
        Picture(g, pictures::kPill, icon.color);
        GameObject* text = GameObject::Create(std::string(icon.name) + "Label", &g->transform());
        Label(text, icon.caption, 26, Color::white(), true);
        (std::string_view(icon.name) == "onTexture" ? toggle->onTexture : toggle->OffTexture) = g;
    }
}

template <class Toggle>
void ToggleRow(rl::Transform* panel, const std::string& caption, const std::string& buttonName, float y) {
    GameObject* label = Node(buttonName + "Caption", panel, kCentre, {180, 60}, {-80, y});
    Label(label, caption, 26, kBody, true, rl::TextAlign::MiddleLeft);
    GameObject* button = Node(buttonName, panel, kCentre, {130, 56}, {100, y});
    Picture(button, pictures::kPill, {0.05f, 0.05f, 0.07f, 0.9f});
    auto* b = button->AddComponent<rl::Button>();
    auto* toggle = button->AddComponent<Toggle>();
    Icons(toggle, button);
    rl::Ref<Toggle> ref(toggle);
    b->AddListener([ref] {
        if (Toggle* t = ref.alive()) t->SwitchSound();
    });
}

void BuildShellDemo() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 2, -8};
    cam->AddComponent<rl::Camera>();

    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<rl::Canvas>();
    canvas->AddComponent<rl::RectTransform>()->Stretch();
    GameObject* backdrop = GameObject::Create("Backdrop", &canvas->transform());
    backdrop->AddComponent<rl::RectTransform>()->Stretch();
    backdrop->AddComponent<rl::Image>()->color = {0.16f, 0.19f, 0.25f, 1};
    GameObject* hint = Node("Hint", &canvas->transform(), {0.5f, 0}, {1000, 60}, {0, 60});
    Label(hint, "call popup LAYOUT MESSAGE shows the dialog", 22, kMuted, false);
    BuildSettingsPage(&canvas->transform());
    BuildPopUp(&canvas->transform());
}

std::string Names(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::optional<std::string> PopUpCommand(const std::vector<std::string>& args) {
    if (args.size() != 2) return std::string("give a layout and a message");
    auto layout = TypeOfButtonFromName(args[0]);
    if (!layout) return "no layout \"" + args[0] + "\" (ok, yesNo, retry)";
    auto message = TypeOfMessageFromName(args[1]);
    if (!message) {
        std::vector<std::string> names;
        for (int i = 0; i <= static_cast<int>(TypeOfMessage::youtubsubsSucc); ++i)
            names.emplace_back(NameOf(static_cast<TypeOfMessage>(i)));
        return "no message \"" + args[1] + "\" (" + Names(names) + ")";
    }
    PopUpManager* p = PopUpManager::instance.alive();
    if (!p) return std::string("no pop-up dialog in this scene");
    p->SetMessage(*layout, *message);
    return std::nullopt;
}

std::optional<std::string> SoundCommand(const std::vector<std::string>& args) {
    std::vector<std::string> names(rl::AudioClips::EffectNames().begin(),
                                   rl::AudioClips::EffectNames().end());
    if (args.size() != 1) return "give one effect (" + Names(names) + ")";
    if (!rl::AudioClips::Get(args[0])) return "no effect \"" + args[0] + "\" (" + Names(names) + ")";
    PlaySoundEffect(args[0]);
    return std::nullopt;
}

}  // namespace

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
    Picture(panel, pictures::kPanel, kPanel);
    rl::Transform* p = &panel->transform();

    popUp->titleTxt = Label(Node("titleTxt", p, kCentre, {780, 64}, {0, 195}), "", 46, kTitle, true);
    popUp->destTTxt = Label(Node("destTTxt", p, kCentre, {780, 50}, {0, 128}), "", 32, kBody, true);
    popUp->destMTxt = Label(Node("destMTxt", p, kCentre, {780, 80}, {0, 50}), "", 27, kBody, false);
    popUp->destBTxt = Label(Node("destBTxt", p, kCentre, {780, 80}, {0, -36}), "", 24, kMuted, false);

    GameObject* okGroup = Node("okGroup", p, kCentre, {780, 90}, {0, -175});
    popUp->okGroup = okGroup;
    popUp->okBtn = PillButton("okBtn", &okGroup->transform(), {230, 74}, {0, 0}, kGreen, "OK");

    GameObject* yesNoGroup = Node("yesNoGroup", p, kCentre, {780, 90}, {0, -175});
    popUp->yesNoGroup = yesNoGroup;
    popUp->yesBtn = PillButton("yesBtn", &yesNoGroup->transform(), {230, 74}, {-145, 0}, kGreen, "YES");
    popUp->noBtn = PillButton("noBtn", &yesNoGroup->transform(), {230, 74}, {145, 0}, kRed, "NO");

    popUp->retryBtn = PillButton("retryBtn", p, {250, 74}, {0, -175}, kAmber, "RETRY");

    // The OK and no buttons close the dialog as part of the layout; SetMessage attaches only the
    // actions of the yes and retry buttons.
    Bind(popUp->okBtn.get(), self, &PopUpManager::OnClosePopUP);
    Bind(popUp->noBtn.get(), self, &PopUpManager::OnClosePopUP);
    yesNoGroup->SetActive(false);
    popUp->retryBtn->gameObject().SetActive(false);
    return root;
}

GameObject* BuildSettingsPage(rl::Transform* canvas) {
    GameObject* page = GameObject::Create("Settings", canvas);
    auto* rt = page->AddComponent<rl::RectTransform>();
    rt->Place({1, 1}, {400, 260}, {-30, -30});
    rt->pivot = {1, 1};
    Picture(page, pictures::kPanel, kPanel);
    rl::Transform* p = &page->transform();
    Label(Node("SettingsTitle", p, kCentre, {360, 56}, {0, 90}), "SETTINGS", 32, kTitle, true);
    ToggleRow<SoundOnOff>(p, "SOUND", "SoundOnOff", 20);
    ToggleRow<VibrateOnOff>(p, "VIBRATION", "VibrateOnOff", -65);
    return page;
}

void RegisterShellPages() {
    rl::Engine::RegisterScene("ShellDemo", BuildShellDemo);
    // PopUpManager.SetMessage with the layout and the message of those names.
    rl::Console::Register("popup", "popup LAYOUT MESSAGE", PopUpCommand);
    // One sound effect, as a button of the game would play it.
    rl::Console::Register("sound", "sound NAME", SoundCommand);
}

}  // namespace redline
