// redline-adconfig: shows a maker what the game makes of an ad-configuration text. The text is parsed
// by the game's own parser, from the game's defaults, and printed as one JSON object (or, with
// --list-pictures, the picture files the game would fetch for it, one a line); findings that a
// maker would want to fix go to stderr.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "ads/AdsConfigLint.h"
#include "ads/AdsDataHelper.h"
#include "platform/core/log.h"
#include "promo/PromoFiles.h"
#include "redline_version.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kExitUnreadable = 2;

// The file's bytes exactly as they are: a line break at the end stays part of the last value.
std::optional<std::string> ReadAll(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    if (failed) error = std::strerror(errno);
    std::fclose(file);
    if (failed) return std::nullopt;
    return text;
}

Json GameJson(const rl::MoreGameDetail& g) {
    return Json{{"comId", g.comId},
                {"appId", g.appId},
                {"url", g.url},
                {"extraImageName", g.extraImageName},
                {"showAds", g.showAds}};
}

Json ConfigJson(const rl::AdsDataHelper& h, bool isAdsdisable) {
    Json j;
    j["sno"] = h.sno;
    j["comId"] = h.comId;
    j["appId"] = h.appId;
    j["url"] = h.url;
    j["showRate"] = h.showRate;
    j["showBanner"] = h.showBanner;
    j["showCBanner"] = h.showCBanner;
    j["showRewardedVideo"] = h.showRewardedVideo;
    j["showNotification"] = h.showNotification;
    j["showShare"] = h.showShare;
    j["exitGame"] = GameJson(h.exitGame);
    j["featureGame"] = GameJson(h.featureGame);
    j["bigAdGame"] = GameJson(h.bigAdGame);
    const auto& t = h.adsTiming;
    j["adsTiming"] = Json{{"interstitial", t.interstitial},
                          {"video", t.video},
                          {"priorityInt", t.priorityInt},
                          {"priorityVideo", t.priorityVideo},
                          {"priorityReward", t.priorityReward}};
    const auto& p = h.adsPages;
    j["adsPages"] = Json{{"menu", p.menu},       {"settings", p.settings}, {"levelSel", p.levelSel},
                         {"upgrade", p.upgrade}, {"store", p.store},       {"loading", p.loading},
                         {"modeSel", p.modeSel}, {"levelCom", p.levelCom}, {"levelFail", p.levelFail},
                         {"gameWin", p.gameWin}, {"paused", p.paused},     {"other", p.other}};
    j["moreGameList"] = Json::array();
    for (const auto& g : h.moreGameList) j["moreGameList"].push_back(GameJson(g));
    const auto& v = h.visitorDetail;
    j["visitorDetail"] = Json{{"ipAddress", v.ipAddress},
                              {"countryCode", v.countryCode},
                              {"country", v.country},
                              {"city", v.city},
                              {"whole", v.whole}};
    j["versionToDisable"] = Json{{"ver", h.versionToDisable.ver}};
    j["IsAdsdisable"] = isAdsdisable;
    j["log"] = h.ParseLog();
    return j;
}

// The format does not fix a character set; bytes that are not UTF-8 are shown as U+FFFD.
std::string Dump(const Json& j) {
    try {
        return j.dump(2);
    } catch (const nlohmann::json::type_error&) {
        std::cerr << "warning: the text is not valid UTF-8; invalid bytes are shown as U+FFFD\n";
        return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Parses an ad-configuration text with the game's parser and prints the parsed fields as JSON.",
        "redline-adconfig"};
    std::string path;
    std::string version = REDLINE_VERSION;
    app.add_option("FILE", path, "configuration text, read byte for byte")->required();
    app.add_option("--version", version,
                   "the build's version name, compared with the version switch-off list "
                   "(default: this build's, " REDLINE_VERSION ")");
    bool listPictures = false;
    std::string playMod;
    app.add_flag(
        "--list-pictures", listPictures,
        "print the picture files the game would fetch from imagePathUrl, one a line, instead of the JSON");
    app.add_option("--play-mod", playMod,
                   "the big ad's play mode, part of its picture's file name (shipped empty)");
    CLI11_PARSE(app, argc, argv);

    std::string error;
    const auto text = ReadAll(path, error);
    if (!text) {
        std::cerr << "redline-adconfig: cannot read " << path << ": " << error << "\n";
        return kExitUnreadable;
    }

    // The parse's log lines belong in the JSON; stderr is kept for the findings.
    rl::Debug::SetEcho(false);
    rl::AdsDataHelper helper;
    bool isAdsdisable = false;
    helper.Initialize(*text, version, isAdsdisable);

    for (const auto& warning : rl::LintAdsConfig(*text)) std::cerr << "warning: " << warning << "\n";
    if (listPictures) {
        for (const auto& file : rl::PromoPictureFiles(helper, playMod)) std::cout << file << "\n";
        return 0;
    }
    std::cout << Dump(ConfigJson(helper, isAdsdisable)) << "\n";
    return 0;
}
