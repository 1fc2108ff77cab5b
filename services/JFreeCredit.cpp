/*
 * Sends the player out to the channel or a video and pays coins when the time away was long
 * enough. Opening a link records freeCreditType and nativeOutTime; OnReturn compares them with the
 * clock, pays through the wallet, clears the pending action and switches off the buttons of
 * rewards already given. A subscribe button elsewhere goes through the facade instead and hears of
 * the reward through the static OnSubscribed event.
 */
#include "services/JFreeCredit.h"

#include "services/VideoLinks.h"
#include "services/Wallet.h"

#include "hub/JAllCalls.h"
#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/ui/button.h"

namespace rl {

// ---- JFreeCredit

void JFreeCredit::Start() {
    instance = this;
    CheckCreditStuff();
}

// The page may come back after a reward was given elsewhere: its buttons catch up when it shows.
void JFreeCredit::OnEnable() {
    // Until Start has set the instance this does nothing; Start makes the same check itself.
    if (instance.get() == this) CheckCreditStuff();
}

void JFreeCredit::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

// Only switches buttons off, so it can run at every show and return; a button without a live
// object is skipped.
void JFreeCredit::CheckCreditStuff() {
    auto off = [](const Ref<Button>& b) {
        if (Button* button = b.alive()) button->SetInteractable(false);
    };
    if (JAllCalls::IsSignInFacebookCreditGet()) off(signInF);
    if (JAllCalls::IsSignInGoogleCreditGet()) off(signInG);
    if (JAllCalls::IsSubscribeChannel()) off(subscribeYT);
}

void JFreeCredit::OnYoutubeSubscribeBy() {
    // Only a link that opened leaves the game; nothing else is judged on return.
    if (!OpenChannelPage()) return;
    freeCreditType = "YouTubeBy";
    nativeOutTime = Time::realtimeSinceStartup();
}

void JFreeCredit::WatchYouTubeVideo() {
    const auto& url =
        youTubeVideoUrl[static_cast<std::size_t>(Random::Range(0, static_cast<int>(youTubeVideoUrl.size())))];
    // A refused link leaves an earlier pending action and its start time as they were.
    if (!OpenVideoPage(url)) return;
    freeCreditType = "YouTubeVideo";
    nativeOutTime = Time::realtimeSinceStartup();
}

void JFreeCredit::SubscribeSuccessfully() {
    if (OnSubscribed.listenerCount() > 0) OnSubscribed.Invoke();
}

void JFreeCredit::OnReturn() {
    const double now = Time::realtimeSinceStartup();
    if (freeCreditType == "YouTubeBy") {
        // subscriptionCount lets this refusal happen once: a first return after 2 s is below the 3
        // s minimum and refused, a second one after 2 s goes on to the next branch.
        if (now < nativeOutTime + kMinSubscribeAway && subscriptionCount < 1) {
            ++subscriptionCount;
            JAllCalls::ToastMessage("Must subscribe to channel, Try Again");
        } else if (!JAllCalls::IsSubscribeChannel()) {  // the reward is paid once
            nativeOutTime = now;
            JAllCalls::SetIsSubscribeChannelTo("true");
            JAllCalls::ToastMessage("You just rewarded 1,000 coins for subscribing our channel");
            PayRewardCoins(kSubscribeCoins, "channel");
        }
    } else if (freeCreditType == "YouTubeVideo") {
        if (now < nativeOutTime + kMinWatchAway) {
            JAllCalls::ToastMessage("Must watch a video, Try again");
        } else {
            nativeOutTime = now;
            JAllCalls::ToastMessage("You just rewarded 50 coins for subscribing our channel");
            PayRewardCoins(kWatchCoins, "video");
        }
    }
    // Cleared after a refusal too: the player must press the button again, and a later focus
    // return without a new action judges nothing.
    freeCreditType.clear();
    CheckCreditStuff();
}

// ---- SubscribeButton

Button* SubscribeButton::Target() const {
    if (Button* b = button.alive()) return b;
    return gameObject().GetComponent<Button>();
}

void SubscribeButton::Start() {
    if (Button* b = Target(); b && JAllCalls::instance.alive() && JAllCalls::IsSubscribeChannel())
        b->SetInteractable(false);
}

void SubscribeButton::OnEnable() {
    // A button that was hidden when the channel was rewarded catches up when it shows again.
    if (Button* b = Target(); b && JAllCalls::instance.alive() && JAllCalls::IsSubscribeChannel())
        b->SetInteractable(false);
    Ref<SubscribeButton> self(this);
    // The listener holds a Ref and not a bare pointer, so an event raised after the button is gone
    // does nothing.
    listener_ = JFreeCredit::OnSubscribed.AddListener([self] {
        if (SubscribeButton* b = self.alive()) b->OnSubscribed();
    });
    Debug::Log("Subscribed Event Added");
}

void SubscribeButton::OnDisable() {
    JFreeCredit::OnSubscribed.RemoveListener(listener_);
    listener_ = 0;
    Debug::Log("Subscribed Event Removed");
}

void SubscribeButton::SubscribeNow() {
    JAllCalls::OnYoutubeSubscribeClick();
}

void SubscribeButton::OnSubscribed() {
    if (Button* b = Target()) b->SetInteractable(false);
}

}  // namespace rl
