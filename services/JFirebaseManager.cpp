/*
 * Connects the game to the analytics service: checks the device's dependencies, subscribes to push
 * messages and logs named events. Awake registers the methods that Start schedules by name, and
 * Start also publishes the instance. The subscriptions made in EnableMessaging are kept as handler
 * numbers, which OnDestroy uses to remove them.
 */
#include "services/JFirebaseManager.h"

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/sdk/services/analytics.h"
#include "platform/ui/text.h"

namespace rl {
namespace {

namespace a = sdk::analytics;

// Both checks in Start report here, so one lasting problem can be logged twice.
void LogUnavailable(a::DependencyStatus status) {
    Debug::LogError("Could not resolve all analytics dependencies: " + std::string(a::NameOf(status)));
}

}  // namespace

void JFirebaseManager::Awake() {
    // The names must match the strings Start passes to Invoke.
    Method("EnableMessaging", &JFirebaseManager::EnableMessaging);
    Method("SetRemoteDefaults", &JFirebaseManager::SetRemoteDefaults);
}

void JFirebaseManager::Start() {
    DontDestroyOnLoad(&gameObject());
    a::App::CheckAndFixDependenciesAsync([](a::DependencyStatus status) {
        if (status != a::DependencyStatus::Available) LogUnavailable(status);
    });
    Invoke("EnableMessaging", 1);
    Invoke("SetRemoteDefaults", 1);
    // The crash reporter comes up with the service's default app, once the device has what it needs.
    a::App::CheckAndFixDependenciesAsync([](a::DependencyStatus status) {
        if (status == a::DependencyStatus::Available)
            (void)a::App::DefaultInstance();
        else
            LogUnavailable(status);
    });
    // Set at the end of Start, not in Awake, so this component cannot be reached through instance
    // before then.
    instance = this;
}

void JFirebaseManager::OnDestroy() {
    if (tokenHandler_) a::Messaging::Remove(tokenHandler_);
    if (messageHandler_) a::Messaging::Remove(messageHandler_);
    // Zero means not subscribed, the state EnableMessaging tests for.
    tokenHandler_ = messageHandler_ = 0;
    if (instance.get() == this) instance.reset();
}

void JFirebaseManager::EnableMessaging() {
    // A second subscription would overwrite the first handler numbers, and OnDestroy could no
    // longer remove those handlers.
    if (tokenHandler_) return;
    Ref<JFirebaseManager> self(this);
    tokenHandler_ = a::Messaging::TokenReceived([self](const std::string& token) {
        if (JFirebaseManager* m = self.alive()) m->OnTokenReceived(token);
    });
    messageHandler_ = a::Messaging::MessageReceived([self](const a::Message& e) {
        if (JFirebaseManager* m = self.alive()) m->OnMessageReceived(e);
    });
}

void JFirebaseManager::SetRemoteDefaults() {
    remoteDefaults["propertyname_int"] = 3;
}

void JFirebaseManager::OnTokenReceived(const std::string&) {}

void JFirebaseManager::OnMessageReceived(const a::Message& e) {
    Debug::Log("Received a new message from: " + LogValue(e.from));
    if (Text* t = messgeText.alive()) t->SetText("Message Text " + e.from);
}

void JFirebaseManager::AnalyticEvent1() {
    a::Analytics::LogEvent(a::Analytics::kEventLogin);
}

void JFirebaseManager::AnalyticEventScore(int score) {
    a::Analytics::LogEvent(a::Analytics::kEventPostScore, a::Analytics::kParameterScore, std::int64_t{score});
}

void JFirebaseManager::AnalyticEventProgress(float progressVal) {
    a::Analytics::LogEvent("progress", "percent", static_cast<double>(progressVal));
}

// The counters count the events logged: a name the service refuses is dropped with its log line
// and leaves the count as it was.
void JFirebaseManager::AnalyticEventError(const std::string& error) {
    // The event carries the number it would get: with two logged so far it sends 3, and if that is
    // refused the next attempt sends 3 again.
    if (a::Analytics::LogEvent(error, "percent", std::int64_t{errorCount + 1})) ++errorCount;
}

void JFirebaseManager::AnalyticEventLevelUp(int levelUp) {
    a::Analytics::LogEvent(a::Analytics::kEventLevelUp, a::Analytics::kParameterLevel, std::int64_t{levelUp});
}

void JFirebaseManager::AnalyticEventClaimReward(const std::string& reward) {
    // The reward text itself is the event name; its count runs apart from the error count.
    if (a::Analytics::LogEvent(reward, "percent", std::int64_t{claimRewardCount + 1})) ++claimRewardCount;
}

}  // namespace rl
