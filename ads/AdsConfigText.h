#pragma once
// The three levels of the ad-configuration text: sections cut at "#", the value of a section or item
// after its first ":", and items cut again at "|", ";" or "!". There is no escaping and no trimming:
// values are taken exactly as the server wrote them.
#include <array>
#include <cstddef>
#include <string_view>

namespace rl::adsconfig {

inline constexpr char kSectionSeparator = '#';
inline constexpr char kItemSeparator = '|';
inline constexpr char kListSeparator = ';';
inline constexpr char kRecordSeparator = '!';
inline constexpr char kLabelSeparator = ':';

// Section positions. Labels are free; only a section's position says what it holds.
enum Section : int {
    kSno = 0,
    kComId,
    kAppId,
    kUrl,
    kPages,
    kTiming,
    kExitGame,
    kFeatureGame,
    kBigAdGame,
    kMoreGames,
    kRate,
    kBanner,
    kCBanner,
    kRewardedVideo,
    kNotification,
    kShare,
    kVisitor,
    kReserved,
    kVersionList,
    kPriorities,
    kSectionCount  // sections from here on are ignored
};

inline constexpr std::size_t kPageItemCount = 12;
inline constexpr std::size_t kTimingItemCount = 2;
inline constexpr std::size_t kGameItemCount = 5;  // comId, appId, url, extraImageName, showAds
inline constexpr std::size_t kGameAppIdItem = 1;
inline constexpr std::size_t kGameUrlItem = 2;
inline constexpr std::size_t kGameShowAdsItem = 4;
inline constexpr std::size_t kPriorityItemCount = 3;  // interstitial, skip video, rewarded video
inline constexpr std::size_t kVisitorFirstItem = 2;   // ipAddress, countryCode, country, city follow
inline constexpr std::size_t kVisitorItemCount = 4;
inline constexpr int kNotAnIntervalValue = 30;      // an interval that is not an integer
inline constexpr std::size_t kLoadingPageItem = 5;  // the one page item that holds a switch

// The page action codes, letter case as written; any other code does nothing.
inline constexpr std::array<std::string_view, 17> kActionCodes{
    "ad",
    "apl",
    "c",
    "ui",
    "f",
    "mv",
    "u",
    "fr",
    "ivr",
    "0",
    "Admob",
    "ChartBoost",
    "AdColony",
    "DirectAds",
    "LoadingAds",
    "Banner",
    "RewardedVideo",
};
// The network keys that order a priority chain ("Google" is the default order's head).
inline constexpr std::array<std::string_view, 3> kNetworkKeys{"Google", "Unity", "Facebook"};

// The position of the first `c` in `text`, or npos. For the label search: labels are a few bytes
// long, where a plain loop beats a library call per item.
inline std::size_t FindByte(std::string_view text, char c) {
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == c) return i;
    return std::string_view::npos;
}

// The pieces of a text between separators, left to right. Every text has at least one piece: an empty
// text is one empty piece, and a separator at the end closes an empty last piece. Each piece is
// looked at once, so a walk is linear in the text's length.
class Pieces {
public:
    Pieces(std::string_view text, char separator) : rest_(text), separator_(separator) {}

    bool Next(std::string_view& piece) {
        if (done_) return false;
        const auto at = rest_.find(separator_);
        if (at == std::string_view::npos) {
            piece = rest_;
            done_ = true;
        } else {
            piece = rest_.substr(0, at);
            rest_.remove_prefix(at + 1);
        }
        return true;
    }

private:
    std::string_view rest_;
    char separator_;
    bool done_ = false;
};

// The text after the first ":", or the whole text when it has none.
std::string_view ValueOf(std::string_view labelled);
// The text before the first ":", or empty when it has none.
std::string_view LabelOf(std::string_view labelled);
// A decimal integer with an optional sign and surrounding blanks that fits an int.
bool ParseInteger(std::string_view text, int& out);
// Flags are on only when written exactly "Yes" or "yes".
bool IsYes(std::string_view text);
std::size_t CountPieces(std::string_view text, char separator);
// Whether a text has the configuration's shape: at least all its sections. A reply without it (a
// captive portal's page, an empty reply) is no configuration at all.
bool HasConfigurationShape(std::string_view text);
// The field a section fills, for messages to the maker.
std::string_view SectionName(int section);

}  // namespace rl::adsconfig
