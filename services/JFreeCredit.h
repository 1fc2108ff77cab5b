#pragma once
// The free-credit page: coins for the sign-in, the channel subscription and for watching one of the
// maker's videos. Its video and subscribe buttons keep their own pending action, judged when the
// game regains focus, apart from the facade's, whether the page still shows then or not. Buttons
// of rewards already given are switched off.
#include <array>
#include <string>

#include "platform/core/component.h"
#include "platform/ui/ui_event.h"

namespace rl {

class Button;

class JFreeCredit : public Component {
public:
    static inline Ref<JFreeCredit> instance;
    // Raised when a subscription has been rewarded; the subscribe buttons listen to it.
    static inline UiEvent<> OnSubscribed;

    static constexpr int kSubscribeCoins = 1000;
    static constexpr int kWatchCoins = 50;
    static constexpr double kMinSubscribeAway = 3;  // seconds away for a subscription to count
    static constexpr double kMinWatchAway = 20;     // for a video

    std::string freeCreditType;  // "YouTubeBy", "YouTubeVideo" or ""
    double nativeOutTime = 0;    // frame clock (unscaled)
    int subscriptionCount = 0;

    Ref<Button> signInG, signInF, subscribeYT, watchBtn;
    std::array<std::string, 6> youTubeVideoUrl;

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    // The game is back in the foreground: the page's pending action is judged. The facade's
    // focus-return handler runs it, so an action started here is settled at the first return
    // even when the page has been hidden since.
    void OnReturn();

    void CheckCreditStuff();
    void OnYoutubeSubscribeBy();
    void WatchYouTubeVideo();
    void SubscribeSuccessfully();
};

// On a subscribe button elsewhere in the game: it starts the facade's subscription and is switched
// off once the channel counts as subscribed.
class SubscribeButton : public Component {
public:
    Ref<Button> button;  // empty: the button on this object

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void SubscribeNow();
    void OnSubscribed();

private:
    Button* Target() const;
    int listener_ = 0;
};

}  // namespace rl
