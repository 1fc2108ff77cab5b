#pragma once
// The rev counter beside the speedometer: its needle shows the engine speed (Pro; in Classic the
// share of the engaged gear's top speed the dial shows, limiter bounce and all) over a scale from
// standstill to the rev limit, with the engaged gear's green window and its perfect middle laid on
// the scale; and the gear gate's next slot lights green while the engine is in that window.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rl {
class GameObject;
class Image;
}  // namespace rl

namespace redline {

class RevCounter : public rl::Component {
public:
    rl::Ref<rl::GameObject> needle;  // turned about the screen axis: 0 at rest, -180 at the limit
    rl::Ref<rl::Image> window;       // radial fills over the scale's half circle
    rl::Ref<rl::Image> perfect;
    rl::Ref<rl::GameObject> shiftlight;  // moved onto the next gear's slot

    void LateUpdate() override;

private:
    int litFor_ = -1;  // the gear whose next slot the light sits on
};

}  // namespace redline
