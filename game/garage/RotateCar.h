#pragma once
// Turns the displayed car of the garage about the vertical through its own position, by the
// horizontal pointer movement of each frame of a drag over it: a drag to the right turns it
// counter-clockwise as seen from above. A drag that starts on the car object (a script's drag)
// comes as the control's drag; in the window the car stands behind the page's controls, so a drag
// that starts on no control turns the car shown.
#include "platform/core/component.h"
#include "platform/core/input.h"

namespace redline {

class RotateCar : public rl::Component, public rl::PointerTarget {
public:
    float speed = 20;  // degrees per unit of horizontal pointer movement

    void Start() override;
    void Update() override;
    void OnDisable() override { dragging_ = false; }
    void OnDrag(float dx, float dy) override;

    // Turns by minus `dx` x speed degrees (positive: clockwise from above) and traces `turn`.
    void Turn(float dx);
    // The heading in degrees, 0 to 360, clockwise from above.
    double yaw() const { return yaw_; }

private:
    double yaw_ = 0;
    bool dragging_ = false;  // a drag on no control is under way
};

}  // namespace redline
