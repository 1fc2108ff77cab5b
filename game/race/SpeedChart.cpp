/*
 * Draws speed over time by creating child objects under the chart's own transform. Plot removes
 * the previous children, lays the axes, scales the samples to the rectangle and then adds line
 * bars, shift dots and labels. One scaling function places both samples and marks, so the dots and
 * the line share the same axes. Clear deletes every child, so nothing else should be parented to
 * this object.
 */
#include "game/race/SpeedChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/gameobject.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace redline {

namespace {

constexpr float kLine = 3;  // the line's thickness, canvas units
constexpr float kDot = 13;

rl::Image* Bar(rl::Transform& parent, const char* name, rl::Vec2 from, rl::Vec2 to, float thickness,
               rl::Color color) {
    rl::GameObject* g = rl::GameObject::Create(name, &parent);
    auto* rt = g->AddComponent<rl::RectTransform>();
    const rl::Vec2 d{to.x - from.x, to.y - from.y};
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Half a thickness of extra length lets neighbouring bars overlap where the line bends; a 3
    // unit line runs 1.5 units past its end point.
    rt->Place({0, 0}, {length + thickness * 0.5f, thickness}, from);
    // The pivot is the middle of the left end, so the rotation below swings the bar around `from`.
    rt->pivot = {0, 0.5f};
    // Radians to degrees: a step of {10, 10} turns the bar by 45.
    g->transform().localRotation = rl::Quat::Euler(0, 0, std::atan2(d.y, d.x) * 57.29578f);
    auto* image = g->AddComponent<rl::Image>();
    image->color = color;
    image->raycastTarget = false;
    return image;
}

void Label(rl::Transform& parent, const char* name, const std::string& text, rl::Vec2 at,
           rl::TextAlign align) {
    rl::GameObject* g = rl::GameObject::Create(name, &parent);
    g->AddComponent<rl::RectTransform>()->Place({0, 0}, {120, 24}, at);
    auto* t = g->AddComponent<rl::Text>();
    t->SetText(text);
    t->fontSize = 16;
    t->color = {0.75f, 0.8f, 0.9f, 1};
    t->alignment = align;
    t->raycastTarget = false;
}

}  // namespace

void SpeedChart::Clear() {
    // Runs from the last child to the first, so a removal can't shift the indexes still to be
    // visited.
    for (int i = transform().childCount() - 1; i >= 0; --i) Destroy(&transform().GetChild(i)->gameObject());
    segments_ = 0;
}

void SpeedChart::Plot(const std::vector<std::pair<float, float>>& samples, const std::vector<Mark>& marks) {
    Clear();
    auto* rt = gameObject().GetComponent<rl::RectTransform>();
    const rl::Vec2 size = rt ? rt->sizeDelta : rl::Vec2{400, 150};
    rl::Transform& t = transform();
    Bar(t, "ChartAxisX", {0, 0}, {size.x, 0}, 2, axis);
    Bar(t, "ChartAxisY", {0, 0}, {0, size.y}, 2, axis);
    // A line needs two points, and the code below reads the last sample, which an empty list
    // lacks. The axes stay on show.
    if (samples.size() < 2) return;
    // The lower limits keep both divisors in `at` above zero.
    float top = 1, end = std::max(0.1f, samples.back().first);
    for (const auto& [s, v] : samples) top = std::max(top, v);
    // Rounds up to the next 50: a peak of 187 makes the scale end at 200.
    top = std::ceil(top / 50) * 50;
    // On a 400 x 150 chart ending at 20 s and 200 km/h, the sample (10, 100) lands at (200, 75).
    // Values outside the scale are held at the edge, such as a mark later than the last sample.
    auto at = [&](float s, float v) {
        return rl::Vec2{std::clamp(s / end, 0.0f, 1.0f) * size.x, std::clamp(v / top, 0.0f, 1.0f) * size.y};
    };
    for (std::size_t i = 1; i < samples.size(); ++i) {
        Bar(t, "ChartLine", at(samples[i - 1].first, samples[i - 1].second),
            at(samples[i].first, samples[i].second), kLine, line);
        ++segments_;
    }
    for (const Mark& m : marks) {
        const rl::Vec2 p = at(m.time, m.speed);
        rl::GameObject* g = rl::GameObject::Create("ChartShift", &t);
        g->AddComponent<rl::RectTransform>()->Place({0, 0}, {kDot, kDot}, p);
        auto* dot = g->AddComponent<rl::Image>();
        dot->color = m.color;
        dot->picture = rl::Picture::Named(rl::ui_pictures::kCircle);
        dot->raycastTarget = false;
    }
    char buf[32];
    // Shows the rounded end of the scale, not the car's peak speed.
    std::snprintf(buf, sizeof buf, "%.0f km/h", top);
    Label(t, "ChartTop", buf, {-64, size.y - 4}, rl::TextAlign::MiddleRight);
    std::snprintf(buf, sizeof buf, "%.1f s", end);
    Label(t, "ChartEnd", buf, {size.x - 60, -16}, rl::TextAlign::MiddleRight);
    Label(t, "ChartStart", "0 s", {60, -16}, rl::TextAlign::MiddleLeft);
}

}  // namespace redline
