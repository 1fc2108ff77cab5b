#pragma once
// The parsed ad configuration: the one text that steers every ad and cross-promotion decision of a
// run. Filled once per run from the server's reply (or the shipped fallback text); readers see the
// defaults below until then.
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdsRecords.h"

namespace rl {

class AdsDataHelper {
public:
    int sno = 0;
    std::string comId;
    std::string appId;
    std::string url;
    bool showRate = true;
    bool showBanner = false;
    bool showCBanner = false;
    bool showRewardedVideo = false;
    bool showNotification = false;
    bool showShare = false;
    MoreGameDetail exitGame;
    MoreGameDetail featureGame;
    MoreGameDetail bigAdGame;
    Adstiming adsTiming;
    AdsPages adsPages;
    std::vector<MoreGameDetail> moreGameList;
    std::string strFull;
    // The values of sections 4 to 16, 18 and 19. A section that the text does not reach keeps its
    // string, and its field is then parsed from that string.
    std::string strExitgame;
    std::string strFeaturegame;
    std::string strBigAdGame;
    std::string strMoreGames;
    std::string strRateGame;
    std::string strAdstiming;
    std::string strAdspages;
    std::string strBanner;
    std::string strCBanner;
    std::string strRewardedVideo;
    std::string strNotification;
    std::string strShare;
    std::string strVisitordetail;
    std::string strVersionBaseDisable;
    std::string strPriorityBaseDisable;
    VersionToDisable versionToDisable;
    VisitorDetail visitorDetail;

    // Parses `text` into the fields above for a build whose version name is `appVersion`. When that
    // version is listed for switch-off, `isAdsdisable` (the placement controller's flag) is set; it is
    // never cleared here. Never fails: a text of the wrong shape leaves fields as the format says.
    void Initialize(std::string_view text, std::string_view appVersion, bool& isAdsdisable);

    // The debug-log lines written by the last Initialize, in order.
    const std::vector<std::string>& ParseLog() const { return parseLog_; }

private:
    void StoreSections();
    void ParseMoreGames();
    void ParseFlags();
    void ParsePages();
    void ParseTiming();
    void ParseVisitor();
    void ParseVersionList();
    void SwitchOffVersion(std::string_view appVersion, bool& isAdsdisable);
    void ParsePriorities();
    void Log(std::string_view line);

    std::vector<std::string> parseLog_;
};

// One game record: items cut at "|" give comId, appId, url, extraImageName and showAds.
MoreGameDetail ParseGameRecord(std::string_view value);

}  // namespace rl
