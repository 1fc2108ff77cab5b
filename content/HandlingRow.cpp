/*
 * Adds a single two-part switch to a settings panel. The setting itself is not stored here: a
 * press reads handling::Current() and chooses the other value, and HandlingChoice moves the amber
 * plate to match on its next Update. A change made elsewhere therefore moves the plate as well.
 */
#include "content/HandlingRow.h"

#include <string>

#include "content/Palette.h"
#include "content/SceneParts.h"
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

using namespace palette;

// Lights the half of the handling in force (which `--handling` may have set).
class HandlingChoice : public rl::Component {
public:
    rl::Ref<rl::RectTransform> lit;

    void Update() override {
        // Each half of the 300-unit control is 150 wide, so their centres lie at -75 (Classic) and
        // 75 (Pro).
        if (rl::RectTransform* rt = lit.get())
            rt->anchoredPosition = {handling::Current() == Handling::Pro ? 75.0f : -75.0f, 0};
    }
};

constexpr rl::Vec2 kMiddle{0.5f, 0.5f};

rl::Text* Caption(rl::GameObject* parent, const std::string& name, rl::Vec2 size, rl::Vec2 pos, int px,
                  const std::string& text, rl::TextAlign align = rl::TextAlign::MiddleCenter) {
    rl::Text* t = parts::Txt(parent, name, kMiddle, size, pos, px, text, align);
    t->color = kBody;
    return t;
}

}  // namespace

void AddHandlingRow(rl::Transform* panel, float y) {
    rl::GameObject* row = &panel->gameObject();
    Caption(row, "HandlingCaption", {290, 36}, {0, y}, 22, "HANDLING", rl::TextAlign::MiddleLeft);
    rl::GameObject* control = parts::Ui(row, "OnHandling", kMiddle, {300, 40}, {0, y - 42});
    auto* face = control->AddComponent<rl::Image>();
    face->picture = rl::Picture::Named(rl::ui_pictures::kPill);
    face->color = kSlate;
    // Created before the two captions so that they draw over it; it starts at -75, the Classic
    // side, until the first Update places it.
    rl::Image* lit =
        parts::Img(control, "HandlingLit", kMiddle, {146, 36}, {-75, 0}, kAmber, rl::ui_pictures::kPill);
    control->AddComponent<HandlingChoice>()->lit = lit->gameObject().GetComponent<rl::RectTransform>();
    Caption(control, "HandlingClassic", {146, 36}, {-75, 0}, 18, "CLASSIC");
    Caption(control, "HandlingPro", {146, 36}, {75, 0}, 18, "PRO");
    // The button sits on the whole control, so a press on the half already lit switches too.
    control->AddComponent<rl::Button>()->AddListener([] {
        PlaySoundEffect("ButtonClick");
        handling::Choose(handling::Current() == Handling::Pro ? Handling::Classic : Handling::Pro);
    });
}

}  // namespace redline
