#pragma once
// The shift report's chart: the car's speed over the race as a line, each shift a dot in its cue's
// colour, drawn by the UI renderer out of thin turned bars on the chart's rectangle (its
// RectTransform's size). Plot rebuilds the drawing; the axes and the labels (the top speed on the
// left, the last second at the right) come with it.
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/color.h"

namespace redline {

class SpeedChart : public rl::Component {
public:
    struct Mark {
        float time = 0;   // s
        float speed = 0;  // km/h on the dial
        rl::Color color;
    };
    rl::Color line{0.35f, 0.85f, 1.0f, 1};
    rl::Color axis{0.75f, 0.8f, 0.9f, 0.6f};

    // `samples`: (seconds, km/h) by rising time.
    void Plot(const std::vector<std::pair<float, float>>& samples, const std::vector<Mark>& marks);
    int segments() const { return segments_; }

private:
    void Clear();
    int segments_ = 0;
};

}  // namespace redline
