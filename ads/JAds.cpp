/*
 * Keeps one table that pairs each deployment key with a pointer to the static member it fills, so
 * texts and JSON values are matched by the same lookup. LoadFile passes a file's text to LoadJson
 * and SetAssignment splits a text for Set; both refuse a key without a row. The pointer's type in
 * the variant decides how a value is checked and stored. Errors come back as text and nullopt
 * means success.
 */
#include "ads/JAds.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <variant>

namespace rl {
namespace {

using Target = std::variant<std::string*, std::array<std::string, 5>*, float*, bool*>;

struct Setting {
    const char* key;
    Target target;
};

// Built on the first call and never changed afterwards, so the pointers Find returns stay valid. A
// setting added to JAds can be loaded, set and listed by Keys only once it has a row here.
const std::vector<Setting>& Settings() {
    static const std::vector<Setting> s{
        {"termsOfUseUrl", &JAds::termsOfUseUrl},
        {"privacyPolicyUrl", &JAds::privacyPolicyUrl},
        {"imagePathUrl", &JAds::imagePathUrl},
        {"moreGameUrlAndroid", &JAds::moreGameUrlAndroid},
        {"moreGameUrlIOS", &JAds::moreGameUrlIOS},
        {"unityAndroidId", &JAds::unityAndroidId},
        {"unityAndroidIdKids", &JAds::unityAndroidIdKids},
        {"unityIOSId", &JAds::unityIOSId},
        {"xmlUrlAndroid", &JAds::xmlUrlAndroid},
        {"googleAndroidAppId", &JAds::googleAndroidAppId},
        {"googleAndroidInterestitialId", &JAds::googleAndroidInterestitialId},
        {"googleAndroidvideoId", &JAds::googleAndroidvideoId},
        {"googleAndroidRewardedVideoId", &JAds::googleAndroidRewardedVideoId},
        {"googleAndroidBannerId", &JAds::googleAndroidBannerId},
        {"youTubeSubUrl", &JAds::youTubeSubUrl},
        {"facebookPage", &JAds::facebookPage},
        {"facebookInterestitialPlacementId", &JAds::facebookInterestitialPlacementId},
        {"facebookRewardPlacementId", &JAds::facebookRewardPlacementId},
        {"appId", &JAds::appId},
        {"applovinID", &JAds::applovinID},
        {"googleLeaderBoardAndroidID", &JAds::googleLeaderBoardAndroidID},
        {"googleAchievementIDs", &JAds::googleAchievementIDs},
        {"iOSLeaderBoardAndroidID", &JAds::iOSLeaderBoardAndroidID},
        {"iOSAchievementIDs", &JAds::iOSAchievementIDs},
        {"googleIOSAppId", &JAds::googleIOSAppId},
        {"googleIOSBannerId", &JAds::googleIOSBannerId},
        {"googleIOSInterestitialId", &JAds::googleIOSInterestitialId},
        {"googleIOSRewardedVideoId", &JAds::googleIOSRewardedVideoId},
        {"googleIOSInterestitialVideoId", &JAds::googleIOSInterestitialVideoId},
        {"packageId", &JAds::packageId},
        {"storeAppLink", &JAds::storeAppLink},
        {"storeWebLink", &JAds::storeWebLink},
        {"eventsUrl", &JAds::eventsUrl},
        {"initializeType", &JAds::controllerSetUp.initializeType},
        {"shouldShowAdcolony", &JAds::controllerSetUp.shouldShowAdcolony},
        {"lowestAndroidVersion", &JAds::controllerSetUp.lowestAndroidVersion},
        {"configCache", &JAds::configCache},
    };
    return s;
}

const Setting* Find(std::string_view key) {
    const auto& s = Settings();
    auto it = std::find_if(s.begin(), s.end(), [key](const Setting& x) { return key == x.key; });
    return it == s.end() ? nullptr : &*it;
}

std::optional<std::string> SetList(std::array<std::string, 5>& list, const std::vector<std::string>& items,
                                   std::string_view key) {
    // The count is checked before anything is copied, so a list of the wrong length leaves the old
    // entries as they were.
    if (items.size() != list.size())
        return std::string(key) + " takes " + std::to_string(list.size()) + " entries, not " +
               std::to_string(items.size());
    std::copy(items.begin(), items.end(), list.begin());
    return std::nullopt;
}

std::optional<std::string> SetNumber(float& out, std::string_view text, std::string_view key) {
    float v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up: "5.1" gives 5.1, while "5.1x" stops before the x and is
    // refused. The isfinite test is needed because from_chars also accepts "inf" and "nan". On
    // failure the old number stays, since only v was written.
    if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v))
        return std::string(key) + " takes a number, not \"" + std::string(text) + "\"";
    out = v;
    return std::nullopt;
}

