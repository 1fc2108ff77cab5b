/*
 * Keeps the last configuration text and its ETag in PlayerPrefs, together with the app id they
 * belong to. Load returns them only for that same app id and only while the text has all its
 * sections; otherwise the caller gets nothing.
 */
#include "ads/ConfigCache.h"

#include "ads/AdsConfigText.h"
#include "platform/store/store.h"

namespace rl {

std::optional<CachedConfig> ConfigCache::Load(std::string_view appid) {
    if (!PlayerPrefs::HasKey(kTextKey) || PlayerPrefs::GetString(kAppIdKey) != appid) return std::nullopt;
    CachedConfig kept{PlayerPrefs::GetString(kTextKey), PlayerPrefs::GetString(kETagKey)};
    if (!adsconfig::HasConfigurationShape(kept.text)) return std::nullopt;
    return kept;
}

void ConfigCache::Save(std::string_view appid, std::string_view text, std::string_view etag) {
    // Only what changed is written: a run that got the same text again writes nothing.
    if (PlayerPrefs::GetString(kTextKey) != text || !PlayerPrefs::HasKey(kTextKey))
        PlayerPrefs::SetString(kTextKey, text);
    // The HasKey test gets a missing key written even when GetString's result equals the new
    // value.
    if (PlayerPrefs::GetString(kETagKey) != etag || !PlayerPrefs::HasKey(kETagKey))
        PlayerPrefs::SetString(kETagKey, etag);
    if (PlayerPrefs::GetString(kAppIdKey) != appid || !PlayerPrefs::HasKey(kAppIdKey))
        PlayerPrefs::SetString(kAppIdKey, appid);
}

}  // namespace rl
