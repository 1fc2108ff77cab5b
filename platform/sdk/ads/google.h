#pragma once
// The sandbox "Google" ad SDK: interstitials per ad unit, one shared rewarded-video object and a
// banner view. See sandbox.h for how loads and shows behave.
#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/ads/ad_unit.h"

namespace rl::sdk::google {

struct AdRequest {
    bool tagForChildDirectedTreatment = false;
};

class MobileAds {
public:
    static void Initialize(const std::string& appId);
    static const std::string& InitializedAppId();  // empty before the first Initialize
    // The last request that any load of this SDK carried.
    static const AdRequest& LastRequest();
    static bool IsInitialized();
    // The SDK's own version.
    static const char* Version() { return "sandbox-google 1.0"; }
};

class InterstitialAd {
public:
    // `traceKind` is how the trace names this unit: "interstitial", or "skip" for a video unit.
    explicit InterstitialAd(std::string unitId, std::string traceKind = "interstitial");

    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void()> onLeavingApplication;

    void LoadAd(const AdRequest& request);
    bool IsLoaded() const;
    // Whether the ad is shown: false when none is loaded or another full-screen ad has the screen.
    bool Show();
    // Releases the ad; its events stop.
    void Destroy();
    const std::string& unitId() const { return unitId_; }

private:
    std::string unitId_;
    std::unique_ptr<AdUnit> unit_;
};

// The SDK's single rewarded-video object, shared by the whole game.
class RewardBasedVideoAd {
public:
    static RewardBasedVideoAd& Instance();

    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onStarted;
    std::function<void()> onRewarded;
    std::function<void()> onClosed;
    std::function<void()> onLeavingApplication;

    void LoadAd(const AdRequest& request, const std::string& unitId);
    bool IsLoaded() const;
    // Whether the video is shown: false when none is loaded or another full-screen ad has the screen.
    bool Show();

    RewardBasedVideoAd();

private:
    std::unique_ptr<AdUnit> unit_;
};

struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize Banner() { return {}; }
};
enum class AdPosition { Top, Bottom };

// A banner view: shows itself when its ad arrives, until hidden.
class BannerView {
public:
    BannerView(std::string unitId, AdSize size, AdPosition position);
    ~BannerView();

    std::function<void()> onLoaded;
    std::function<void(const std::string& message)> onFailedToLoad;
    std::function<void()> onOpening;
    std::function<void()> onClosed;
    std::function<void()> onLeavingApplication;

    void LoadAd(const AdRequest& request);
    void Show();
    void Hide();
    bool visible() const { return visible_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

private:
    void Publish();
    std::unique_ptr<AdUnit> unit_;
    AdSize size_;
    AdPosition position_;
    bool visible_ = true;
};

}  // namespace rl::sdk::google
