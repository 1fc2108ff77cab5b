#pragma once
// The sandbox "Facebook" ad SDK: an interstitial ad and a rewarded video ad, each made from a
// placement id and registered with the object that receives its callbacks. See sandbox.h.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/object.h"

namespace rl {
class GameObject;
}

namespace rl::sdk::facebook {

class AudienceNetwork {
public:
    static void Initialize();
    static bool IsInitialized();
    // The SDK's own version.
    static const char* Version() { return "sandbox-facebook 1.0"; }
};

class InterstitialAd {
public:
    explicit InterstitialAd(std::string placementId);
    ~InterstitialAd();

    void Register(GameObject* receiver);
    std::function<void()> interstitialAdDidLoad;
    std::function<void(const std::string& error)> interstitialAdDidFailWithError;
    std::function<void()> interstitialAdWillLogImpression;
    std::function<void()> interstitialAdDidClick;
    std::function<void()> interstitialAdDidClose;
    std::function<void()> interstitialAdActivityDestroyed;

    void LoadAd();
    bool IsValid() const;
    bool Show();  // true when shown
    void Dispose();
    const std::string& placementId() const { return placementId_; }

private:
    struct Impl;
    std::string placementId_;
    std::unique_ptr<Impl> impl_;
};

class RewardedVideoAd {
public:
    explicit RewardedVideoAd(std::string placementId);
    ~RewardedVideoAd();

    void Register(GameObject* receiver);
    std::function<void()> rewardedVideoAdDidLoad;
    std::function<void(const std::string& error)> rewardedVideoAdDidFailWithError;
    std::function<void()> rewardedVideoAdWillLogImpression;
    std::function<void()> rewardedVideoAdDidClick;
    std::function<void()> rewardedVideoAdComplete;
    std::function<void()> rewardedVideoAdDidSucceed;  // server-side validation; the sandbox has none
    std::function<void()> rewardedVideoAdDidFail;
    std::function<void()> rewardedVideoAdDidClose;
    std::function<void()> rewardedVideoAdActivityDestroyed;

    void LoadAd();
    bool IsValid() const;
    bool Show();
    void Dispose();
    const std::string& placementId() const { return placementId_; }

private:
    struct Impl;
    std::string placementId_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rl::sdk::facebook
