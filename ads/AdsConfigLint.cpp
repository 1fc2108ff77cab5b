/*
 * Checks an ad configuration text by walking it as the parser's format cuts it and collecting a
 * warning wherever the written value and the value it reads as are likely to differ. Linter::Run
 * splits the text at "#" and hands each known section, by position, to a check that cuts it
 * further into records, items or list entries. The checks share nothing but the list that Warn
 * appends to, so their order sets the order of the findings. Every view points into the caller's
 * text, which must outlive the call; the findings themselves own their strings.
 */
#include "ads/AdsConfigLint.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <vector>

#include "ads/AdsConfigText.h"
#include "ads/AdsRecords.h"
#include "platform/net/url_opener.h"

namespace rl {

using namespace adsconfig;

namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

// std::tolower is undefined for negative values other than EOF, so each byte passes through
// unsigned char first. Bytes of UTF-8 text above 0x7F would be negative where char is signed.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The result is a view into `text`, not a copy. For " off " first is 1 and the last non-blank is
// 3, so three characters from position 1 remain. A text of blanks alone has no such position and
// gives an empty view before any subtraction on npos.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string Upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

bool HasBlanks(std::string_view text) {
    return text.find_first_of(kBlanks) != std::string_view::npos;
}

// A value as a warning quotes it: its first 80 characters, with control bytes, quotes and
// backslashes escaped, so that a huge or binary field still makes one short printable line.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kMaxCharacters = 80;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(1, '"');
    std::size_t characters = 0;
    int continuations = 0;  // bytes still owed to the UTF-8 sequence under way
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Continuation bytes are handled before the length test, so the 80th character gets all
        // its bytes and the cut never splits a well-formed sequence. They also don't add to
        // `characters`, which counts whole characters rather than bytes.
        if ((c & 0xC0) == 0x80 && continuations > 0) {
            --continuations;
            out += static_cast<char>(c);
            continue;
        }
        if (characters == kMaxCharacters) break;
        ++characters;
        // The lead byte's high bits give the number of bytes to follow: 0xC3 owes one, 0xE2 two,
        // 0xF0 three, and ASCII none. Setting it afresh at each new character also drops what a
        // broken sequence still owed.
        continuations = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '"' || c == '\\') {
            out.append(1, '\\').append(1, static_cast<char>(c));
        } else if (c < 0x20 || c == 0x7F || ((c & 0xC0) == 0x80)) {
            // Control bytes, and continuation bytes that belong to no sequence.
            out.append("\\x").append(1, kHex[c >> 4]).append(1, kHex[c & 0xF]);
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
    // `i` stays below the size only when the limit broke the loop. A text of 81 letters shows 80
    // of them and then "... (81 bytes)", while one of exactly 80 gets no suffix.
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

// The entry of `known` that `text` was probably meant as: the same letters in another case or
// with blanks around them, or (for keys) one or two letters off. Empty when there is none.
template <std::size_t N>
std::string_view MeantAs(std::string_view text, const std::array<std::string_view, N>& known, bool typos) {
    // Case and blanks are set aside on the text's side, and only case on the known side, so "
    // admob" finds "Admob". The result is the known spelling, ready to be quoted as a suggestion.
    const auto lower = Lower(Trimmed(text));
    for (std::string_view k : known)
        if (lower == Lower(k)) return k;
    // The distance costs the product of both lengths, so the size limit keeps an overlong field
    // from being compared letter by letter.
    if (!typos || lower.size() > 32) return {};
    // Levenshtein distance on the lower-case letters; the texts here are a few bytes long.
    auto distance = [](std::string_view a, std::string_view b) {
        // One row of the distance table is enough: row[j] holds the cost of turning the part of
        // `a` read so far into the first j letters of `b`. It starts as j, the insertions needed
        // from an empty text.
        std::vector<std::size_t> row(b.size() + 1);
        for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            std::size_t diagonal = row[0];
            row[0] = i;
            for (std::size_t j = 1; j <= b.size(); ++j) {
                // row[j] is about to be overwritten but is the diagonal neighbour of the next
                // column, so its old value is saved first. Without that, the next substitution
                // would be priced from the wrong row.
                const std::size_t above = row[j];
                row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
                diagonal = above;
            }
        }
        return row[b.size()];
    };
    // The first key within two edits wins, in the array's order, even if a later one is nearer.
    // "unty" needs one insertion to become "unity", so it suggests "Unity".
    for (std::string_view k : known)
        if (distance(lower, Lower(k)) <= 2) return k;
    return {};
}

// No suggestion gives an empty string, which lets callers append the result to any message without
// a test.
std::string DidYouMean(std::string_view meant) {
    return meant.empty() ? std::string() : "; did you mean " + Quoted(meant) + "?";
}

