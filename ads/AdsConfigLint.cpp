#include "ads/AdsConfigLint.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>

#include "ads/AdsConfigText.h"

namespace rl {

using namespace adsconfig;

namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.append(1, '"').append(text).append(1, '"');
    return out;
}

class Linter {
public:
    std::vector<std::string> Run(std::string_view text) {
        Pieces sections(text, kSectionSeparator);
        std::string_view section;
        std::size_t count = 0;
        while (sections.Next(section)) {
            if (count < kSectionCount) CheckSection(static_cast<int>(count), section);
            ++count;
        }
        if (count < kSectionCount)
            Warn("the text has " + std::to_string(count) + " of the " + std::to_string(kSectionCount) +
                 " sections; sections " + std::to_string(count) + " to " + std::to_string(kSectionCount - 1) +
                 " are missing and parse as empty");
        if (count > kSectionCount)
            Warn("the text has " + std::to_string(count) + " sections; sections from " +
                 std::to_string(kSectionCount) + " on are ignored");
        if (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            Warn("the text ends with a line break, which becomes part of the last section's value");
        return std::move(warnings_);
    }

private:
    void Warn(std::string line) { warnings_.push_back(std::move(line)); }

    static std::string Where(int section) {
        return "section " + std::to_string(section) + " (" + std::string(SectionName(section)) + ")";
    }

    void CheckSection(int section, std::string_view raw) {
        const auto value = ValueOf(raw);
        switch (section) {
            case kSno: {
                int n = 0;
                if (!ParseInteger(value, n))
                    Warn(Where(section) + ": " + Quoted(value) + " is not an integer; sno becomes 0");
                break;
            }
            case kUrl:
                CheckLink(Where(section), raw);
                break;
            case kPages:
                CheckPages(value);
                break;
            case kTiming:
                CheckTiming(value);
                break;
            case kExitGame:
            case kFeatureGame:
            case kBigAdGame:
                CheckGame(Where(section), value);
                break;
            case kMoreGames: {
                Pieces records(value, kRecordSeparator);
                std::string_view record;
                for (std::size_t i = 0; records.Next(record); ++i)
                    CheckGame(Where(section) + " record " + std::to_string(i), record);
                break;
            }
            case kRate:
            case kBanner:
            case kCBanner:
            case kRewardedVideo:
            case kNotification:
            case kShare:
                CheckFlag(Where(section), value);
                break;
            case kPriorities:
                CheckTooMany(Where(section), value, kListSeparator, kPriorityItemCount);
                break;
            default:
                break;
        }
    }

    void CheckTooMany(const std::string& where, std::string_view value, char separator, std::size_t known) {
        const auto count = CountPieces(value, separator);
        if (count > known)
            Warn(where + ": " + std::to_string(count) + " items; items from " + std::to_string(known) +
                 " on are ignored");
    }

    void CheckPages(std::string_view value) {
        const auto where = Where(kPages);
        CheckTooMany(where, value, kItemSeparator, kPageItemCount);
        const auto count = CountPieces(value, kItemSeparator);
        if (count < kPageItemCount)
            Warn(where + ": only " + std::to_string(count) + " of " + std::to_string(kPageItemCount) +
                 " items; the later pages keep their value");
    }

    void CheckTiming(std::string_view value) {
        static constexpr std::array<std::string_view, kTimingItemCount> kFields{"interstitial", "video"};
        const auto where = Where(kTiming);
        CheckTooMany(where, value, kItemSeparator, kTimingItemCount);
        Pieces items(value, kItemSeparator);
        std::string_view item;
        int n = 0;
        for (std::size_t i = 0; i < kTimingItemCount && items.Next(item); ++i)
            if (!ParseInteger(ValueOf(item), n))
                Warn(where + " " + std::string(kFields[i]) + ": " + Quoted(ValueOf(item)) +
                     " is not an integer; the interval becomes " + std::to_string(kNotAnIntervalValue));
    }

    void CheckGame(const std::string& where, std::string_view value) {
        CheckTooMany(where, value, kItemSeparator, kGameItemCount);
        Pieces items(value, kItemSeparator);
        std::string_view item;
        for (std::size_t i = 0; i < kGameItemCount && items.Next(item); ++i) {
            if (i == kGameUrlItem) CheckLink(where + " url", item);
            if (i == kGameShowAdsItem) CheckFlag(where + " showAds", ValueOf(item));
        }
    }

    void CheckFlag(const std::string& where, std::string_view value) {
        if (IsYes(value)) return;
        static constexpr std::array<std::string_view, 4> kMeantAsOn{"yes", "true", "on", "1"};
        const auto lower = Lower(Trimmed(value));
        if (std::find(kMeantAsOn.begin(), kMeantAsOn.end(), lower) != kMeantAsOn.end())
            Warn(where + ": " + Quoted(value) + " reads as off; only \"Yes\" or \"yes\" switch it on");
    }

    // A link written without a label loses its scheme to the label cut: "store:x" reads as "x" and
    // "https://host/x" as "//host/x".
    void CheckLink(const std::string& where, std::string_view raw) {
        static constexpr std::array<std::string_view, 6> kSchemes{"http",  "https",     "market",
                                                                  "store", "itms-apps", "itms-appss"};
        const auto value = ValueOf(raw);
        if (value.find(kLabelSeparator) != std::string_view::npos) return;
        const auto label = Lower(LabelOf(raw));
        const bool schemeLabel = std::find(kSchemes.begin(), kSchemes.end(), label) != kSchemes.end();
        if (schemeLabel || value.substr(0, 2) == "//")
            Warn(where + ": the link " + Quoted(raw) + " has no label and reads as " + Quoted(value) +
                 "; write a label in front of it");
    }

    std::vector<std::string> warnings_;
};

}  // namespace

std::vector<std::string> LintAdsConfig(std::string_view text) {
    return Linter().Run(text);
}

}  // namespace rl
