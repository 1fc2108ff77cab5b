#pragma once
// Turns the event texts of the "Applovin" rewarded-video plugin into rewards: one per shown video.
// A video starts with its "DISPLAYEDREWARDED" event and ends with its "HIDDENREWARDED"; the first
// accepted event of a video grants its reward, and every later one of the same video (a repeated
// display, the approvals, an approval arriving after the video was hidden) grants nothing.
#include <string>

#include "platform/core/component.h"

namespace rl {

class JRewardVideoHandler : public Component {
public:
    static inline Ref<JRewardVideoHandler> instance;
    bool isLoaded = false;
    bool isVideoShowing = false;   // between a video's display and its hiding
    bool isVideoRewarded = false;  // the current (or last) video has granted its reward

    void Awake() override;
    void OnDestroy() override;
    // Returns whether the event granted a reward (the reward was handed on).
    bool onAppLovinEventReceived(const std::string& ev);
};

}  // namespace rl
