#pragma once
// The framework's deployment settings: server addresses, ad and game-service identifiers, links,
// and the placement controller's set-up values. Read from the deployment file in content/ at start
// and overridable one by one (--set-deploy KEY=VALUE). The shipped values are placeholders in their
// real forms, with hosts under ".invalid", so a build contacts no real host unless configured.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

// Set-up values of the placement controller that belong to the deployment.
struct JAdControllerSetUp {
    std::string initializeType = "0";  // "-1" switches off page ads and the loading and direct ads
    std::string shouldShowAdcolony;    // the action "apl" acts only when this is exactly "true"
    float lowestAndroidVersion = 5;    // ads need an Android version strictly above it
};

class JAds {
public:
    static inline std::string termsOfUseUrl;
    static inline std::string privacyPolicyUrl;
    static inline std::string imagePathUrl;
    static inline std::string moreGameUrlAndroid;
    static inline std::string moreGameUrlIOS;
    static inline std::string unityAndroidId;
    static inline std::string unityAndroidIdKids;
    static inline std::string unityIOSId;
    static inline std::string xmlUrlAndroid;
    static inline std::string googleAndroidAppId;
    static inline std::string googleAndroidInterestitialId;
    static inline std::string googleAndroidvideoId;
    static inline std::string googleAndroidRewardedVideoId;
    static inline std::string googleAndroidBannerId;
    static inline std::string youTubeSubUrl;
    static inline std::string facebookPage;
    static inline std::string facebookInterestitialPlacementId;
    static inline std::string facebookRewardPlacementId;
    static inline std::string appId;
    static inline std::string applovinID;
    static inline std::string googleLeaderBoardAndroidID;
    static inline std::array<std::string, 5> googleAchievementIDs;
    static inline std::string iOSLeaderBoardAndroidID;
    static inline std::array<std::string, 5> iOSAchievementIDs;
    static inline std::string googleIOSAppId;
    static inline std::string googleIOSBannerId;
    static inline std::string googleIOSInterestitialId;
    static inline std::string googleIOSRewardedVideoId;
    static inline std::string googleIOSInterestitialVideoId;
    // The game's package identifier in the platform's store, and the store's two link forms for an
    // app: the store app's link and the store's web address, each followed directly by the id.
    static inline std::string packageId;
    static inline std::string storeAppLink;
    static inline std::string storeWebLink;

    // Where the analytics events are sent (a POST of JSON lines); empty: they stay on the device.
    static inline std::string eventsUrl;

    static inline JAdControllerSetUp controllerSetUp;
    // Whether the game keeps its last good configuration in the profile, asks the server whether it
    // is still current (If-None-Match with its ETag) and runs on it when the server cannot be reached.
    static inline bool configCache = true;

    // Every setting back to empty (and the set-up values and switches to their defaults).
    static void Reset();
    // Reads a deployment file's JSON object: every key must name a setting. Returns an error or nullopt.
    static std::optional<std::string> LoadJson(std::string_view json);
    static std::optional<std::string> LoadFile(const std::string& path);
    // One setting by name from its text form (lists: comma-separated). Returns an error or nullopt.
    static std::optional<std::string> Set(std::string_view key, std::string_view value);
    // "KEY=VALUE".
    static std::optional<std::string> SetAssignment(std::string_view assignment);
    static std::vector<std::string> Keys();

    // The game's page in the store app, and on the store's web site, for a package id (this
    // game's when none is given).
    static std::string StoreAppLinkFor(std::string_view package = {});
    static std::string StoreWebLinkFor(std::string_view package = {});
};

}  // namespace rl