// Empty pieces are kept, so there is one entry more than there are commas: "a,,b" gives "a", ""
// and "b", and an empty text gives one empty entry.
std::vector<std::string> SplitCommas(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(',', start);
        out.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

}  // namespace

void JAds::Reset() {
    for (const auto& s : Settings())
        std::visit(
            [](auto* t) {
                using T = std::remove_pointer_t<decltype(t)>;
                *t = T{};
            },
            s.target);
    // The loop leaves these with an empty initializeType, a lowest version of 0 and the cache
    // switched off, so their defaults must be put back after it.
    controllerSetUp = {};
    configCache = true;
}

std::optional<std::string> JAds::Set(std::string_view key, std::string_view value) {
    const Setting* s = Find(key);
    if (!s) return "no deployment setting named \"" + std::string(key) + "\"";
    if (auto* str = std::get_if<std::string*>(&s->target)) {
        (*str)->assign(value);
        return std::nullopt;
    }
    if (auto* list = std::get_if<std::array<std::string, 5>*>(&s->target))
        return SetList(**list, SplitCommas(value), key);
    if (auto* flag = std::get_if<bool*>(&s->target)) {
        // Only these two exact words count; "True" or "1" is refused and the flag keeps its value.
        if (value != "true" && value != "false")
            return std::string(key) + " takes true or false, not \"" + std::string(value) + "\"";
        **flag = value == "true";
        return std::nullopt;
    }
    // The float is the one kind left here; std::get throws on any other, so a new kind in Target
    // needs its own branch above.
    return SetNumber(*std::get<float*>(s->target), value, key);
}

std::optional<std::string> JAds::SetAssignment(std::string_view assignment) {
    // Splits at the first equals sign, so a value may hold more of them: "eventsUrl=a=b" sets
    // eventsUrl to "a=b", and "eventsUrl=" empties it.
    const auto eq = assignment.find('=');
    if (eq == std::string_view::npos) return "takes KEY=VALUE, not \"" + std::string(assignment) + "\"";
    return Set(assignment.substr(0, eq), assignment.substr(eq + 1));
}

std::optional<std::string> JAds::LoadJson(std::string_view text) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // line turns into an error.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "the deployment settings are not a JSON object";
    // Each value is stored as its key is reached, so an error at a later key leaves the earlier
    // ones changed.
    for (const auto& [key, value] : j.items()) {
        const Setting* s = Find(key);
        if (!s) return "no deployment setting named \"" + key + "\"";
        std::optional<std::string> err;
        if (auto* list = std::get_if<std::array<std::string, 5>*>(&s->target)) {
            if (!value.is_array() ||
                !std::all_of(value.begin(), value.end(), [](auto& v) { return v.is_string(); }))
                return key + " takes a list of texts";
            err = SetList(**list, value.get<std::vector<std::string>>(), key);
        } else if (auto* num = std::get_if<float*>(&s->target); num && value.is_number()) {
            **num = value.get<float>();
        } else if (auto* flag = std::get_if<bool*>(&s->target)) {
            if (!value.is_boolean()) return key + " takes true or false";
            **flag = value.get<bool>();
        } else if (value.is_string()) {
            // Text settings come this way, and so does a number written as text: "6" for
            // lowestAndroidVersion goes through Set to SetNumber.
            err = Set(key, value.get<std::string>());
        } else {
            return key + " takes a text";
        }
        if (err) return err;
    }
    return std::nullopt;
}

std::optional<std::string> JAds::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the deployment settings " + path;
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (auto err = LoadJson(text)) return path + ": " + *err;
    return std::nullopt;
}

std::string JAds::StoreAppLinkFor(std::string_view package) {
    return storeAppLink + std::string(package.empty() ? std::string_view(packageId) : package);
}

std::string JAds::StoreWebLinkFor(std::string_view package) {
    return storeWebLink + std::string(package.empty() ? std::string_view(packageId) : package);
}

std::vector<std::string> JAds::Keys() {
    std::vector<std::string> out;
    for (const auto& s : Settings()) out.emplace_back(s.key);
    return out;
}

}  // namespace rl
