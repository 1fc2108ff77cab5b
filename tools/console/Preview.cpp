/*
 * Parses a configuration with the game's own parser and turns its records into a JSON array that
 * tells, picture by picture, whether the game could use the file. Preview copies the text into a
 * local config, asks the promotion classes for the URLs, and hands them to Picture, which checks
 * the file behind the name and notes the first problem it meets. Record then joins those results
 * to the record's own fields. The one state shared with other code is the game's process-wide run
 * state, guarded during the parse.
 */
#include "tools/console/Preview.h"

#include <string>
#include <vector>

#include "ads/AdsDataHelper.h"
#include "platform/net/http.h"
#include "platform/ui/picture_decoder.h"
#include "promo/BigAd2017.h"
#include "promo/JMoreGameClass.h"
#include "promo/JMoreGameList.h"
#include "tools/console/DryRun.h"
#include "tools/serve/ServeFiles.h"

namespace rl::console {

namespace {

using J = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Any base with a scheme and a host: only the file name after it matters here.
constexpr std::string_view kBase = "http://images.preview.invalid/";

// Checks run from cheap to costly and stop at the first failure, so the fields present show how
// far a picture got: "bytes" needs a file in the folder, "width", "height" and "format" a header
// that could be read.
J Picture(const PictureUrl& url, const char* role, const fs::path& images) {
    J p{{"role", role}};
    if (!url.ok()) {
        p["name"] = url.url;
        p["problem"] = url.error;
        return p;
    }
    const std::string name = url.url.substr(kBase.size());
    p["name"] = name;
    // Null stands for no problem; a failed check below overwrites it, and the ordered JSON keeps
    // the key in this place.
    p["problem"] = nullptr;
    if (!serve::IsPlainName(name)) {
        p["problem"] = "the name cannot be served from a folder (it holds \"/\", \"..\" or an encoded byte)";
        return p;
    }
    std::error_code ec;
    const fs::path file = images / name;
    if (!fs::is_regular_file(file, ec)) {
        p["problem"] = "missing";
        return p;
    }
    const auto size = fs::file_size(file, ec);
    p["bytes"] = ec ? 0 : size;
    // Tested before the read, so an oversized file is not loaded into memory. A file of exactly
    // the cap passes.
    if (!ec && size > HttpLimits{}.bytesCap) {
        p["problem"] = "too large: " + std::to_string(size) + " bytes, the game takes at most " +
                       std::to_string(HttpLimits{}.bytesCap) + "";
        return p;
    }
    std::string bytes;
    if (!serve::ReadFile(file, bytes)) {
        p["problem"] = "unreadable";
        return p;
    }
    std::string error;
    const auto info =
        ReadPictureInfo(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), &error);
    if (!info) {
        p["problem"] = error == "too large"
                           ? "too large: more than " + std::to_string(kMaxPictureSide) + " pixels a side"
                           : error;
        return p;
    }
    p["width"] = info->w;
    p["height"] = info->h;
    p["format"] = info->format == PictureFormat::Jpeg ? "jpeg" : "png";
    return p;
}

// The first picture of a pair is asked for first; the second only when the first fails.
J Record(const char* record, const MoreGameDetail& d, std::vector<J> pictures) {
    return J{{"record", record},
             {"appId", d.appId},
             {"url", d.url},
             {"showAds", d.showAds},
             {"pictures", std::move(pictures)}};
}

}  // namespace

J Preview(std::string_view text, const fs::path& images, std::string_view playMod) {
    AdsDataHelper config;
    bool disabled = false;
    {
        // The lock covers the parse alone: config is local, so the slower file checks below run
        // without holding up a dry run.
        std::lock_guard<std::mutex> g(GameCodeLock());
        config.Initialize(text, "", disabled);
    }
    const std::string base(kBase);
    J out = J::array();
    auto game = [](const MoreGameDetail& d) { return JMoreGameClass::From(d); };
    const auto feature = game(config.featureGame), exit = game(config.exitGame), big = game(config.bigAdGame);
    out.push_back(
        Record("featureGame", config.featureGame,
               {Picture(JMoreGameList::FeatureUrl(base, feature), "feature", images),
                Picture(JMoreGameList::IconUrl(base, feature), "feature (second choice)", images)}));
    out.push_back(Record("exitGame", config.exitGame,
                         {Picture(JMoreGameList::ExitUrl(base, exit), "exit", images),
                          Picture(JMoreGameList::IconUrl(base, exit), "exit (second choice)", images)}));
    out.push_back(
        Record("bigAdGame", config.bigAdGame,
               {Picture(BigAd2017::BigPictureUrlFor(base, big, playMod), "big ad", images),
                Picture(BigAd2017::SecondPictureUrl(base, big), "big ad (second choice)", images)}));
    // The first record of the list is the more-games page's switch, not a game.
    for (std::size_t i = 1; i < config.moreGameList.size(); ++i) {
        // The number is the index in the list, so three records give "moreGameList.1" and
        // "moreGameList.2"; a list of one or none adds nothing.
        const std::string name = "moreGameList." + std::to_string(i);
        out.push_back(
            Record(name.c_str(), config.moreGameList[i],
                   {Picture(JMoreGameList::IconUrl(base, game(config.moreGameList[i])), "icon", images)}));
    }
    return out;
}

}  // namespace rl::console
