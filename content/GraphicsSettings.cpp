/*
 * Builds the settings panel's three quality buttons and ties the same setting to the command line,
 * next to a console command for the frame overlay. A press only hands its level to
 * rl::GraphicsQuality; QualityChoice reads the current level back in each Update and recolours the
 * buttons, so a level set by another route shows up too. The table kChoices links the parts: its
 * order gives the buttons' places from left to right and the index under which each button's image
 * is kept.
 */
#include "content/GraphicsSettings.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "content/Palette.h"
#include "game/shell/SoundEffects.h"
#include "platform/console/console.h"
#include "platform/console/options.h"
#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/render/frame_meter.h"
#include "platform/render/graphics_quality.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

using rl::Color;
using namespace palette;
using rl::Quality;

struct Choice {
    Quality quality;
    const char* name;
    const char* caption;
};
// Entry i belongs to pills[i], so a fourth level needs both array sizes raised, and a wider row as
// well, since three buttons already fill its 300 units.
constexpr std::array<Choice, 3> kChoices = {{
    {Quality::Low, "QualityLow", "LOW"},
    {Quality::Medium, "QualityMedium", "MEDIUM"},
    {Quality::High, "QualityHigh", "HIGH"},
}};

// Lights the button of the level in use (which `--quality` or the renderer may have set).
class QualityChoice : public rl::Component {
public:
    std::array<rl::Ref<rl::Image>, 3> pills;

    void Update() override {
        const Quality now = rl::GraphicsQuality::Current();
        for (std::size_t i = 0; i < pills.size(); ++i)
            if (rl::Image* pill = pills[i].get()) pill->color = kChoices[i].quality == now ? kAmber : kSlate;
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
    t->color = kBody;
    t->bold = true;
    t->alignment = align;
    // The text lies over its button, so it must not catch the press meant for the pill below.
    t->raycastTarget = false;
    return t;
}

// Returns an error text, or nullopt once the value is taken; an unknown word leaves the earlier
// setting as it was.
std::optional<std::string> QualityOption(const std::vector<std::string>& values) {
    if (values.empty()) {
        // Without a value the command line names no level.
        rl::GraphicsQuality::SetCommandLine(std::nullopt);
        return std::nullopt;
    }
    auto q = rl::GraphicsQuality::Parse(values.front());
    if (!q) return "takes low, medium or high, not \"" + values.front() + "\"";
    rl::GraphicsQuality::SetCommandLine(q);
    return std::nullopt;
}

std::optional<std::string> OverlayCommand(const std::vector<std::string>& args) {
    // Tested before args[0] is read, which would be out of bounds on an empty list.
    if (args.size() != 1) return std::string("overlay takes on, off or toggle");
    if (args[0] == "on")
        rl::FrameOverlay::SetShown(true);
    else if (args[0] == "off")
        rl::FrameOverlay::SetShown(false);
    else if (args[0] == "toggle")
        rl::FrameOverlay::SetShown(!rl::FrameOverlay::shown());
    else
        return "overlay takes on, off or toggle, not \"" + args[0] + "\"";
    return std::nullopt;
}

}  // namespace

void AddGraphicsRow(rl::Transform* panel, float y) {
    Label(Node("QualityCaption", panel, {290, 36}, {0, y}), "GRAPHICS", 22, rl::TextAlign::MiddleLeft);
    // The caption spans y-18 to y+18 and the row, 42 lower and 44 high, y-64 to y-20, which leaves
    // 2 units between them.
    rl::GameObject* row = Node("QualityChoice", panel, {300, 44}, {0, y - 42});
    auto* choice = row->AddComponent<QualityChoice>();
    for (std::size_t i = 0; i < kChoices.size(); ++i) {
        const Choice& c = kChoices[i];
        // The centres fall at -100, 0 and 100; with a width of 94 that leaves 6 units between
        // neighbours.
        rl::GameObject* g =
            Node(c.name, &row->transform(), {94, 40}, {-100.0f + 100.0f * static_cast<float>(i), 0});
        auto* pill = g->AddComponent<rl::Image>();
        pill->picture = rl::Picture::Named(rl::ui_pictures::kPill);
        pill->color = kSlate;
        choice->pills[i] = pill;
        auto* button = g->AddComponent<rl::Button>();
        const Quality q = c.quality;
        button->AddListener([q] {
            PlaySoundEffect("ButtonClick");
            rl::GraphicsQuality::Choose(q);
        });
        rl::GameObject* text = rl::GameObject::Create(std::string(c.name) + "Label", &g->transform());
        Label(text, c.caption, 18, rl::TextAlign::MiddleCenter);
    }
}

void RegisterGraphicsSettings() {
    rl::AppOptions::Add("--quality", "low|medium|high",
                        "Graphics quality for this run (default: the settings page's choice, else low on a "
                        "software renderer and high otherwise)",
                        false, QualityOption);
    rl::Console::Register("overlay", "overlay on|off|toggle", OverlayCommand);
}

}  // namespace redline
