/*
 * Separates labels from values and reads the integers and flags of the ad configuration, for the
 * parser and the linter alike. ValueOf and LabelOf return views into the caller's text, so they
 * must not outlive it.
 */
#include "ads/AdsConfigText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace rl::adsconfig {
namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string_view ValueOf(std::string_view labelled) {
    const auto at = FindByte(labelled, kLabelSeparator);
    return at == std::string_view::npos ? labelled : labelled.substr(at + 1);
}

std::string_view LabelOf(std::string_view labelled) {
    const auto at = FindByte(labelled, kLabelSeparator);
    return at == std::string_view::npos ? std::string_view{} : labelled.substr(0, at);
}

// On failure out keeps its old value, so the caller must supply any default itself.
bool ParseInteger(std::string_view text, int& out) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);

    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Catches a sign with no digits after it, which would otherwise pass as 0.
    if (text.empty()) return false;

    // Accumulate in 64 bits and stop at the first digit past the int range, so an endless run of
    // digits costs one pass and never overflows.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (!IsDigit(c)) return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > kLimit) return false;
    }
    if (!negative && magnitude == kLimit) return false;
    out = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

bool IsYes(std::string_view text) {
    return text == "Yes" || text == "yes";
}

std::size_t CountPieces(std::string_view text, char separator) {
    // One more than the separators, which matches what Pieces yields: "" is 1 piece and "a|" is 2.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1;
}

bool HasConfigurationShape(std::string_view text) {
    return CountPieces(text, kSectionSeparator) >= static_cast<std::size_t>(kSectionCount);
}

std::string_view SectionName(int section) {
    static constexpr std::array<std::string_view, kSectionCount> kNames{
        "sno",
        "comId",
        "appId",
        "url",
        "adsPages",
        "adsTiming",
        "exitGame",
        "featureGame",
        "bigAdGame",
        "moreGameList",
        "showRate",
        "showBanner",
        "showCBanner",
        "showRewardedVideo",
        "showNotification",
        "showShare",
        "visitorDetail",
        "reserved",
        "versionToDisable",
        "priorities",
    };
    // Guards the array index, since callers may pass a position outside the known sections.
    if (section < 0 || section >= kSectionCount) return "ignored";
    return kNames[static_cast<std::size_t>(section)];
}

}  // namespace rl::adsconfig
