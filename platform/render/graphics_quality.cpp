/*
 * Ranks several sources of a quality level and keeps the render scale beside them. The setters
 * fill separate slots of a State held by the current context, so their order does not matter;
 * Current ranks the slots anew at each call. Choose also writes the level's name to the profile,
 * where Stored reads it back through Parse.
 */
#include "platform/render/graphics_quality.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "platform/core/context.h"
#include "platform/store/store.h"

namespace rl {
namespace {

struct State {
    std::optional<Quality> commandLine;
    std::optional<Quality> chosen;  // chosen in this run
    Quality pick = Quality::High;   // no renderer asked: the full picture
    float scale = 1;
};

State& S() {
    return Context::Current().Service<State>();
}

// Indexed by Quality's values, as kLevels is, so both must keep the enum's order.
constexpr std::array<std::string_view, 3> kNames = {"low", "medium", "high"};

// Low keeps the shadows (one filtered lookup, which a texture unit's own 2x2 comparison makes soft)
// and draws the grading as it shades, so a software renderer pays for each pixel once.
constexpr std::array<QualityLevel, 3> kLevels = {{
    {.samples = 0, .shadowSize = 1024, .shadowTaps = 1, .postPass = false, .minScale = 0.5f},
    {.samples = 0, .shadowSize = 1024, .shadowTaps = 4, .postPass = true, .minScale = 0.6f},
    {.samples = 4, .shadowSize = 2048, .shadowTaps = 9, .postPass = true, .minScale = 0.7f},
}};

// Text that matches no name gives nullopt, and Current then falls back to the renderer's pick.
std::optional<Quality> Stored() {
    if (!Store::Current()) return std::nullopt;
    return GraphicsQuality::Parse(PlayerPrefs::GetString(GraphicsQuality::kStoreKey));
}

}  // namespace

std::string_view GraphicsQuality::Name(Quality q) {
    return kNames[static_cast<std::size_t>(q)];
}

std::optional<Quality> GraphicsQuality::Parse(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Quality>(i);
    return std::nullopt;
}

const QualityLevel& GraphicsQuality::Level(Quality q) {
    return kLevels[static_cast<std::size_t>(q)];
}

// With high stored and low on the command line this gives Low; after Choose(Medium) it gives
// Medium.
Quality GraphicsQuality::Current() {
    State& s = S();
    if (s.chosen) return *s.chosen;
    if (s.commandLine) return *s.commandLine;
    if (auto stored = Stored()) return *stored;
    return s.pick;
}

void GraphicsQuality::Choose(Quality q) {
    S().chosen = q;
    if (Store::Current()) PlayerPrefs::SetString(kStoreKey, Name(q));
}

void GraphicsQuality::SetCommandLine(std::optional<Quality> q) {
    S().commandLine = q;
}

void GraphicsQuality::SetRendererPick(Quality q) {
    S().pick = q;
}

bool GraphicsQuality::IsSoftwareRenderer(std::string_view rendererName) {
    std::string lower(rendererName);
    // The unsigned char parameter keeps tolower defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "software", "swiftshader", "lavapipe"})
        if (lower.find(soft) != std::string::npos) return true;
    return false;
}

float GraphicsQuality::RenderScale() {
    return S().scale;
}

// Outer bounds only: the level's minScale, 0.5 or more, is not applied here.
void GraphicsQuality::SetRenderScale(float scale) {
    S().scale = std::clamp(scale, 0.25f, 1.0f);
}

}  // namespace rl
