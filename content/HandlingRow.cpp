#include "content/HandlingRow.h"

#include <string>

#include "game/race/Handling.h"
#include "game/shell/SoundEffects.h"
#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

constexpr rl::Color kChosen{0.90f, 0.58f, 0.12f, 1};
constexpr rl::Color kFace{0.30f, 0.32f, 0.37f, 1};
constexpr rl::Color kCaption{0.93f, 0.94f, 0.96f, 1};

// Lights the half of the handling in force (which `--handling` may have set).
class HandlingChoice : public rl::Component {
public:
    rl::Ref<rl::RectTransform> lit;

    void Update() override {
        if (rl::RectTransform* rt = lit.get())
            rt->anchoredPosition = {handling::Current() == Handling::Pro ? 75.0f : -75.0f, 0};
    }
};

rl::GameObject* Node(const std::string& name, rl::Transform* parent, rl::Vec2 size, rl::Vec2 pos) {
    rl::GameObject* g = rl::GameObject::Create(name, parent);
    g->AddComponent<rl::RectTransform>()->Place({0.5f, 0.5f}, size, pos);
    return g;
}

rl::Text* Label(rl::GameObject* g, const std::string& text, int size, rl::TextAlign align) {
    auto* t = g->AddComponent<rl::Text>();
    t->SetText(text);
    t->fontSize = size;
    t->color = kCaption;
    t->bold = true;
    t->alignment = align;
    t->raycastTarget = false;
    return t;
}

}  // namespace

void AddHandlingRow(rl::Transform* panel, float y) {
    Label(Node("HandlingCaption", panel, {290, 36}, {0, y}), "HANDLING", 22, rl::TextAlign::MiddleLeft);
    rl::GameObject* control = Node("OnHandling", panel, {300, 40}, {0, y - 42});
    auto* face = control->AddComponent<rl::Image>();
    face->picture = rl::Picture::Named(rl::ui_pictures::kPill);
    face->color = kFace;
    rl::GameObject* lit = Node("HandlingLit", &control->transform(), {146, 36}, {-75, 0});
    auto* pill = lit->AddComponent<rl::Image>();
    pill->picture = rl::Picture::Named(rl::ui_pictures::kPill);
    pill->color = kChosen;
    pill->raycastTarget = false;
    control->AddComponent<HandlingChoice>()->lit = lit->GetComponent<rl::RectTransform>();
    Label(Node("HandlingClassic", &control->transform(), {146, 36}, {-75, 0}), "CLASSIC", 18,
          rl::TextAlign::MiddleCenter);
    Label(Node("HandlingPro", &control->transform(), {146, 36}, {75, 0}), "PRO", 18,
          rl::TextAlign::MiddleCenter);
    control->AddComponent<rl::Button>()->AddListener([] {
        PlaySoundEffect("ButtonClick");
        handling::Choose(handling::Current() == Handling::Pro ? Handling::Classic : Handling::Pro);
    });
}

}  // namespace redline
