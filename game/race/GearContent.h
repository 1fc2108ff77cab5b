#pragma once
// One gear's places on the gear gate (a plain record, set up with the scene).
#include "platform/core/gameobject.h"
#include "platform/core/object.h"

namespace redline {

struct GearContent {
    rl::Ref<rl::GameObject> gearPoint;   // end of the gear's slot: where the knob rests in this gear
    rl::Ref<rl::GameObject> startPoint;  // entry of the slot on the gate's neutral channel
    rl::Ref<rl::GameObject> healpPoint;  // where the help hand points to suggest this gear
};

}  // namespace redline
