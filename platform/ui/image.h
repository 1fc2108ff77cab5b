#pragma once
// A coloured rectangle, or a picture tinted by the colour. A filled image shows only a
// part of itself (progress bars, round timers). A raycast target takes presses over its
// rectangle: on a control (or a child of one) they go to the control, elsewhere they stop
// there and reach no control.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/color.h"
#include "platform/ui/picture.h"

namespace rl {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// Where a fill starts: Horizontal uses Left/Right, Vertical Bottom/Top, Radial360 the
// four Radial* edges (the sweep starts at that edge's middle).
namespace FillOrigin {
constexpr int Left = 0, Right = 1;
constexpr int Bottom = 0, Top = 1;
constexpr int RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3;
}  // namespace FillOrigin

class Image : public Component {
public:
    Color color = Color::white();
    std::shared_ptr<const Picture> picture;  // none: a plain rectangle of the colour
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = FillOrigin::Left;
    bool fillClockwise = true;  // Radial360
    bool raycastTarget = true;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1 (a non-number reads as 0).
    void SetFillAmount(float amount);

    // A picture with pixels that will be drawn soon (set on a page not shown yet): a window
    // uploads it ahead, a little each frame, so that the page's first frame does not wait for it.
    static void Prepare(std::shared_ptr<const Picture> picture);
    // The pictures asked for since the last call (the renderer's side); headless nobody asks, and
    // only the last few are kept.
    static std::vector<std::weak_ptr<const Picture>> TakePrepared();

private:
    float fillAmount_ = 1;
};

}  // namespace rl