class Linter {
public:
    // Counting goes on past the last known section so that the message can give the full number.
    // An empty text is still one piece: section 0 is checked as empty, count is 1, and sections 1
    // to 19 are reported missing. The warnings are moved out at the end, so a Linter serves one
    // run.
    std::vector<LintWarning> Run(std::string_view text) {
        Pieces sections(text, kSectionSeparator);
        std::string_view section;
        std::size_t count = 0;
        while (sections.Next(section)) {
            if (count < kSectionCount) CheckSection(static_cast<int>(count), section);
            ++count;
        }
        if (count < kSectionCount)
            Warn("", "the text has " + std::to_string(count) + " of the " + std::to_string(kSectionCount) +
                         " sections; sections " + std::to_string(count) + " to " +
                         std::to_string(kSectionCount - 1) + " are missing and parse as empty");
        if (count > kSectionCount)
            Warn("", "the text has " + std::to_string(count) + " sections; sections from " +
                         std::to_string(kSectionCount) + " on are ignored");
        if (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            Warn("", "the text ends with a line break, which becomes part of the last section's value");
        // A member is not moved implicitly on return; without std::move the whole list would be
        // copied.
        return std::move(warnings_);
    }

private:
    void Warn(std::string field, std::string message) {
        warnings_.push_back({std::move(field), std::move(message)});
    }

    static std::string Where(int section) {
        return "section " + std::to_string(section) + " (" + std::string(SectionName(section)) + ")";
    }

    // Most checks get the value with the section's label cut off. The url check gets the raw
    // section, because it has to see whether the part before the first ":" was a label or the
    // link's own scheme.
    void CheckSection(int section, std::string_view raw) {
        const auto value = ValueOf(raw);
        switch (section) {
            case kSno: {
                int n = 0;
                if (!ParseInteger(value, n))
                    Warn("sno", Where(section) + ": " + Quoted(value) + " is not an integer; sno becomes 0");
                break;
            }
            case kUrl:
                CheckLink("url", Where(section), raw);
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
                CheckGame(std::string(SectionName(section)), Where(section), value);
                break;
            case kMoreGames: {
                Pieces records(value, kRecordSeparator);
                std::string_view record;
                // Record numbers start at 0 with the switch record, so the first game is record 1.
                // Even an empty section yields record 0. The catalogue check afterwards walks the
                // same records again, since repeats and the page limit show only across records.
                for (std::size_t i = 0; records.Next(record); ++i)
                    CheckGame("moreGameList." + std::to_string(i),
                              Where(section) + " record " + std::to_string(i), record, i == 0);
                CheckCatalogue(value);
                break;
            }
            case kRate:
            case kBanner:
            case kCBanner:
            case kRewardedVideo:
            case kNotification:
            case kShare:
                CheckFlag(std::string(SectionName(section)), Where(section), value);
                break;
            case kVersionList:
                CheckVersions(value);
                break;
            case kPriorities:
                CheckPriorities(value);
                break;
            // The comId, appId, visitor and reserved sections end here and get no check of their
            // own.
            default:
                break;
        }
    }

    // One warning covers the whole surplus. `known` is both the number of items read and the index
    // of the first ignored one: 13 page items give "items from 12 on are ignored".
    void CheckTooMany(const std::string& field, const std::string& where, std::string_view value,
                      char separator, std::size_t known) {
        const auto count = CountPieces(value, separator);
        if (count > known)
            Warn(field, where + ": " + std::to_string(count) + " items; items from " + std::to_string(known) +
                            " on are ignored");
    }

    // The names must stay in the order of the list's items, since a page is known by its position
    // alone. Suggestions are limited to case and blanks here: with codes as short as "c", "u" and
    // "f", two edits would match almost any short text. So "Ad" suggests "ad", but "xd" suggests
    // nothing.
    void CheckPages(std::string_view value) {
        static constexpr std::array<std::string_view, kPageItemCount> kPageNames{
            "menu",    "settings", "levelSel",  "upgrade", "store",  "loading",
            "modeSel", "levelCom", "levelFail", "gameWin", "paused", "other"};
        const auto where = Where(kPages);
        CheckTooMany("adsPages", where, value, kItemSeparator, kPageItemCount);
        const auto count = CountPieces(value, kItemSeparator);
        if (count < kPageItemCount)
            Warn("adsPages", where + ": only " + std::to_string(count) + " of " +
                                 std::to_string(kPageItemCount) + " items; the later pages keep their value");
        Pieces items(value, kItemSeparator);
        std::string_view item;
        for (std::size_t i = 0; i < kPageItemCount && items.Next(item); ++i) {
            const auto code = ValueOf(item);
            const auto page = where + " " + std::string(kPageNames[i]);
            const auto field = "adsPages." + std::string(kPageNames[i]);
            // This item must be picked out before the action code test, which would reject both
            // "on" and "off".
            if (i == kLoadingPageItem) {
                CheckLoadingSwitch(field, page, code);
            } else if (!code.empty() &&
                       std::find(kActionCodes.begin(), kActionCodes.end(), code) == kActionCodes.end()) {
                // An empty code does nothing too, as "0" does, and is left alone.
                Warn(field, page + ": " + Quoted(code) + " is no action code; the page shows nothing" +
                                DidYouMean(MeantAs(code, kActionCodes, false)));
            }
        }
    }

    // Only "off" in any letter case, with no blanks, switches the loading interstitial off.
    void CheckLoadingSwitch(const std::string& field, const std::string& where, std::string_view value) {
        if (value == "on" || value == "off") return;
        const bool off = Upper(value) == "OFF";
        std::string reads = off ? " reads as off" : " reads as on";
        if (!off && Upper(Trimmed(value)) == "OFF") reads += " (the blanks count)";
        Warn(field, where + ": " + Quoted(value) + reads + "; write \"on\" or \"off\"");
    }

    void CheckTiming(std::string_view value) {
        static constexpr std::array<std::string_view, kTimingItemCount> kFields{"interstitial", "video"};
        const auto where = Where(kTiming);
        CheckTooMany("adsTiming", where, value, kItemSeparator, kTimingItemCount);
        Pieces items(value, kItemSeparator);
        std::string_view item;
        int n = 0;
        for (std::size_t i = 0; i < kTimingItemCount && items.Next(item); ++i) {
            const auto at = where + " " + std::string(kFields[i]);
            const auto field = "adsTiming." + std::string(kFields[i]);
            // `n` is read only after ParseInteger has succeeded, so a failed item can't be judged
            // by the number of the item before it. "abc" is reported as becoming 30, and "0" as an
            // interval that every request passes.
            if (!ParseInteger(ValueOf(item), n))
                Warn(field, at + ": " + Quoted(ValueOf(item)) + " is not an integer; the interval becomes " +
                                std::to_string(kNotAnIntervalValue));
            else if (n <= 0)
                Warn(field, at + ": " + Quoted(ValueOf(item)) +
                                " is not above 0 seconds; every request passes the interval test");
        }
    }

    void CheckVersions(std::string_view value) {
        const auto where = Where(kVersionList);
        Pieces entries(value, kListSeparator);
        std::string_view entry;
        // Entries are compared whole, with no label cut and no trimming. In "1.0; 1.1" the second
        // entry is " 1.1", reported as versionToDisable.1. Empty entries hold no blanks and pass,
        // but still take up a number.
        for (std::size_t i = 0; entries.Next(entry); ++i)
            if (HasBlanks(entry))
                Warn("versionToDisable." + std::to_string(i),
                     where + " entry " + std::to_string(i) + ": " + Quoted(entry) +
                         " has blanks, so it equals no build's version name");
    }

    void CheckPriorities(std::string_view value) {
        static constexpr std::array<std::string_view, kPriorityItemCount> kChains{
            "interstitial", "skip video", "rewarded video"};
        const auto where = Where(kPriorities);
        static constexpr std::array<std::string_view, kPriorityItemCount> kFields{
            "adsTiming.priorityInt", "adsTiming.priorityVideo", "adsTiming.priorityReward"};
        CheckTooMany("priorities", where, value, kListSeparator, kPriorityItemCount);
        Pieces items(value, kListSeparator);
        std::string_view key;
        for (std::size_t i = 0; i < kPriorityItemCount && items.Next(key); ++i)
            if (!key.empty() &&
                std::find(kNetworkKeys.begin(), kNetworkKeys.end(), key) == kNetworkKeys.end())
                Warn(std::string(kFields[i]),
                     where + " " + std::string(kChains[i]) + ": " + Quoted(key) +
                         " is no network key; the chain runs in the default order Google, Unity, Facebook" +
                         DidYouMean(MeantAs(key, kNetworkKeys, true)));
    }

    // `theSwitch`: the more-games list's first record, whose show flag is all that is read of it.
    void CheckGame(const std::string& field, const std::string& where, std::string_view value,
                   bool theSwitch = false) {
        // `linked` records whether the walk got as far as the url item. A record with fewer than
        // three items never does, and its link is then tested as an empty one after the loop.
        CheckTooMany(field, where, value, kItemSeparator, kGameItemCount);
        Pieces items(value, kItemSeparator);
        std::string_view item;
        bool linked = false;
        for (std::size_t i = 0; i < kGameItemCount && items.Next(item); ++i) {
            if (i == kGameAppIdItem && !theSwitch && ValueOf(item).empty())
                Warn(field + ".appId",
                     where + " appId: the game has no app id, the first part of its pictures' file names");
            if (i == kGameUrlItem) {
                linked = true;
                // CheckLink runs for the switch record too, but the opener is asked only about
                // real games. When CheckLink has already reported the link, the opener test is
                // skipped, so one lost scheme doesn't produce two warnings.
                if (!CheckLink(field + ".url", where + " url", item) && !theSwitch)
                    CheckOpened(field + ".url", where + " url", ValueOf(item));
            }
            if (i == kGameShowAdsItem) CheckFlag(field + ".showAds", where + " showAds", ValueOf(item));
        }
        if (!linked && !theSwitch) CheckOpened(field + ".url", where + " url", {});
    }

    // A store link the game's URL opener refuses: a tap on the game's picture opens nothing.
    void CheckOpened(const std::string& field, const std::string& where, std::string_view link) {
        // An empty reason means that the opener accepts the link; any other text is quoted in the
        // warning as the cause.
        const std::string why = UrlOpener::Refusal(link);
        if (!why.empty())
            Warn(field, where + ": the game refuses to open " + Quoted(link) + " (" + why +
                            "); a tap on the game opens nothing");
    }

    // The catalogue: the records after the switch, each a game of the pages.
    void CheckCatalogue(std::string_view value) {
        const auto where = Where(kMoreGames);
        std::vector<std::string_view> ids;
        Pieces records(value, kRecordSeparator);
        std::string_view record;
        for (std::size_t i = 0; records.Next(record); ++i) {
            if (i == 0) continue;
            Pieces items(record, kItemSeparator);
            std::string_view item, id;
            // The walk stops after the app id item. A record too short to have one leaves `id`
            // empty.
            for (std::size_t k = 0; k <= kGameAppIdItem && items.Next(item); ++k)
                if (k == kGameAppIdItem) id = ValueOf(item);
            if (!id.empty())
                if (auto same = std::find(ids.begin(), ids.end(), id); same != ids.end())
                    Warn("moreGameList." + std::to_string(i) + ".appId",
                         where + " record " + std::to_string(i) + " appId: " + Quoted(id) + " is record " +
                             std::to_string(same - ids.begin() + 1) +
                             "'s game again; the pages show it twice");
            // Empty and repeated ids are stored as well. Skipping them would shift the later
            // positions and give wrong record numbers, and the size would no longer be the number
            // of games.
            ids.push_back(id);
        }
        // With 10 games and 8 slots, records 9 to 10 are reported as not shown.
        if (ids.size() > kMoreGamePageSlots)
            Warn("moreGameList", where + ": " + std::to_string(ids.size()) +
                                     " games after the switch record; the pages show " +
                                     std::to_string(kMoreGamePageSlots) + ", records " +
                                     std::to_string(kMoreGamePageSlots + 1) + " to " +
                                     std::to_string(ids.size()) + " are not shown");
    }

    // Only values that were probably meant as on are reported: "YES", " yes " and "1" warn, while
    // "no", an empty value or any other word reads as off in silence.
    void CheckFlag(const std::string& field, const std::string& where, std::string_view value) {
        if (IsYes(value)) return;
        static constexpr std::array<std::string_view, 4> kMeantAsOn{"yes", "true", "on", "1"};
        const auto lower = Lower(Trimmed(value));
        if (std::find(kMeantAsOn.begin(), kMeantAsOn.end(), lower) != kMeantAsOn.end())
            Warn(field, where + ": " + Quoted(value) + " reads as off; only \"Yes\" or \"yes\" switch it on");
    }

    // A link written without a label loses its scheme to the label cut: "store:x" reads as "x" and
    // "https://host/x" as "//host/x". True when it says so.
    bool CheckLink(const std::string& field, const std::string& where, std::string_view raw) {
        static constexpr std::array<std::string_view, 6> kSchemes{"http",  "https",     "market",
                                                                  "store", "itms-apps", "itms-appss"};
        const auto value = ValueOf(raw);
        if (value.find(kLabelSeparator) != std::string_view::npos) return false;
        const auto label = Lower(LabelOf(raw));
        const bool schemeLabel = std::find(kSchemes.begin(), kSchemes.end(), label) != kSchemes.end();
        // Either sign is enough: a label that is a known scheme, or a value starting with "//",
        // which also catches schemes that are not in the list.
        if (!schemeLabel && value.substr(0, 2) != "//") return false;
        Warn(field, where + ": the link " + Quoted(raw) + " has no label and reads as " + Quoted(value) +
                        "; write a label in front of it");
        return true;
    }

    std::vector<LintWarning> warnings_;
};

}  // namespace

std::vector<LintWarning> LintAdsConfigFields(std::string_view text) {
    return Linter().Run(text);
}

std::vector<std::string> LintAdsConfig(std::string_view text) {
    std::vector<std::string> lines;
    // The loop keeps the returned vector alive to its end, so each message can be moved out of it
    // instead of copied.
    for (auto& w : LintAdsConfigFields(text)) lines.push_back(std::move(w.message));
    return lines;
}

}  // namespace rl
