#pragma once
// The booster zone's glowing slab on the road past the finish: drawn only while the player's boost
// meter holds something to fire, so an empty meter promises no boost. A lane copy of the track
// (an AI car's, which never boosts) keeps its slab dark. Traced as `boostslab` {on} when the
// player's slab comes on or goes.
#include "platform/core/component.h"

namespace redline {

class BoostSlab : public rl::Component {
public:
    void Start() override;
    void LateUpdate() override;

private:
    bool OnPlayersTrack() const;
    void Show(bool on);
    bool shown_ = false;
};

}  // namespace redline
