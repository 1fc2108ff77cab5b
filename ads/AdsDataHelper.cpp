/*
 * Turns the configuration text into typed fields in two stages. StoreSections first copies section
 * values into the str fields by position, then the Parse methods read those strings instead of the
 * text. A section that the text does not reach is therefore parsed from whatever its string
 * already held. SwitchOffVersion overrides results of the games, flags and version list, so it has
 * to run after all three.
 */
#include "ads/AdsDataHelper.h"

#include <array>
#include <cstddef>

#include "ads/AdsConfigText.h"
#include "platform/core/log.h"

namespace rl {

using namespace adsconfig;

// Starts from a default MoreGameDetail, so a record with too few items keeps the defaults for the
// rest, and nothing carries over from an earlier parse.
MoreGameDetail ParseGameRecord(std::string_view value) {
    MoreGameDetail game;
    // Indexed by item position. The last slot is null because showAds is a bool, and the
    // kGameShowAdsItem branch below keeps that slot from being used.
    std::array<std::string*, kGameItemCount> fields{&game.comId, &game.appId, &game.url, &game.extraImageName,
                                                    nullptr};
    Pieces items(value, kItemSeparator);
    std::string_view item;
    for (std::size_t i = 0; i < kGameItemCount && items.Next(item); ++i) {
        if (i == kGameShowAdsItem)
            game.showAds = IsYes(ValueOf(item));
        else
            fields[i]->assign(ValueOf(item));
    }
    return game;
}

void AdsDataHelper::Initialize(std::string_view text, std::string_view appVersion, bool& isAdsdisable) {
    parseLog_.clear();
    // The text is copied before it is cut, so the section views in StoreSections point into a
    // string this object owns.
    strFull.assign(text);
    StoreSections();
    exitGame = ParseGameRecord(strExitgame);
    featureGame = ParseGameRecord(strFeaturegame);
    bigAdGame = ParseGameRecord(strBigAdGame);
    ParseMoreGames();
    ParseFlags();
    ParsePages();
    ParseTiming();
    ParseVisitor();
    ParseVersionList();
    // Must follow the parsing of games, more-games list, flags and version list. If it ran
    // earlier, those steps would overwrite the switches it turns off.
    SwitchOffVersion(appVersion, isAdsdisable);
    ParsePriorities();
}

void AdsDataHelper::StoreSections() {
    // The index is the section's position, so the order must match the Section enum. A null entry
    // marks a section that is not stored as a string.
    const std::array<std::string*, kSectionCount> held{
        nullptr,  // sno: read as a number
        &comId,
        &appId,
        &url,
        &strAdspages,
        &strAdstiming,
        &strExitgame,
        &strFeaturegame,
        &strBigAdGame,
        &strMoreGames,
        &strRateGame,
        &strBanner,
        &strCBanner,
        &strRewardedVideo,
        &strNotification,
        &strShare,
        &strVisitordetail,
        nullptr,  // reserved: not read
        &strVersionBaseDisable,
        &strPriorityBaseDisable,
    };
    Pieces sections(strFull, kSectionSeparator);
    std::string_view section;
    // Sections after the last known one are never looked at.
    for (std::size_t i = 0; i < held.size() && sections.Next(section); ++i) {
        const auto value = ValueOf(section);
        if (i == kSno) {
            // ParseInteger leaves sno as it was on failure, so without the reset a bad value would
            // keep the number from an earlier parse.
            if (!ParseInteger(value, sno)) sno = 0;
        } else if (held[i]) {
            held[i]->assign(value);
        }
    }
}

void AdsDataHelper::ParseMoreGames() {
    // The list is rebuilt in full. Even an empty string yields one record, so the list holds at
    // least one entry afterwards.
    moreGameList.clear();
    moreGameList.reserve(CountPieces(strMoreGames, kRecordSeparator));
    Pieces records(strMoreGames, kRecordSeparator);
    std::string_view record;
    while (records.Next(record)) moreGameList.push_back(ParseGameRecord(record));
}

void AdsDataHelper::ParseFlags() {
    // Assigned in every parse: a missing section switches its flag off.
    showRate = IsYes(strRateGame);
    showBanner = IsYes(strBanner);
    showCBanner = IsYes(strCBanner);
    showRewardedVideo = IsYes(strRewardedVideo);
    showNotification = IsYes(strNotification);
    showShare = IsYes(strShare);
}

// Items are matched to pages by position through the member pointers in kAdsPagesItemOrder. Pages
// past the last item keep their value.
void AdsDataHelper::ParsePages() {
    Pieces items(strAdspages, kItemSeparator);
    std::string_view item;
    for (std::size_t i = 0; i < kAdsPagesItemOrder.size() && items.Next(item); ++i)
        (adsPages.*kAdsPagesItemOrder[i]).assign(ValueOf(item));
}

void AdsDataHelper::ParseTiming() {
    const std::array<int*, kTimingItemCount> fields{&adsTiming.interstitial, &adsTiming.video};
    Pieces items(strAdstiming, kItemSeparator);
    std::string_view item;
    // With "a:20|b:x" the interstitial interval becomes 20 and the video interval 30. An item that
    // is absent, unlike one that is present but empty, leaves its field unchanged.
    for (std::size_t i = 0; i < fields.size() && items.Next(item); ++i)
        if (!ParseInteger(ValueOf(item), *fields[i])) *fields[i] = kNotAnIntervalValue;
}

void AdsDataHelper::ParseVisitor() {
    visitorDetail.whole = strVisitordetail;
    // The four detail items are read from this section's own value. Cutting the whole text instead
    // would fill them from whatever ";" an earlier or later section happens to hold (a store link,
    // the version list, the priority keys).
    const std::array<std::string*, kVisitorItemCount> fields{
        &visitorDetail.ipAddress, &visitorDetail.countryCode, &visitorDetail.country, &visitorDetail.city};
    Pieces items(strVisitordetail, kListSeparator);
    std::string_view item;
    // The first two items are stepped over and remain visible only in whole. In "a;b;c;d", "c" at
    // position 2 goes to ipAddress and "d" to countryCode. Items are stored as they stand, without
    // a label cut.
    for (std::size_t i = 0; i < kVisitorFirstItem + fields.size() && items.Next(item); ++i)
        if (i >= kVisitorFirstItem) fields[i - kVisitorFirstItem]->assign(item);
}

void AdsDataHelper::ParseVersionList() {
    // The list is the parsed section, not a history: a second parse must not keep switching off a
    // version that the new text no longer names.
    versionToDisable.ver.clear();
    Pieces items(strVersionBaseDisable, kListSeparator);
    std::string_view item;
    while (items.Next(item)) versionToDisable.ver.emplace_back(item);
}

void AdsDataHelper::SwitchOffVersion(std::string_view appVersion, bool& isAdsdisable) {
    for (const auto& entry : versionToDisable.ver) {
        // Versions must match exactly, so "1.2" does not switch off "1.2.0". Skipping empty
        // entries keeps an empty list, which parses as one empty entry, from matching an empty
        // appVersion.
        if (entry.empty() || entry != appVersion) continue;
        Log("Has Same Version");
        exitGame.showAds = false;
        featureGame.showAds = false;
        bigAdGame.showAds = false;
        isAdsdisable = true;
        showRewardedVideo = false;
        // Of the more-games list, just the first record is switched off. The list has to be parsed
        // by now for this to take effect.
        if (!moreGameList.empty()) moreGameList.front().showAds = false;
    }
}

void AdsDataHelper::ParsePriorities() {
    const std::array<std::string*, kPriorityItemCount> fields{
        &adsTiming.priorityInt, &adsTiming.priorityVideo, &adsTiming.priorityReward};
    Pieces items(strPriorityBaseDisable, kListSeparator);
    std::string_view item;
    // Keys are stored without being checked against kNetworkKeys, and a chain without an item
    // keeps its earlier key.
    for (std::size_t i = 0; i < fields.size() && items.Next(item); ++i) fields[i]->assign(item);
}

void AdsDataHelper::Log(std::string_view line) {
    parseLog_.emplace_back(line);
    Debug::Log(line);
}

}  // namespace rl
