#pragma once
// Graphics quality: three levels of what the 3D view costs per pixel (multisampling, the shadow
// map's size and filtering, the grading pass, how far the render scale may drop). The level in
// use is the player's choice from the settings page (kept in the profile under "GraphicsQuality"),
// else the command line's `--quality`, else what the window picked for its renderer (a software
// renderer gets low). Headless there is no renderer and the level is only a setting. The state
// belongs to the run's context.
#include <optional>
#include <string_view>

namespace rl {

enum class Quality { Low, Medium, High };

struct QualityLevel {
    int samples;     // multisampling of the 3D view (0: none)
    int shadowSize;  // texels along each side of the sun's shadow map
    int shadowTaps;  // filtered shadow-map lookups per shaded pixel: 1, 4 or 9
    bool postPass;   // a full-screen grading pass with a vignette; without it the scene is graded as shaded
    float minScale;  // the lowest render scale the window steps down to when frames miss the budget
};

class GraphicsQuality {
public:
    static constexpr std::string_view kStoreKey = "GraphicsQuality";

    static std::string_view Name(Quality q);  // "low", "medium", "high"
    static std::optional<Quality> Parse(std::string_view name);
    static const QualityLevel& Level(Quality q);

    // The level in use now.
    static Quality Current();
    // The player's choice: stored in the profile and in use from now on.
    static void Choose(Quality q);
    // `--quality` (nullopt: not given). The player's choice in the profile overrides it from the
    // moment the player makes one in this run; a stored choice from earlier runs does not.
    static void SetCommandLine(std::optional<Quality> q);
    // The window's pick for its renderer.
    static void SetRendererPick(Quality q);
    // Software renderers (llvmpipe, softpipe, SwiftShader and the like) by their GL_RENDERER text.
    static bool IsSoftwareRenderer(std::string_view rendererName);

    // The share of the window's width and height the 3D view is drawn at (0 < scale <= 1); the
    // window's adaptive step sets it, the HUD is always drawn at the full size.
    static float RenderScale();
    static void SetRenderScale(float scale);
};

}  // namespace rl
