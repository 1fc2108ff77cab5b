/*
 * Checks how an ads configuration text, twenty sections joined by "#", becomes the fields of
 * AdsDataHelper, and what LintAdsConfig reports about texts with slips in them. Text builds such a
 * text from a map of section numbers, Parse runs it through Initialize on a new object, and Preset
 * supplies an object with recognisable old values for tests about what survives a parse. The lint
 * tests start from CleanSections, which must give no warnings, change it, and compare the
 * resulting warnings by their wording. The tests share no objects, but two of them read
 * content/defaultServerData.txt from the source tree.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ads/AdsConfigLint.h"
#include "ads/AdsDataHelper.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "redline_version.h"
#include "tests/support/trace_recorder.h"

namespace rl {

// Readable failure messages for the records.
void PrintTo(const MoreGameDetail& g, std::ostream* os) {
    *os << "{" << g.comId << "|" << g.appId << "|" << g.url << "|" << g.extraImageName << "|"
        << (g.showAds ? "Yes" : "No") << "}";
}
// googletest finds PrintTo by argument-dependent lookup, so these overloads have to sit in rl
// beside the record types. Moved into the unnamed namespace below, they would no longer be found
// and failures would fall back to the default printing.
void PrintTo(const VisitorDetail& v, std::ostream* os) {
    *os << "{" << v.ipAddress << "|" << v.countryCode << "|" << v.country << "|" << v.city << "|" << v.whole
        << "}";
}
void PrintTo(const Adstiming& t, std::ostream* os) {
    *os << "{" << t.interstitial << "|" << t.video << "|" << t.priorityInt << "|" << t.priorityVideo << "|"
        << t.priorityReward << "}";
}
void PrintTo(const AdsPages& p, std::ostream* os) {
    *os << "{";
    // Walks the member pointers in list order, so the nth value printed is the page filled by the
    // nth item of section 4.
    for (auto page : kAdsPagesItemOrder) *os << p.*page << "|";
    *os << "}";
}

namespace {

// A text of `count` sections; the sections not given are empty.
std::string Text(const std::map<int, std::string>& given, int count = 20) {
    // The separator goes before each section except the first, so `count` sections give count - 1
    // "#" characters. Text({{3, "u"}}) is "###u" followed by 16 more "#". A key of `count` or
    // above is never looked up and drops out silently, which one lint test uses to cut a text
    // short.
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += '#';
        if (auto it = given.find(i); it != given.end()) text += it->second;
    }
    return text;
}

// Initialize hands back the switch-off result through a reference parameter, so the flag is kept
// here next to the object it belongs to.
struct Parsed {
    AdsDataHelper config;
    bool isAdsdisable = false;
};

// The flag starts false and the object is new, so whatever a test sees afterwards comes from the
// text or from the defaults. Tests that don't care about the version switch-off can rely on "7.7",
// which none of them lists in section 18.
Parsed Parse(std::string_view text, std::string_view version = "7.7") {
    Parsed p;
    p.config.Initialize(text, version, p.isAdsdisable);
    return p;
}

// Starts from values that differ from every default, so "left unchanged" is visible.
AdsDataHelper Preset() {
    // Only pages, timing and visitor details get marker values. The held section strings, flags
    // and game records stay at their defaults, so a section that a text doesn't reach is still
    // parsed from an empty string.
    AdsDataHelper h;
    for (auto page : kAdsPagesItemOrder) h.adsPages.*page = "keep";
    h.adsTiming = {11, 22, "pi", "pv", "pr"};
    h.visitorDetail = {"ip", "cc", "country", "city", "whole"};
    return h;
}

// Binary mode keeps line breaks as they are on disk, which matters because the lint reports a
// trailing one. A file that can't be opened yields an empty string rather than an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// --- sections and values ---

TEST(AdsConfigSections, ValueIsEverythingAfterTheFirstColonWithNothingTrimmed) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"url:store:dragracer", "store:dragracer"},
        {"https://host.invalid/x", "//host.invalid/x"},
        {"no label", "no label"},
        {"u: a b ", " a b "},
        {"u::", ":"},
        {":", ""},
        {"", ""},
    };
    for (const auto& [section, url] : cases) {
        SCOPED_TRACE(section);
        EXPECT_EQ(Parse(Text({{3, section}})).config.url, url);
    }
}

TEST(AdsConfigSections, OnlyThePositionCountsAndEmptySectionsKeepTheirPlace) {
    struct Case {
        std::string text;
        std::string comId, appId, url;
    };
    // An empty section still takes up a position. In "0##a:two" the app id is section 2 and the
    // com id is empty, and in "#c:one" the leading separator makes section 0 empty, so "one" lands
    // in section 1. Labels play no part in the choice of field.
    const std::vector<Case> cases{
        {"0#c:one#a:two#u:three", "one", "two", "three"},
        {"0##a:two", "", "two", ""},
        {"0#c:one#", "one", "", ""},
        {"#c:one", "one", "", ""},
        {"0#c:o:n:e#a#u", "o:n:e", "a", "u"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto p = Parse(c.text);
        EXPECT_EQ(p.config.comId, c.comId);
        EXPECT_EQ(p.config.appId, c.appId);
        EXPECT_EQ(p.config.url, c.url);
    }
}

TEST(AdsConfigSections, EachHeldStringIsItsSectionsValue) {
    std::map<int, std::string> given;
    // Each value carries its own section number, so a field filled from the wrong section shows up
    // as the wrong number.
    for (int i = 0; i < 20; ++i) given[i] = "label:v" + std::to_string(i);
    given[20] = "s20:Yes";  // beyond the known sections: ignored
    const auto text = Text(given, 21);
    const auto c = Parse(text).config;

    // The full text is kept unshortened, including section 20, which no field uses.
    EXPECT_EQ(c.strFull, text);
    // Pairs a pointer to each field with the value expected there, so one loop can compare them.
    // The pointers refer into `c`, which has to stay alive until the loop is done. Sections 0 and
    // 17 have no row: section 0 is read as a number elsewhere, and no held string is checked for
    // 17.
    const std::vector<std::pair<const std::string*, std::string>> held{
        {&c.comId, "v1"},
        {&c.appId, "v2"},
        {&c.url, "v3"},
        {&c.strAdspages, "v4"},
        {&c.strAdstiming, "v5"},
        {&c.strExitgame, "v6"},
        {&c.strFeaturegame, "v7"},
        {&c.strBigAdGame, "v8"},
        {&c.strMoreGames, "v9"},
        {&c.strRateGame, "v10"},
        {&c.strBanner, "v11"},
        {&c.strCBanner, "v12"},
        {&c.strRewardedVideo, "v13"},
        {&c.strNotification, "v14"},
        {&c.strShare, "v15"},
        {&c.strVisitordetail, "v16"},
        {&c.strVersionBaseDisable, "v18"},
        {&c.strPriorityBaseDisable, "v19"},
    };
    for (const auto& [field, value] : held) EXPECT_EQ(*field, value);
    // "v19" contains no ";", so the whole value is the first priority. Likewise "v10" in section
    // 10 is neither "Yes" nor "yes", which leaves showRate off.
    EXPECT_EQ(c.adsTiming.priorityInt, "v19");
    EXPECT_FALSE(c.showRate);
}

// The text has only sections 0 to 3, so the strings set by hand for the banner and the game list
// are not overwritten, yet they are still parsed. An object that is initialised twice can
// therefore carry results over from a longer earlier text.
TEST(AdsConfigSections, AnUnreachedSectionIsParsedFromTheStringItAlreadyHeld) {
    AdsDataHelper h;
    h.strBanner = "Yes";
    h.strMoreGames = "c:x|a:kept|u:-|i:-|s:Yes";
    bool off = false;
    h.Initialize("5#c:only four#a#u", "7.7", off);
    EXPECT_TRUE(h.showBanner);
    ASSERT_EQ(h.moreGameList.size(), 1u);
    EXPECT_EQ(h.moreGameList[0].appId, "kept");
    // "5" has no label and is its own value.
    EXPECT_EQ(h.sno, 5);
}

// Splitting an empty string gives one empty item, not zero items. That is why the first page and
// the first priority become "" while the second ones keep their preset values, and why the game
// list and the version list each end up with one empty element.
TEST(AdsConfigSections, TextsThatStopEarlyParseTheRestAsEmpty) {
    for (std::string text : {"", "sno:5", "nothing here separates anything"}) {
        SCOPED_TRACE(text);
        AdsDataHelper h = Preset();
        bool off = false;
        h.Initialize(text, "", off);
        EXPECT_FALSE(h.showRate || h.showBanner || h.showCBanner || h.showRewardedVideo ||
                     h.showNotification || h.showShare);
        EXPECT_EQ(h.adsPages.menu, "");
        EXPECT_EQ(h.adsPages.settings, "keep");
        EXPECT_EQ(h.adsTiming.interstitial, 30);  // the one empty item is not an integer
        EXPECT_EQ(h.adsTiming.video, 22);
        EXPECT_EQ(h.moreGameList, std::vector<MoreGameDetail>{MoreGameDetail{}});
        EXPECT_EQ(h.exitGame, MoreGameDetail{});
        EXPECT_EQ(h.versionToDisable.ver, std::vector<std::string>{""});
        EXPECT_EQ(h.adsTiming.priorityInt, "");
        EXPECT_EQ(h.adsTiming.priorityVideo, "pv");
        // The version passed in is "" and the version list holds one "" entry, but empty entries
        // are not allowed to match, so nothing is switched off or logged.
        EXPECT_FALSE(off);
        EXPECT_TRUE(h.ParseLog().empty());
    }
}

// --- numbers ---

TEST(AdsConfigNumbers, SnoIsADecimalIntOrZero) {
    // Blanks around the number and one sign are accepted, and anything left over after the digits
    // makes the result 0. The limits are exact: 2147483647 is kept and 2147483648 gives 0 instead
    // of wrapping or stopping at the maximum.
    const std::vector<std::pair<std::string, int>> cases{
        {"12", 12},
        {" 12\t", 12},
        {"+7", 7},
        {"-3", -3},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999999", 0},
        {"", 0},
        {"  ", 0},
        {"+", 0},
        {"+-1", 0},
        {"1.5", 0},
        {"1 2", 0},
        {"0x10", 0},
        {"12a", 0},
    };
    for (const auto& [value, sno] : cases) {
        SCOPED_TRACE(value);
        // No "#" is needed here, since section 0 is the whole text.
        EXPECT_EQ(Parse("sno:" + value).config.sno, sno);
    }
}

TEST(AdsConfigNumbers, TimingItemsSetIntervalsAndANonIntegerSetsThirty) {
    struct Case {
        std::string value;
        int interstitial, video;
    };
    // Preset starts from 11 and 22, so a 22 in the result means the second item was absent. "a:45"
    // gives 45 and 22, but "i:|v:" has two items that are present and not integers, so both become
    // 30. Zero and negative numbers are integers and are stored as they are. An overflowing item
    // counts as no integer and also gives 30, unlike section 0, where it gives 0.
    const std::vector<Case> cases{
        {"int:90|vid:x", 90, 30}, {"a:45", 45, 22}, {"", 30, 22},      {"i:x|v: -5 ", 30, -5},
        {"i:1|v:2|w:3", 1, 2},    {"1|2", 1, 2},    {"i:|v:", 30, 30}, {"i:99999999999|v:0", 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        AdsDataHelper h = Preset();
        bool off = false;
        // Two labels are cut in turn: first "timing:" from the section, then "int:" or "i:" from
        // each item.
        h.Initialize(Text({{5, "timing:" + c.value}}), "", off);
        EXPECT_EQ(h.adsTiming.interstitial, c.interstitial);
        EXPECT_EQ(h.adsTiming.video, c.video);
    }
}

// --- pages ---

TEST(AdsConfigPages, ItemsFillThePagesInListOrderNotInPageIdOrder) {
    // Each value equals its position in the list, so two swapped pages would show. The thirteenth
    // item, "m:12", has no page and must not disturb the twelve before it.
    const auto c = Parse(Text({{4, "p:a:0|b:1|c:2|d:3|e:4|f:5|g:6|h:7|i:8|j:9|k:10|l:11|m:12"}})).config;
    AdsPages want;
    want.menu = "0";
    want.settings = "1";
    want.levelSel = "2";
    want.upgrade = "3";
    want.store = "4";
    want.loading = "5";
    want.modeSel = "6";
    want.levelCom = "7";
    want.levelFail = "8";
    want.gameWin = "9";
    want.paused = "10";
    want.other = "11";
    EXPECT_EQ(c.adsPages, want);
}

TEST(AdsConfigPages, AShortListSetsOnlyTheFirstPages) {
    AdsDataHelper h = Preset();
    bool off = false;
    // Five items reach the first five pages. ":u" has an empty label and gives "u", and "ivr" has
    // no label and is taken whole.
    h.Initialize(Text({{4, "p:x:ad|menu:0|ivr|:u|s:c"}}), "", off);
    EXPECT_EQ(h.adsPages.menu, "ad");  // labels are free
    EXPECT_EQ(h.adsPages.settings, "0");
    EXPECT_EQ(h.adsPages.levelSel, "ivr");  // an item without a label is its own value
    EXPECT_EQ(h.adsPages.upgrade, "u");
    EXPECT_EQ(h.adsPages.store, "c");
    for (auto page : {&AdsPages::loading, &AdsPages::modeSel, &AdsPages::levelCom, &AdsPages::levelFail,
                      &AdsPages::gameWin, &AdsPages::paused, &AdsPages::other})
        EXPECT_EQ(h.adsPages.*page, "keep");
}

// --- game records ---

TEST(AdsConfigGames, ShowAdsIsOnOnlyForExactlyYesOrLowercaseYes) {
    // The flag is compared as it stands, with no trimming and no folding of case, so " Yes" and
    // "YES" both mean off.
    const std::vector<std::pair<std::string, bool>> cases{
        {"Yes", true},   {"yes", true}, {"YES", false}, {"true", false}, {" Yes", false},
        {"Yes ", false}, {"", false},   {"No", false},  {"y", false},    {"1", false},
    };
    for (const auto& [flag, on] : cases) {
        SCOPED_TRACE(flag);
        // The five items of a record are read by position: com id, app id, link, image name and
        // the ads flag.
        EXPECT_EQ(Parse(Text({{6, "e:c:s.|a:g|u:-|i:1|s:" + flag}})).config.exitGame.showAds, on);
    }
}

TEST(AdsConfigGames, EachRecordSectionFillsItsOwnRecord) {
    // The sixth item of the exit record, "extra:x", has no field and is dropped. The links keep
    // "store:" because only their "u:" label is cut.
    const auto c = Parse(Text({{6, "exit:c:e.|a:exitapp|u:store:exitapp|i:1|s:Yes|extra:x"},
                               {7, "feature:c:f.|a:featapp|u:store:featapp|i:2|s:yes"},
                               {8, "bigad:c:b.|a:bigapp|u:store:bigapp|i:3|s:No"}}))
                       .config;
    EXPECT_EQ(c.exitGame, (MoreGameDetail{"e.", "exitapp", "store:exitapp", "1", true}));
    EXPECT_EQ(c.featureGame, (MoreGameDetail{"f.", "featapp", "store:featapp", "2", true}));
    EXPECT_EQ(c.bigAdGame, (MoreGameDetail{"b.", "bigapp", "store:bigapp", "3", false}));
}

// Pages and timing keep old values when items are missing, but a game record is rebuilt from its
// defaults. With two items given, the old link, image and ads flag must be gone, or a new game
// would open the old game's link.
TEST(AdsConfigGames, ARecordIsFreshSoMissingItemsDoNotKeepOldValues) {
    AdsDataHelper h;
    h.exitGame = {"old.", "old", "store:old", "9", true};
    bool off = false;
    h.Initialize(Text({{6, "e:c:new.|a:new"}}), "", off);
    EXPECT_EQ(h.exitGame, (MoreGameDetail{"new.", "new", "", "", false}));
}

TEST(AdsConfigGames, AStoreLinkWithoutALabelLosesItsScheme) {
    // The same cut at the first colon applies to items: "url:store:x" loses "url", while a bare
    // "store:x" loses "store" and becomes "x".
    EXPECT_EQ(Parse(Text({{6, "e:c|a|url:store:x"}})).config.exitGame.url, "store:x");
    EXPECT_EQ(Parse(Text({{6, "e:c|a|store:x"}})).config.exitGame.url, "x");
}

TEST(AdsConfigGames, MoreGamesIsOneRecordPerPartInOrder) {
    struct Case {
        std::string value;
        std::vector<std::string> appIds;
        bool switchOn;
    };
    // Records are split at "!" and then each is split into its items. An empty value is still one
    // empty record and "!!" is three. A short record such as "c:s.|a:two" keeps its place with the
    // remaining fields at their defaults. `switchOn` is the ads flag of the first record, which
    // acts as the switch for the list.
    const std::vector<Case> cases{
        {"", {""}, false},
        {"c:-|a:-|u:-|i:-|s:Yes", {"-"}, true},
        {"c:-|a:-|u:-|i:-|s:No!c:s.|a:one|u:-|i:1|s:Yes!c:s.|a:two", {"-", "one", "two"}, false},
        {"!!", {"", "", ""}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        AdsDataHelper h;
        // Five old records are longer than any expected list, so a parse that appended to the
        // list, or overwrote it in place without shortening it, would fail here.
        h.moreGameList.assign(5, MoreGameDetail{"old.", "old", "", "", true});
        bool off = false;
        h.Initialize(Text({{9, "more:" + c.value}}), "", off);
        std::vector<std::string> appIds;
        for (const auto& g : h.moreGameList) appIds.push_back(g.appId);
        EXPECT_EQ(appIds, c.appIds);
        // front() needs a non-empty list, which holds because even an empty section yields one
        // record.
        EXPECT_EQ(h.moreGameList.front().showAds, c.switchOn);
    }
}

// --- flags ---

TEST(AdsConfigFlags, EachFlagSectionSwitchesOnlyItsOwnFlag) {
    // Pointers to members let the loops below name a flag by its section number and read it from
    // any parsed object.
    const std::vector<std::pair<int, bool AdsDataHelper::*>> flags{
        {10, &AdsDataHelper::showRate},         {11, &AdsDataHelper::showBanner},
        {12, &AdsDataHelper::showCBanner},      {13, &AdsDataHelper::showRewardedVideo},
        {14, &AdsDataHelper::showNotification}, {15, &AdsDataHelper::showShare},
    };
    for (const auto& [section, flag] : flags) {
        for (const std::string value : {"Yes", "yes", "YES", "true", " yes", ""}) {
            SCOPED_TRACE(std::to_string(section) + " " + value);
            const auto c = Parse(Text({{section, "f:" + value}})).config;
            const bool on = value == "Yes" || value == "yes";
            // Looks at the whole set of flags for each section and value, so a section that also
            // switched on a neighbour's flag would be caught. With section 11 set to "yes", only
            // showBanner may be true.
            for (const auto& [other, otherFlag] : flags) EXPECT_EQ(c.*otherFlag, other == section && on);
        }
    }
}

// --- visitor ---

TEST(AdsConfigVisitor, DetailItemsTwoToFiveComeFromTheVisitorSection) {
    // Split at ";", the items are 0 "a", 1 "b", 2 the address, 3 the country code, 4 the country
    // and 5 the city. The empty item after the last ";" is ignored, and `whole` keeps the
    // section's value with its separators.
    const auto c = Parse(Text({{16, "visitor:a;b;0.0.0.0;XX;Nowhere;Town;"}})).config;
    EXPECT_EQ(c.visitorDetail,
              (VisitorDetail{"0.0.0.0", "XX", "Nowhere", "Town", "a;b;0.0.0.0;XX;Nowhere;Town;"}));
}

TEST(AdsConfigVisitor, SemicolonsOfOtherSectionsNeverReachTheVisitorFields) {
    struct Case {
        std::map<int, std::string> sections;
        VisitorDetail want;
    };
    // Section 16 has to be cut out before its ";" list is split. Splitting the full text instead
    // would shift the items by the ";" in the link of the first case, and would fill the missing
    // fields from sections 18 and 19 in the second. Fields without an item keep the Preset values,
    // but `whole` is replaced each time, even by an empty value.
    const std::vector<Case> cases{
        // a ";" in an earlier section
        {{{3, "url:https://host.invalid/a;b"}, {16, "v:a;b;1.2.3.4;XX;Nowhere;Town;"}},
         {"1.2.3.4", "XX", "Nowhere", "Town", "a;b;1.2.3.4;XX;Nowhere;Town;"}},
        // a short visitor section followed by the ";" lists of sections 18 and 19
        {{{16, "v:a;b;1.2.3.4"}, {18, "d:0.9;1.0"}, {19, "p:Google;Unity;Facebook"}},
         {"1.2.3.4", "cc", "country", "city", "a;b;1.2.3.4"}},
        {{{16, "v:"}, {18, "d:0.9;1.0;2.0;3.0;4.0"}}, {"ip", "cc", "country", "city", ""}},
    };
    for (const auto& c : cases) {
        const auto text = Text(c.sections);
        SCOPED_TRACE(text);
        AdsDataHelper h = Preset();
        bool off = false;
        h.Initialize(text, "", off);
        EXPECT_EQ(h.visitorDetail, c.want);
    }
}

// --- version switch-off ---

std::string SwitchOffText(const std::string& versions) {
    // Turns on the things a version match is expected to switch off, plus the small banner, which
    // must survive it. Two records are needed in section 9 to tell a change to the first record
    // from a change to the whole list.
    return Text({{6, "e:c|a|u|i|s:Yes"},
                 {7, "f:c|a|u|i|s:Yes"},
                 {8, "b:c|a|u|i|s:Yes"},
                 {9, "m:c|a|u|i|s:Yes!c|a|u|i|s:Yes"},
                 {12, "cbanner:Yes"},
                 {13, "rewarded:Yes"},
                 {18, "disable:" + versions}});
}

TEST(AdsConfigSwitchOff, AListedVersionSwitchesOffAdsButNotTheSmallBanner) {
    // Declared before the subscription, whose callback holds a reference to it, so that it is
    // destroyed after it.
    std::vector<std::string> traced;
    // Has to be in place before Parse runs, because the log events are raised during Initialize.
    // Events of other kinds are skipped before "msg" is looked up.
    rl::test::Subscription listen([&](const TraceEvent& e) {
        if (e.ev == "log") traced.push_back(TraceValueText(*e.Find("msg")));
    });
    const auto p = Parse(SwitchOffText("0.9;1.0"), "1.0");

    const auto& c = p.config;
    EXPECT_TRUE(p.isAdsdisable);
    EXPECT_FALSE(c.exitGame.showAds || c.featureGame.showAds || c.bigAdGame.showAds);
    // Only the first record loses its flag. The records after it are left as the text gave them.
    EXPECT_FALSE(c.moreGameList[0].showAds);
    EXPECT_TRUE(c.moreGameList[1].showAds);
    EXPECT_FALSE(c.showRewardedVideo);
    EXPECT_TRUE(c.showCBanner);
    EXPECT_EQ(c.ParseLog(), std::vector<std::string>{"Has Same Version"});
    // The messages kept on the object and those sent to the trace must agree in text, number and
    // order.
    EXPECT_EQ(traced, c.ParseLog());
}

TEST(AdsConfigSwitchOff, OnlyAnExactlyEqualNonEmptyEntryMatches) {
    // Entries are compared whole, so neither a prefix such as "1" nor a longer "1.0.0" matches
    // "1.0", and blanks are significant on either side. Entries have no labels either: "v:1.0"
    // stays "v:1.0". The list ";" holds two empty entries, and an empty version name still matches
    // neither of them.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"0.9;1.0", "1"},
        {"0.9;1.0", "1.0.0"},
        {"0.9;1.0", " 1.0"},
        {"0.9;1.0", "1.0 "},
        {"0.9;1.0", ""},
        {";", ""},
        {"", ""},
        {"v:1.0", "1.0"},
    };
    for (const auto& [versions, version] : cases) {
        SCOPED_TRACE(versions + " vs '" + version + "'");
        const auto p = Parse(SwitchOffText(versions), version);
        EXPECT_FALSE(p.isAdsdisable);
        EXPECT_TRUE(p.config.showRewardedVideo && p.config.exitGame.showAds &&
                    p.config.moreGameList[0].showAds);
        EXPECT_TRUE(p.config.ParseLog().empty());
    }
}

TEST(AdsConfigSwitchOff, EveryMatchingEntryLogsOnce) {
    // The search goes on after the first match, so the two "1.0" entries around "0.9" give two log
    // lines.
    const auto p = Parse(SwitchOffText("1.0;0.9;1.0"), "1.0");
    EXPECT_EQ(p.config.ParseLog(), (std::vector<std::string>{"Has Same Version", "Has Same Version"}));
    EXPECT_TRUE(p.isAdsdisable);
}

TEST(AdsConfigSwitchOff, TheControllersFlagIsNeverCleared) {
    AdsDataHelper h;
    bool off = true;
    // Initialize may set the flag but leaves it alone when no entry matches. A caller that wants
    // the result of this parse alone has to pass in false.
    h.Initialize(SwitchOffText("0.9"), "1.0", off);
    EXPECT_TRUE(off);
}

TEST(AdsConfigSwitchOff, ParsingAgainReflectsOnlyTheNewText) {
    AdsDataHelper h;
    bool first = false, second = false;
    h.Initialize(SwitchOffText("0.9;1.0"), "1.0", first);
    // The version list and the log are replaced, not extended, and the rewarded flag comes back on
    // because section 13 is read again. This relies on the second text reaching those sections.
    h.Initialize(SwitchOffText("2.0"), "1.0", second);
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(h.versionToDisable.ver, std::vector<std::string>{"2.0"});
    EXPECT_TRUE(h.ParseLog().empty());
    EXPECT_TRUE(h.showRewardedVideo);
}

// --- priorities ---

TEST(AdsConfigPriorities, ItemsAreStoredWholeInChainOrder) {
    struct Case {
        std::string value;
        Adstiming want;
    };
    // Unlike the "|" items, these have no labels, so "x:Unity" is stored with its colon. Two
    // adjacent ";" store an empty second priority, which differs from a missing one: "Unity" alone
    // leaves "pv" and "pr" in place. A fourth item is dropped.
    const std::vector<Case> cases{
        {"Google;Unity;Facebook", {11, 22, "Google", "Unity", "Facebook"}},
        {"Unity", {11, 22, "Unity", "pv", "pr"}},
        {"a;b;c;d", {11, 22, "a", "b", "c"}},
        {"x:Unity;;Facebook", {11, 22, "x:Unity", "", "Facebook"}},
        {"", {11, 22, "", "pv", "pr"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        AdsDataHelper h = Preset();
        bool off = false;
        // Section 5 is given because the comparison covers the whole timing record. Left empty, it
        // would turn the interstitial interval into 30.
        h.Initialize(Text({{5, "t:11|22"}, {19, "priority:" + c.value}}), "", off);
        EXPECT_EQ(h.adsTiming, c.want);
    }
}

// --- size ---

TEST(AdsConfigSize, LongRunsOfEverySeparatorParseInOnePass) {
    // 131,072 separators are enough for repeated rescanning or copying of the remaining text to
    // stand out clearly against a single pass.
    constexpr std::size_t n = 1 << 17;
    struct Case {
        std::string name;
        std::string text;
        std::size_t records, versions;
    };
    // A run of n separators makes n + 1 parts, hence the n + 1 records and versions. The other
    // texts leave those two lists with their single empty element. In the "digits" case the "t:"
    // part is section 5, so both number readers meet a value far too long for an int.
    const std::vector<Case> cases{
        {"sections", std::string(n, '#'), 1, 1},
        {"colons", std::string(n, ':'), 1, 1},
        {"items", Text({{4, std::string(n, '|')}, {6, std::string(n, '|')}}), 1, 1},
        {"records", Text({{9, std::string(n, '!')}}), n + 1, 1},
        {"versions", Text({{16, std::string(n, ';')}, {18, std::string(n, ';')}}), 1, n + 1},
        {"digits", "sno:" + std::string(n, '7') + "#a#b#c#d#t:" + std::string(n, '9'), 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = std::chrono::steady_clock::now();
        // Both the parser and the lint run inside the measured time. The version is empty, which
        // cannot match the empty entries of the "versions" case, so that case doesn't produce a
        // log line for each of them.
        const auto p = Parse(c.text, "");
        const auto warnings = LintAdsConfig(c.text);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(p.config.moreGameList.size(), c.records);
        EXPECT_EQ(p.config.versionToDisable.ver.size(), c.versions);
        // Keeps the number of warnings in proportion to the separators, with a little room for
        // those about the text as a whole.
        EXPECT_LE(warnings.size(), n + 10);
        // One pass is milliseconds even under the sanitizers; anything quadratic is minutes.
        EXPECT_LT(took.count(), 5.0);
    }
}

// --- the maker's checks ---

// A text that the checks find nothing in; each case changes one section of it.
std::map<int, std::string> CleanSections() {
    // Returned by value, so a caller can change its copy without affecting the next case. Several
    // entries fix what must stay quiet: an empty "share:" counts as off, the same app may appear
    // in different sections, and the switch record of section 9 may have "-" for its link and app
    // id.
    return {
        {0, "sno:3"},
        {1, "comid:dev.redline."},
        {2, "appid:redline"},
        {3, "url:https://store.invalid/app/redline"},
        {4,
         "pages:menu:ad|settings:0|levelSel:0|upgrade:0|store:0|loading:on|modeSel:0|levelCom:ad|"
         "levelFail:u|gameWin:0|paused:0|other:0"},
        {5, "timing:int:90|vid:30"},
        {6, "exit:com:s.|app:a|url:market://details?id=s.a|img:1|show:Yes"},
        {7, "feature:com:s.|app:b|url:market://details?id=s.b|img:1|show:No"},
        {8, "bigad:com:s.|app:a|url:market://details?id=s.a|img:2|show:yes"},
        {9, "more:com:-|app:-|url:-|img:-|show:Yes!com:s.|app:b|url:market://details?id=s.b|img:1|show:Yes"},
        {10, "rate:Yes"},
        {11, "banner:No"},
        {12, "cbanner:no"},
        {13, "rewarded:Yes"},
        {14, "notification:yes"},
        {15, "share:"},
        {16, "visitor:a;b;0.0.0.0;XX;Nowhere;Town;"},
        {17, "extra:"},
        {18, "disable:0.9;1.0"},
        {19, "priority:Google;Unity;Facebook"},
    };
}

TEST(AdsConfigLint, ACleanTextAndTheShippedFallbackHaveNoFindings) {
    EXPECT_EQ(LintAdsConfig(Text(CleanSections())), std::vector<std::string>{});
    // The path is joined from two adjacent string literals, so REDLINE_SOURCE_DIR has to expand to
    // a quoted string.
    const auto fallback = ReadFile(REDLINE_SOURCE_DIR "/content/defaultServerData.txt");
    // An unreadable file would come back empty, and stopping here tells that apart from real
    // findings in its content.
    ASSERT_FALSE(fallback.empty());
    EXPECT_EQ(LintAdsConfig(fallback), std::vector<std::string>{});
}

TEST(AdsConfigLint, EachSlipIsReportedOnceWithItsPlace) {
    struct Case {
        int section;
        std::string value;
        std::string finding;
    };
    // Each value replaces one clean section and must give exactly one warning containing
    // `finding`, which may be just a part of the line. Places are counted from 0: "record 1" is
    // the first game after the switch record, and "items from 2 on" means the third item onwards.
    // For the loading page, "Off" still reads as off, while "OFF " with its blank and "0" read as
    // on. The three priorities are reported as interstitial, skip video and rewarded video, in
    // list order.
    const std::vector<Case> cases{
        {0, "sno:twelve", "section 0 (sno): \"twelve\" is not an integer; sno becomes 0"},
        {3, "https://store.invalid/app/redline",
         "section 3 (url): the link \"https://store.invalid/app/redline\" "
         "has no label and reads as \"//store.invalid/app/redline\""},
        {4, "pages:a:0|b:0|c:0|d:0|e:0|f:on|g:0|h:0|i:0|j:0|k:0|l:0|m:0",
         "section 4 (adsPages): 13 items; items from 12 on are ignored"},
        {4, "pages:a:0|b:0|c:0",
         "section 4 (adsPages): only 3 of 12 items; the later pages keep their value"},
        {5, "timing:int:90|vid:x",
         "section 5 (adsTiming) video: \"x\" is not an integer; the interval becomes 30"},
        {5, "timing:int:90|vid:30|extra:5", "section 5 (adsTiming): 3 items; items from 2 on are ignored"},
        {6, "exit:com:s.|app:a|store:a|img:1|show:Yes",
         "section 6 (exitGame) url: the link \"store:a\" has no label and reads as \"a\""},
        {7, "feature:com:s.|app:b|url:market://details?id=s.b|img:1|show:true",
         "section 7 (featureGame) showAds: \"true\" reads as off; only \"Yes\" or \"yes\" switch it on"},
        {8, "bigad:com:s.|app:a|url:market://details?id=s.a|img:2|show:Yes|extra",
         "section 8 (bigAdGame): 6 items"},
        {9, "more:com:-|app:-|url:-|img:-|show:Yes!com:s.|app:b|url:market://details?id=s.b|img:1|show:YES",
         "section 9 (moreGameList) record 1 showAds: \"YES\" reads as off"},
        {12, "cbanner:YES", "section 12 (showCBanner): \"YES\" reads as off"},
        {15, "share: yes", "section 15 (showShare): \" yes\" reads as off"},
        {19, "priority:Google;Unity;Facebook;Google", "section 19 (priorities): 4 items; items from 3 on"},
        // Page codes are matched letter for letter; the loading page holds a switch.
        {4,
         "pages:menu:Ad|settings:0|levelSel:0|upgrade:0|store:0|loading:on|modeSel:0|levelCom:ad|levelFail:u|"
         "gameWin:0|paused:0|other:0",
         "section 4 (adsPages) menu: \"Ad\" is no action code; the page shows nothing; did you mean \"ad\"?"},
        {4,
         "pages:menu:ad|settings:0|levelSel:0|upgrade:0|store:0|loading:on|modeSel:0|levelCom:ad "
         "|levelFail:u|gameWin:0|paused:0|other:0",
         "section 4 (adsPages) levelCom: \"ad \" is no action code; the page shows nothing; did you mean "
         "\"ad\"?"},
        {4,
         "pages:menu:ad|settings:0|levelSel:0|upgrade:0|store:0|loading:on|modeSel:0|levelCom:ad|levelFail:u|"
         "gameWin:0|paused:banner|other:0",
         "section 4 (adsPages) paused: \"banner\" is no action code; the page shows nothing; did you mean "
         "\"Banner\"?"},
        {4,
         "pages:menu:ad|settings:0|levelSel:0|upgrade:0|store:0|loading:on|modeSel:0|levelCom:ad|levelFail:u|"
         "gameWin:0|paused:0|other:popup",
         "section 4 (adsPages) other: \"popup\" is no action code; the page shows nothing"},
        {4,
         "pages:menu:ad|settings:0|levelSel:0|upgrade:0|store:0|loading:OFF "
         "|modeSel:0|levelCom:ad|levelFail:u|gameWin:0|paused:0|other:0",
         "section 4 (adsPages) loading: \"OFF \" reads as on (the blanks count); write \"on\" or \"off\""},
        {4,
         "pages:menu:ad|settings:0|levelSel:0|upgrade:0|store:0|loading:Off|modeSel:0|levelCom:ad|levelFail:"
         "u|gameWin:0|paused:0|other:0",
         "section 4 (adsPages) loading: \"Off\" reads as off; write \"on\" or \"off\""},
        {4,
         "pages:menu:ad|settings:0|levelSel:0|upgrade:0|store:0|loading:0|modeSel:0|levelCom:ad|levelFail:u|"
         "gameWin:0|paused:0|other:0",
         "section 4 (adsPages) loading: \"0\" reads as on; write \"on\" or \"off\""},
        {5, "timing:int:0|vid:30",
         "section 5 (adsTiming) interstitial: \"0\" is not above 0 seconds; every request passes the "
         "interval test"},
        {5, "timing:int:90|vid: -5", "section 5 (adsTiming) video: \" -5\" is not above 0 seconds"},
        {18, "disable:0.9;1.0 ",
         "section 18 (versionToDisable) entry 1: \"1.0 \" has blanks, so it equals no build's version name"},
        {18, "disable: 0.9;1.0", "section 18 (versionToDisable) entry 0: \" 0.9\" has blanks"},
        {19, "priority:facebook;Unity;Facebook",
         "section 19 (priorities) interstitial: \"facebook\" is no network key; the chain runs in the "
         "default order "
         "Google, Unity, Facebook; did you mean \"Facebook\"?"},
        {19, "priority:Google;Unity;Facebok",
         "section 19 (priorities) rewarded video: \"Facebok\" is no network key; "
         "the chain runs in the default order Google, Unity, Facebook; did you mean \"Facebook\"?"},
        {19, "priority:Google;Chartboost;Unity",
         "section 19 (priorities) skip video: \"Chartboost\" is no network key; "
         "the chain runs in the default order Google, Unity, Facebook"},
    };
    for (const auto& c : cases) {
        // A new copy for each case, so one slip can't add warnings to the next.
        auto sections = CleanSections();
        sections[c.section] = c.value;
        const auto warnings = LintAdsConfig(Text(sections));
        SCOPED_TRACE(c.value);
        // Stops before the index below if there are no warnings. The printed text guards against
        // the empty list in the same way.
        ASSERT_EQ(warnings.size(), 1u) << (warnings.empty() ? "" : warnings[0]);
        EXPECT_NE(warnings[0].find(c.finding), std::string::npos) << warnings[0];
    }
}

// A warning quotes at most 80 characters of a value, escaped, so that a huge or binary field still
// makes one short printable line.
TEST(AdsConfigLint, QuotedValuesAreCutAndEscaped) {
    const std::string where = "section 0 (sno): ";
    const std::string tail = " is not an integer; sno becomes 0";
    // A value this large shows that the length of a warning depends on the limit and not on the
    // input.
    const std::string huge(50'000'000, 'x');
    const std::string accents = [] {
        std::string s;
        for (int i = 0; i < 100; ++i) s += "\xc3\xa9";  // é
        return s;
    }();
    // The limit counts characters, not bytes: 100 two-byte letters are cut after 80, which is 160
    // bytes, while the number in brackets is the full length of 200 bytes. Exactly 80 characters
    // are quoted without a cut. Control characters, quotes and backslashes are escaped, and so is
    // the lone byte 0x80, which is not valid UTF-8, whereas a well-formed accented letter is left
    // as it is.
    const std::vector<std::pair<std::string, std::string>> cases{
        {huge, "\"" + std::string(80, 'x') + "\"... (50000000 bytes)"},
        {std::string(80, 'y'), "\"" + std::string(80, 'y') + "\""},
        {"a\nb\rc\td\x01\x7f\"\\", "\"a\\nb\\rc\\td\\x01\\x7f\\\"\\\\\""},
        {std::string("\x80z", 2), "\"\\x80z\""},
        {accents, "\"" + accents.substr(0, 160) + "\"... (200 bytes)"},
    };
    for (const auto& [value, quoted] : cases) {
        auto sections = CleanSections();
        sections[0] = "sno:" + value;
        const auto warnings = LintAdsConfig(Text(sections));
        ASSERT_EQ(warnings.size(), 1u);
        // Compares the complete line, so nothing may follow the cut value except the usual ending.
        EXPECT_EQ(warnings[0], where + quoted + tail);
    }
}

TEST(AdsConfigLint, TheShapeOfTheWholeTextIsReported) {
    const auto clean = Text(CleanSections());
    // The line break also spoils the last section's value, the rewarded chain's key.
    const std::string spoiled = "section 19 (priorities) rewarded video: \"Facebook\\";
    // A short text gives a single warning naming the missing range, not one for each absent
    // section. The line break gives two: one for the key it alters and one for the text itself.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {Text(CleanSections(), 5), {"the text has 5 of the 20 sections; sections 5 to 19 are missing"}},
        {clean + "#x:1#y:2", {"the text has 22 sections; sections from 20 on are ignored"}},
        {clean + "\n", {spoiled, "the text ends with a line break"}},
        {clean + "\r\n", {spoiled, "the text ends with a line break"}},
    };
    for (const auto& [text, findings] : cases) {
        SCOPED_TRACE(findings.back());
        const auto warnings = LintAdsConfig(text);
        ASSERT_EQ(warnings.size(), findings.size()) << (warnings.empty() ? "" : warnings[0]);
        // Compared index by index, so the order counts too: the warning about the section comes
        // before the one about the text's end.
        for (std::size_t i = 0; i < findings.size(); ++i)
            EXPECT_NE(warnings[i].find(findings[i]), std::string::npos) << warnings[i];
    }
}

// What the promotion pages cannot show as the maker meant: links the game's opener refuses, games
// without an app id or listed twice, more games than the pages have places for.
TEST(AdsConfigLint, PromotionRecordsThePagesCannotShowAreReported) {
    // The switch record that has to come first in section 9. The games added after it are
    // therefore numbered from 1.
    const std::string more = "more:com:-|app:-|url:-|img:-|show:Yes";
    auto game = [](const std::string& app, const std::string& url) {
        return "com:s.|app:" + app + "|url:" + url + "|img:1|show:Yes";
    };
    // Builds n games with different app ids but the same link. Since only a repeated app id counts
    // as a duplicate, the number of games is the one thing left to report.
    auto catalogue = [&](int n) {
        std::string out = more;
        for (int i = 0; i < n; ++i) out += "!" + game("g" + std::to_string(i), "market://details?id=s.g");
        return out;
    };
    struct Case {
        int section;
        std::string value;
        std::string finding;  // "": none
    };
    // The part before the filler is 22 characters, so this link has 2,070 bytes. Cut to 2,048 it
    // is just accepted, which fixes the limit from both sides.
    const std::string tooLong = "https://store.invalid/" + std::string(2048, 'a');
    // Covers refused links, among them unsupported schemes, blanks, and an empty or absent link
    // item. The duplicate case has games b, c and b, so record 3 is matched with record 1. Eight
    // games fill the pages without a warning. With ten, records 1 to 8 are shown and 9 and 10 are
    // reported.
    const std::vector<Case> cases{
        {6, "exit:" + game("a", "javascript:alert(1)"),
         "section 6 (exitGame) url: the game refuses to open \"javascript:alert(1)\" (malformed); a tap on "
         "the "
         "game opens nothing"},
        {7, "feature:" + game("b", "file:///etc/passwd"),
         "section 7 (featureGame) url: the game refuses to open \"file:///etc/passwd\" (scheme not allowed)"},
        {8, "bigad:" + game("a", "data:text/html,hi"), "section 8 (bigAdGame) url: the game refuses to open"},
        {9, more + "!" + game("b", "intent://details?id=s.b"), "record 1 url: the game refuses"},
        {9, more + "!" + game("b", "market://details?id=s.b extra"), "(characters a link does not hold"},
        {9, more + "!" + game("b", " https://store.invalid/b"), "record 1 url: the game refuses"},
        {9, more + "!" + game("b", ""), "record 1 url: the game refuses to open \"\" (empty)"},
        {9, more + "!com:s.|app:b", "record 1 url: the game refuses to open \"\" (empty)"},
        {9, more + "!" + game("b", tooLong),
         "record 1 url: the game refuses to open \"https://store.invalid/aaa"},
        {9, more + "!" + game("b", tooLong.substr(0, 2048)), ""},  // 2,048 bytes are taken
        {9, more + "!" + game("", "market://details?id=s.x"),
         "section 9 (moreGameList) record 1 appId: the game has no app id, the first part of its pictures' "
         "file "
         "names"},
        {9,
         more + "!" + game("b", "market://details?id=s.b") + "!" + game("c", "market://details?id=s.c") +
             "!" + game("b", "market://details?id=s.b"),
         "section 9 (moreGameList) record 3 appId: \"b\" is record 1's game again; the pages show it twice"},
        {9, catalogue(8), ""},
        {9, catalogue(10),
         "section 9 (moreGameList): 10 games after the switch record; the pages show 8, records 9 to 10 are "
         "not "
         "shown"},
        // The switch record's link and app id are never used.
        {9, "more:com:-|app:|url:|img:-|show:Yes!" + game("b", "market://details?id=s.b"), ""},
    };
    for (const auto& c : cases) {
        // One of the values holds a link of over 2,000 characters, so only its beginning goes into
        // the failure message.
        SCOPED_TRACE(c.value.substr(0, 120));
        auto sections = CleanSections();
        sections[c.section] = c.value;
        const auto warnings = LintAdsConfig(Text(sections));
        // No finding means the list must be empty, and the loop has to move on before warnings[0]
        // is read.
        if (c.finding.empty()) {
            EXPECT_EQ(warnings, std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u) << (warnings.empty() ? "" : warnings[0]);
        EXPECT_NE(warnings[0].find(c.finding), std::string::npos) << warnings[0];
    }
}

TEST(AdsConfigFallback, TheShippedTextKeepsThisBuildsAdsOn) {
    const auto fallback = ReadFile(REDLINE_SOURCE_DIR "/content/defaultServerData.txt");
    // Parses the shipped text with the version name of the build under test. It fails once section
    // 18 of that file lists this version, so raising the version or editing the list can each
    // break it.
    const auto p = Parse(fallback, REDLINE_VERSION);
    EXPECT_FALSE(p.isAdsdisable);
    EXPECT_TRUE(p.config.ParseLog().empty());
}

}  // namespace
}  // namespace rl
