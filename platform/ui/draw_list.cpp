/*
 * Turns the nodes WalkUi reports into a flat list of items to draw, in the order of the walk.
 * Collect gathers all nodes before emitting any, because a button can tint an image on another
 * node, even one that comes earlier. An image is tinted and faded, then cut by its fill, then by
 * its clip rectangle, while a text is kept whole or dropped. Push has the last word and leaves out
 * items that would not show.
 */
#include "platform/ui/draw_list.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/core/gameobject.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_walk.h"

namespace rl {
namespace {

// Cuts a horizontal or vertical fill out of the rectangle and the picture alike.
void CutFill(const Image& img, UiDrawItem& item) {
    const float a = img.fillAmount();
    if (img.fillMethod == FillMethod::Radial360) {
        // A full circle is not marked radial, so Clip can still cut it like a plain image. At 0
        // the width is zeroed, which makes the rectangle empty and has Push drop the item.
        item.radial = a < 1;
        item.fillAmount = a;
        item.fillOrigin = img.fillOrigin;
        item.fillClockwise = img.fillClockwise;
        if (a <= 0) item.rect.w = 0;
        return;
    }
    const bool fromFar = img.fillOrigin == FillOrigin::Right;  // Right and Top are both 1
    if (img.fillMethod == FillMethod::Horizontal) {
        if (fromFar) {
            // The shift needs the full width, so it comes before the width is scaled: x 100, width
            // 200 and a fill of 0.25 from the right give x 250, width 50, and the picture from
            // 0.75 to 1.
            item.rect.x += item.rect.w * (1 - a);
            item.uv.x = 1 - a;
        }
        item.rect.w *= a;
        item.uv.w = a;
    } else {
        if (fromFar) {
            item.rect.y += item.rect.h * (1 - a);
            item.uv.y = 1 - a;
        }
        item.rect.h *= a;
        item.uv.h = a;
    }
}

bool Inside(Rect r, Rect clip) {
    return r.x >= clip.x && r.y >= clip.y && r.x + r.w <= clip.x + clip.w && r.y + r.h <= clip.y + clip.h;
}

// Cuts the item to the clip rectangle, the picture with it; false when nothing is left. A radial
// fill cannot be cut: it is drawn only when it lies inside whole.
bool Clip(UiDrawItem& item, Rect clip) {
    Rect& r = item.rect;
    if (Inside(r, clip)) return true;
    // Turning away empty rectangles here also keeps the divisions by width and height below from
    // dividing by zero.
    if (item.radial || r.Empty()) return false;
    const float x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
    const float x1 = std::min(r.x + r.w, clip.x + clip.w), y1 = std::min(r.y + r.h, clip.y + clip.h);
    if (x1 <= x0 || y1 <= y0) return false;
    // Picture units per screen unit, taken before r is overwritten. A rectangle at x 100, 200
    // wide, showing the whole picture and clipped from x 150 on, has u = 0.005, so the picture
    // starts at 0.25 and spans 0.75.
    const float u = item.uv.w / r.w, v = item.uv.h / r.h;
    item.uv = {item.uv.x + (x0 - r.x) * u, item.uv.y + (y0 - r.y) * v, (x1 - x0) * u, (y1 - y0) * v};
    r = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

class Collector {
public:
    explicit Collector(UiDrawList& out) : out_(out) {}

    void Add(const UiNode& n) { nodes_.push_back(n); }

    void Emit() {
        // Tints are keyed by image; if two buttons share a graphic, the later one in the walk
        // decides.
        for (const UiNode& n : nodes_)
            if (auto* b = n.object->GetComponent<Button>(); b && b->enabled())
                if (Image* g = b->graphic()) tints_[g] = b->CurrentTint();
        for (const UiNode& n : nodes_) EmitNode(n);
    }

private:
    void EmitNode(const UiNode& n) {
        for (auto& c : n.object->components()) {
            if (!c->enabled() || c->IsDestroyed()) continue;
            if (auto* img = dynamic_cast<const Image*>(c.get())) EmitImage(n, *img);
            if (auto* txt = dynamic_cast<const Text*>(c.get())) EmitText(n, *txt);
        }
    }

    void EmitImage(const UiNode& n, const Image& img) {
        Color color = img.color;
        if (auto it = tints_.find(&img); it != tints_.end()) color = color * it->second;
        UiDrawItem item{.kind = img.picture ? UiDrawItem::Kind::Image : UiDrawItem::Kind::Rect,
                        .object = n.object,
                        .rect = n.frame.ScreenRect(),
                        .color = Faded(color, n),
                        .picture = img.picture};
        // The fill goes first because CutFill sets the picture's coordinates outright and would
        // undo a clip, whereas Clip works from whatever part is left.
        if (img.type == ImageType::Filled) CutFill(img, item);
        if (n.clipped && !Clip(item, n.clip)) return;
        Push(std::move(item));
    }

    void EmitText(const UiNode& n, const Text& txt) {
        if (txt.text().empty()) return;
        if (n.clipped && !Inside(n.frame.ScreenRect(), n.clip)) return;
        Push({.kind = UiDrawItem::Kind::Text,
              .object = n.object,
              .rect = n.frame.ScreenRect(),
              .color = Faded(txt.color, n),
              .text = txt.text(),
              .fontPx = static_cast<float>(txt.fontSize) * std::fabs(n.frame.scale.y),
              .alignment = txt.alignment,
              .bold = txt.bold,
              .shadow = txt.shadow});
    }

    static Color Faded(Color c, const UiNode& n) {
        c.a *= n.group.alpha;
        return c;
    }

    void Push(UiDrawItem item) {
        if (item.color.a <= 0 || item.rect.Empty()) return;
        out_.items.push_back(std::move(item));
    }

    UiDrawList& out_;
    std::vector<UiNode> nodes_;
    std::unordered_map<const Image*, Color> tints_;
};

}  // namespace

UiDrawList UiDrawList::Collect(Vec2 screenSize) {
    UiDrawList list;
    Collector collector(list);
    WalkUi(screenSize, [&](const UiNode& n) { collector.Add(n); });
    collector.Emit();
    return list;
}

}  // namespace rl
