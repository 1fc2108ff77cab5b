#pragma once
// The game's one contact with the analytics, push-messaging and remote-values service and with the
// crash reporter. At its start it has the service check its dependencies, switches messaging on a
// second later and brings the crash reporter up; afterwards it offers the game's analytics events.
#include <map>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace rl {

class Text;

namespace sdk::analytics {
struct Message;
}

class JFirebaseManager : public Component {
public:
    // Set at the end of the start-up, not earlier.
    static inline Ref<JFirebaseManager> instance;

    int errorCount = 0;
    int claimRewardCount = 0;
    Ref<Text> tokenText;   // left as it is
    Ref<Text> messgeText;  // shows the sender of the last push message
    // The default remote values, kept locally; no value is fetched.
    std::map<std::string, int> remoteDefaults;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void AnalyticEvent1();
    void AnalyticEventScore(int score);
    void AnalyticEventProgress(float progressVal);
    void AnalyticEventError(const std::string& error);
    void AnalyticEventLevelUp(int levelUp);
    void AnalyticEventClaimReward(const std::string& reward);

    void EnableMessaging();
    void SetRemoteDefaults();
    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const sdk::analytics::Message& e);

private:
    int tokenHandler_ = 0;
    int messageHandler_ = 0;
};

}  // namespace rl
