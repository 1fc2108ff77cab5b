#pragma once
// A level track's start and finish points; the race controller measures the run between them.
#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/object.h"

namespace redline {

class LevelManiger : public rl::Component {
public:
    rl::Ref<rl::GameObject> startpoint;
    rl::Ref<rl::GameObject> finishpoint;
};

}  // namespace redline
