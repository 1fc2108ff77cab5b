#pragma once
// The last good configuration the server sent, kept in the profile with the server's ETag for it and
// the app id it was asked for. The start-up routine sends the ETag back (If-None-Match), runs on the
// kept text when the server answers 304 Not Modified, and when the server cannot be reached at all.
#include <optional>
#include <string>
#include <string_view>

namespace rl {

struct CachedConfig {
    std::string text;
    std::string etag;  // empty when the server sent none
};

class ConfigCache {
public:
    // The kept configuration for `appid`; nullopt when none is kept, it was asked for another app id,
    // or it is not of the configuration's shape (a profile edited by hand).
    static std::optional<CachedConfig> Load(std::string_view appid);
    // Keeps `text` and its ETag for `appid` (written with the frame, in one transaction).
    static void Save(std::string_view appid, std::string_view text, std::string_view etag);

    static constexpr std::string_view kTextKey = "AdsConfigText";
    static constexpr std::string_view kETagKey = "AdsConfigETag";
    static constexpr std::string_view kAppIdKey = "AdsConfigAppId";
};

}  // namespace rl
