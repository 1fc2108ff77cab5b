#include "platform/app/layout_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/app/controls.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/ui_hit.h"
#include "platform/ui/ui_walk.h"

namespace rl {
namespace {

// Overlaps and overruns up to this many pixels are rounding, not layout.
constexpr float kSlack = 1.5f;
// A graphic this faint shows nothing over a control (a control's own invisible face, say).
constexpr float kFaint = 0.05f;
// Presses tried on a grid of this many points a side within each control.
constexpr int kGrid = 5;

bool Overlap(Rect a, Rect b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > kSlack && h > kSlack;
}

bool Inside(Rect r, Rect in) {
    return r.x >= in.x - kSlack && r.y >= in.y - kSlack && r.x + r.w <= in.x + in.w + kSlack &&
           r.y + r.h <= in.y + in.h + kSlack;
}

bool FillsScreen(Rect r, Vec2 screen) {
    return r.x <= kSlack && r.y <= kSlack && r.x + r.w >= screen.x - kSlack && r.y + r.h >= screen.y - kSlack;
}

bool IsPartOf(const GameObject* g, const GameObject& control) {
    for (const Transform* t = g ? &g->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &control) return true;
    return false;
}

std::string Quoted(const std::string& s) {
    return "'" + s + "'";
}

// What the draw list shows, with each text where its pixels land.
struct Shown {
    const UiDrawItem* item;
    int order;  // place in the walk, back to front
    Rect box;   // the item's rectangle; a text's laid-out texture
    std::string text;
};

}  // namespace

LayoutReport CheckLayout(const Engine& engine, Vec2 screen, gfx::TextCache& text,
                         const std::vector<std::pair<std::string, Rect>>& covers) {
    LayoutReport report;
    if (screen.x <= 0 || screen.y <= 0) return report;
    std::unordered_map<const GameObject*, int> order;
    int n = 0;
    WalkUi(screen, [&](const UiNode& node) { order.emplace(node.object, n++); });
    const UiDrawList list = UiDrawList::Collect(screen);
    std::vector<Shown> shown;
    shown.reserve(list.items.size());
    for (const UiDrawItem& it : list.items) {
        auto o = order.find(it.object);
        Shown s{&it, o == order.end() ? -1 : o->second, it.rect, {}};
        if (it.kind == UiDrawItem::Kind::Text) {
            s.text = it.text;
            auto laid =
                gfx::LayOutText(it.text, it.rect, it.fontPx, static_cast<int>(it.alignment), it.bold,
                                [&](const gfx::TextStyle& style) { return text.Measure(it.text, style); });
            if (!laid) continue;
            s.box = laid->box;
        }
        shown.push_back(std::move(s));
    }

    std::unordered_set<const UiDrawItem*> said;  // captions that run out of their control
    for (const auto& obj : engine.objects()) {
        const GameObject& control = *obj;
        if (control.IsDestroyed() || WhyNotPressable(control)) continue;
        auto at = order.find(&control);
        if (at == order.end() || !Canvas::RootOf(control)) continue;  // not on a canvas that draws
        const Rect r = RectTransform::FrameOf(control, screen).ScreenRect();
        if (r.Empty() || FillsScreen(r, screen)) continue;

        // Presses on a grid within it, on the screen.
        int tried = 0, reached = 0;
        std::string elsewhere;
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const float fx = (static_cast<float>(i) + 0.5f) / kGrid,
                            fy = (static_cast<float>(j) + 0.5f) / kGrid;
                const Vec2 p{r.x + r.w * fx, r.y + r.h * fy};
                if (p.x < 0 || p.y < 0 || p.x >= screen.x || p.y >= screen.y) continue;
                ++tried;
                const GameObject* hit = UiHit::Pick(p, screen);
                // A control's own content (the items of a scrolling list) takes its presses as
                // part of it.
                if (hit == &control || IsPartOf(hit, control))
                    ++reached;
                else if (elsewhere.empty())
                    elsewhere = hit ? Quoted(hit->name) : std::string("no control");
            }
        if (reached == 0) continue;  // wholly under something: out of the player's reach
        report.checked += 1;
        const std::string name = control.name + ": ";
        if (!Inside(r, {0, 0, screen.x, screen.y})) report.problems.push_back(name + "not all on the screen");
        if (reached < tried) report.problems.push_back(name + "presses on part of it reach " + elsewhere);

        std::vector<std::string> over;
        auto cover = [&](const std::string& what) {
            if (std::find(over.begin(), over.end(), what) == over.end()) over.push_back(what);
        };
        for (const Shown& s : shown) {
            if (s.order <= at->second || IsPartOf(s.item->object, control)) continue;
            if (s.item->color.a < kFaint || FillsScreen(s.box, screen)) continue;
            if (Overlap(s.box, r)) cover(Quoted(s.item->object->name));
        }
        for (const auto& [what, rect] : covers)
            if (Overlap(rect, r)) cover(what);
        for (const std::string& what : over) report.problems.push_back(name + "covered by " + what);
        // A text under it is cut off by it, or by the plate it stands on (a badge over a panel's
        // title, say), unless a page's shade over the whole screen lies between them: the control
        // is on a page over the screen the text belongs to.
        auto paged = [&](const Shown& under) {
            for (const Shown& s : shown)
                if (s.order > under.order && s.order < at->second && s.item->kind != UiDrawItem::Kind::Text &&
                    FillsScreen(s.box, screen))
                    return true;
            return false;
        };
        for (const Shown& s : shown)
            if (s.order < at->second && s.item->kind == UiDrawItem::Kind::Text && s.item->color.a >= kFaint &&
                !IsPartOf(&control, *s.item->object) && Overlap(s.box, r) && !paged(s))
                report.problems.push_back(name + "lies over the text \"" + s.text + "\"");

        for (const Shown& s : shown)
            if (s.item->kind == UiDrawItem::Kind::Text && IsPartOf(s.item->object, control) &&
                !Inside(s.box, r)) {
                report.problems.push_back(name + "its text \"" + s.text + "\" runs out of it");
                said.insert(s.item);
            }
    }
    // A text laid out taller than its box (wrapped onto lines its box has no room for) runs into
    // what is under it, whether or not it is a control's.
    for (const Shown& s : shown) {
        if (s.item->kind != UiDrawItem::Kind::Text || s.item->color.a < kFaint || said.count(s.item))
            continue;
        const Rect own = s.item->rect;
        if (s.box.h > own.h + std::max(kSlack, s.item->fontPx * 0.5f))
            report.problems.push_back(s.item->object->name + ": its text \"" + s.text +
                                      "\" takes more lines than its box holds");
    }
    return report;
}

}  // namespace rl
