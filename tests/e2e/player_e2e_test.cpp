// The game as a player meets it, driven by scripts and read through the trace: the layout at five
// window sizes, the sandbox's ads on the screen, the result board's times, a missed shift, the
// quit question with the exit page, fullscreen, autoshift at the start of a race, the save-me
// page's no, the question before a car is bought, and the boost slab.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/support/dev_server.h"

using namespace e2e;
using nlohmann::json;

namespace {

const std::vector<std::string> kSizes = {"1280x720", "1920x1080", "800x600", "560x700", "1280x420"};
const std::vector<std::string> kLoopback{"no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"};
// Consent given and the networks started, as the consent scene does.
const char* kConsent = "store int IsAccepted 1\ncall InitializeAdsAfterAgeSelection\n";

// Every line "layoutcheck" of the script becomes the layout check at each of the five sizes.
std::string AtEverySize(const std::string& script) {
    std::string out, line;
    std::istringstream in(script);
    while (std::getline(in, line)) {
        if (line == "layoutcheck")
            for (const std::string& s : kSizes) out += "call layoutcheck " + s + "\n";
        else
            out += line + "\n";
    }
    return out;
}

// `script` on a profile that `save` wrote in a run before (a script's stores come after the first
// frame, when the race has been set up already).
Result Play(const std::string& name, const std::string& script, const std::string& save = "",
            std::vector<std::string> more = {}) {
    fs::path data = TempDir(name);
    if (!save.empty()) {
        Result saved = RunGame({"--headless", "--data-dir", data.string(), "--script", "-"}, {}, &save);
        EXPECT_EQ(saved.code, 0) << saved.err;
    }
    std::vector<std::string> args{"--headless", "--data-dir",          data.string(), "--seed", "7",
                                  "--clock",    "2026-06-01 10:00:00", "--script",    "-"};
    args.insert(args.end(), more.begin(), more.end());
    return RunGame(args, kLoopback, &script);
}

double TimeOf(const json& e) {
    return e["t"].get<double>();
}
int FrameOf(const json& e) {
    return e["f"].get<int>();
}

std::vector<std::string> Texts(const Result& r, const std::string& obj) {
    std::vector<std::string> out;
    for (const json& e : r.Events("text", {{"obj", obj}})) out.push_back(e["text"]);
    return out;
}

// Each layout check's faults, one line a check: "WxH: fault; fault".
std::vector<std::string> LayoutFaults(const Result& r) {
    std::vector<std::string> out;
    for (const json& e : r.Events("layoutcheck")) {
        std::string line;
        for (const json& p : e["problems"]) line += (line.empty() ? "" : "; ") + p.get<std::string>();
        if (!line.empty())
            out.push_back("frame " + std::to_string(FrameOf(e)) + " " + std::to_string(e["w"].get<int>()) +
                          "x" + std::to_string(e["h"].get<int>()) + ": " + line);
    }
    return out;
}

const char* kLevel4 = "store int Level 4\nstore str IscolorHealpshown true\nstore int IsNameSet 1\n";
const char* kLevel10 = "store int Level 10\nstore str IscolorHealpshown true\nstore int IsNameSet 1\n";
// Into fourth gear at once: the red zone wrecks the car on level 10.
const char* kToTheWreck =
    "tap TapToPlay\nwait 3.5\ntap ChangeGearTo1\nwait 1\ntap ChangeGearTo2\nwait 1.5\ntap ChangeGearTo3\n"
    "wait 2\ntap ChangeGearTo4\nwait-for wreck\nwait-for active obj=saveme on=true 20\nwait 0.5\n";
// A won race on autoshift, three taps on the boost meter.
const char* kWin =
    "call autoshift on\ntap TapToPlay\nwait-for finish car=You\nframes 3\ntap\nframes 3\ntap\nframes 3\n"
    "tap\nwait-for result page=complete\nwait 1.5\n";

// ---- the layout

// Every screen of the game, at five window sizes: every control a player can reach is on the
// screen, whole and free, its caption within it.
TEST(LayoutE2E, EveryScreenAtFiveWindowSizesLeavesEveryControlWholeAndFree) {
    const std::string garage =
        "wait 2.5\nlayoutcheck\ntap ClouseProfile\nwait 1\nlayoutcheck\ntap claimButton1\nwait 1.5\n"
        "layoutcheck\ncall overlay on\nlayoutcheck\ncall overlay off\ntap Onsettings\nwait 1\nlayoutcheck\n"
        "tap onclosesettings\nwait 0.5\ntap OnStore\nwait 1\nlayoutcheck\ntap BackButton\nwait 0.5\n"
        "tap OncarSelection\nwait 1\nlayoutcheck\ntap Carselect3\nwait 0.5\nlayoutcheck\ntap BuyCar\nwait 1\n"
        "layoutcheck\ntap noBtn\nwait 1\ntap BackButton\nwait 1\nkey escape\nwait 1\nlayoutcheck\ntap "
        "QuitNo\n"
        // A best time so slow that the finish panel says its longest: "NEW BEST  (was 99.99 s)".
        "wait 1\nstore int BestTimeClassic1 99990\ncall autoshift on\ntap TapToPlay\nwait 0.5\nlayoutcheck\n"
        "wait 3.5\nlayoutcheck\n"
        "call overlay on\nlayoutcheck\ncall overlay off\ntap OnPause\nwait 0.5\nlayoutcheck\ntap BackButton\n"
        "wait-for finish car=You\nframes 3\nlayoutcheck\ntap\nframes 3\ntap\nwait-for result page=complete\n"
        "wait 1.5\nlayoutcheck\n";
    const std::string wreck =
        std::string("wait 1\n") + kToTheWreck +
        "layoutcheck\ntap NoThanks\nwait-for result page=failed 20\nwait 1\nlayoutcheck\n";
    // A second start of the race scene brings the network banner; a video its card.
    const std::string ads =
        std::string("wait 1\n") + kConsent +
        "call scene InGames\nwait-for adview kind=banner on=true 10\nwait 0.5\nlayoutcheck\n"
        "tap TapToPlay\nwait 4\nlayoutcheck\ncall ShowRewardedVideo\n"
        "wait-for adview kind=rewarded on=true 10\nlayoutcheck\ntap CloseTestAd\nframes 2\n";
    const std::string consent = "wait-for scene name=SignInPage 30\nframes 2\nlayoutcheck\n";
    struct Run {
        const char* name;
        std::string script, save;
        std::vector<std::string> more;
        std::size_t checks;
    } runs[] = {{"layout_garage", garage, "", {}, 16},
                {"layout_wreck", wreck, kLevel10, {}, 2},
                {"layout_ads", ads, kLevel4, {}, 3},
                {"layout_consent", consent, "", {"--scene", "Splash"}, 1}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        Result r = Play(run.name, AtEverySize(run.script), run.save, run.more);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.Events("layoutcheck").size(), run.checks * kSizes.size());
        EXPECT_EQ(LayoutFaults(r), std::vector<std::string>{});
        int checked = 0;
        for (const json& e : r.Events("layoutcheck")) checked += e["checked"].get<int>();
        EXPECT_GT(checked, static_cast<int>(run.checks * kSizes.size())) << "controls were looked at";
    }
}

// ---- the sandbox's ads on the screen

TEST(AdViewE2E, EachAdShowsAsATestAdAndAVideoClosedEarlyEarnsNothing) {
    struct Row {
        const char* what;
        std::string ask, then;
        json view;
        bool watched;
    } rows[] = {
        {"a rewarded video watched to its end",
         "call ShowRewardedVideo",
         "wait 4",
         {{"kind", "rewarded"}},
         true},
        {"a rewarded video closed on its card",
         "call ShowRewardedVideo",
         "wait 1\ntap CloseTestAd",
         {{"kind", "rewarded"}},
         false},
        {"an interstitial closed on its card",
         "call ShowDirectAds",
         "wait 1\ntap CloseTestAd",
         {{"kind", "interstitial"}},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string script = std::string("wait-for config 10\n") + kConsent + "wait 2\n" + row.ask +
                                   "\nwait-for adview on=true 10\n" + row.then + "\nframes 2\n";
        Result r = Play("adview", script, "", {"--scene", "Empty"});
        ASSERT_EQ(r.code, 0) << r.err;
        auto views = r.Events("adview");
        ASSERT_EQ(views.size(), 2u);
        EXPECT_EQ(views[0]["kind"], row.view["kind"]);
        EXPECT_EQ(views[0]["on"], true);
        EXPECT_EQ(views[1]["on"], false);
        EXPECT_EQ(views[0]["network"], views[1]["network"]);
        auto shown = r.Events("ad", {{"op", "show"}, {"ok", true}});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(FrameOf(shown[0]), FrameOf(views[0])) << "the card comes with the ad";
        EXPECT_EQ(shown[0]["network"], views[0]["network"]);
        auto closed = r.Events("ad", {{"op", "closed"}});
        ASSERT_EQ(closed.size(), 1u);
        EXPECT_EQ(closed[0]["ok"], row.watched);
        EXPECT_EQ(FrameOf(closed[0]), FrameOf(views[1])) << "and goes with it";
        if (row.view["kind"] == "rewarded") {
            EXPECT_EQ(r.Events("facade", {{"call", "CallBackVideo"}}).size(), row.watched ? 1u : 0u);
        }
        // The game runs frames under the card: frames go on while its clock stands still.
        EXPECT_GT(FrameOf(views[1]) - FrameOf(views[0]), 30);
        EXPECT_EQ(r.Events("focus", {{"on", false}}).size(), 1u) << "the game is told, and its sound pauses";
    }
}

TEST(AdViewE2E, TheBannerShowsAsAStripWhileItIsUp) {
    const std::string script = std::string("wait-for config 10\n") + kConsent +
                               "wait 2\ncall ShowBanner\nwait-for adview kind=banner on=true 10\nwait 1\n"
                               "call HideBanner\nframes 2\ncall ShowBanner\nframes 2\n";
    Result r = Play("banner", script, "", {"--scene", "Empty"});
    ASSERT_EQ(r.code, 0) << r.err;
    auto views = r.Events("adview", {{"network", "Google"}, {"kind", "banner"}});
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0]["on"], true);
    EXPECT_EQ(views[1]["on"], false);
    EXPECT_EQ(views[2]["on"], true) << "the loaded banner shows again at once";
    EXPECT_EQ(FrameOf(r.Events("ad", {{"kind", "banner"}, {"op", "loaded"}}).at(0)), FrameOf(views[0]));
}

// ---- the result board

TEST(ResultBoardE2E, EachRowShowsThatCarsOwnTimeFromGoToItsLine) {
    Result r = Play("board", std::string("wait 1\n") + kWin + "wait 3\n", kLevel4);
    ASSERT_EQ(r.code, 0) << r.err;
    const json go = r.Events("text", {{"obj", "textStartCounter"}, {"text", ""}}).at(0);
    auto finishes = r.Events("finish");
    ASSERT_EQ(finishes.size(), 3u);
    const std::regex format(R"(\d+:\d\d\.\d\d)");
    for (const json& f : finishes) {
        const int rank = f["rank"];
        auto times = Texts(r, "textTimetaken" + std::to_string(rank));
        ASSERT_FALSE(times.empty()) << rank;
        const std::string shown = times.back();
        EXPECT_TRUE(std::regex_match(shown, format)) << shown;
        const double seconds =
            std::stoi(shown.substr(0, shown.find(':'))) * 60 + std::stod(shown.substr(shown.find(':') + 1));
        EXPECT_NEAR(seconds, TimeOf(f) - TimeOf(go), 0.011) << "rank " << rank;
    }
    // The opponents were short of their line when the board came up.
    EXPECT_EQ(Texts(r, "textTimetaken2").front(), "--:--");
    EXPECT_EQ(Texts(r, "textTimetaken3").front(), "--:--");
}

// ---- a missed shift

TEST(MissedShiftE2E, TheGateSaysTapOneAndTheDialReadsOnInNeutralAlsoAfterAContinue) {
    const std::string skip =
        "wait 1\ntap TapToPlay\nwait 3.5\ntap ChangeGearTo1\nwait 1.5\ntap ChangeGearTo3\nwait 1\n"
        "tap ChangeGearTo1\nframes 2\n";
    Result r = Play("missed", skip, kLevel4);
    ASSERT_EQ(r.code, 0) << r.err;
    const json missed = r.Events("gear", {{"gear", 0}, {"from", 3}}).at(0);
    EXPECT_EQ(Texts(r, "shifthint"), (std::vector<std::string>{"MISSED SHIFT \u2014 TAP 1", ""}));
    auto hint = r.Events("active", {{"obj", "shifthint"}});
    ASSERT_EQ(hint.size(), 3u);  // made hidden, shown at the missed shift, gone with gear 1
    EXPECT_EQ(FrameOf(hint[1]), FrameOf(missed));
    auto ring = r.Events("active", {{"obj", "healphand"}, {"on", true}});
    ASSERT_FALSE(ring.empty());
    EXPECT_EQ(FrameOf(ring.back()), FrameOf(missed)) << "the hint ring on gear 1 again";
    const json back = r.Events("gear", {{"gear", 1}, {"from", 0}}).back();
    int readings = 0;
    for (const json& e : r.Events("text", {{"obj", "carspeedtext"}}))
        readings += FrameOf(e) > FrameOf(missed) && FrameOf(e) < FrameOf(back) ? 1 : 0;
    EXPECT_GE(readings, 2) << "the speed in neutral, as the car rolls on";

    Result c = Play("missed_continue",
                    std::string("wait 1\n") + kToTheWreck +
                        "tap ButtonSaveMe\nframes 1\n"
                        "call video earn\nwait 1\n",
                    kLevel10);
    ASSERT_EQ(c.code, 0) << c.err;
    const json cont = c.Events("continue").at(0);
    auto after = c.Events("text", {{"obj", "shifthint"}, {"text", "MISSED SHIFT \u2014 TAP 1"}});
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(FrameOf(after[0]), FrameOf(cont));
    std::vector<json> ring2;
    for (const json& e : c.Events("active", {{"obj", "healphand"}}))
        if (FrameOf(e) <= FrameOf(cont)) ring2.push_back(e);
    ASSERT_FALSE(ring2.empty());
    EXPECT_EQ(ring2.back()["on"], true) << "the hint ring shows at the continue";
}

// ---- quitting

TEST(QuitE2E, TheBackKeyOnTheStartScreenAsksWithTheExitPageBesideAndYesQuits) {
    // The hub's exit page is ready once the configuration names an exit game and its picture came.
    fs::path root = TempDir("quit-server");
    fs::create_directories(root / "images");
    std::ofstream(root / "config.txt")
        << "sno:1#comid:studio.#appid:redline#url:x#pages:menu:0|settings:0|levelSel:0|upgrade:0|store:0|"
           "loading:off|modeSel:0|levelCom:0|levelFail:0|gameWin:0|paused:0|other:0#timing:int:120|vid:30#"
           "exit:com:studio.|app:bravo|url:market://details?id=studio.bravo|img:1|show:Yes#feature:-#bigad:-#"
           "more:com:-|app:-|url:-|img:-|show:No#rate:Yes#banner:Yes#cbanner:Yes#rewarded:Yes#"
           "notification:No#share:No#visitor:#extra:#disable:#priority:";
    // A picture the decoder takes: a tiny PNG.
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
                                 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
                                 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d, 0xb0, 0x00, 0x00, 0x00,
                                 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    std::ofstream(root / "images" / "bravoexitpic.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(png), sizeof png);
    testsupport::DevServer server;
    server.Start(root);
    ASSERT_GT(server.port(), 0);
    const std::string served = AtEverySize(
        "wait-for config source=server 20\nwait-for image obj=exitSprite 20\nwait 2.5\n"
        "tap ClouseProfile\nwait 1\ntap claimButton1\nwait 1.5\nkey escape\nwait 1\nlayoutcheck\n"
        "tap QuitNo\nwait 1\nkey escape\nframes 30\ntap QuitYes\nframes 5\n");
    Result r = Play("quit_exitpage", served, "",
                    {"--realtime", "--set-deploy", "xmlUrlAndroid=" + server.Url("/config"), "--set-deploy",
                     "imagePathUrl=" + server.Url("/")});
    ASSERT_EQ(r.code, 0) << r.err;
    auto asked = r.Events("quitdialog", {{"on", true}});
    ASSERT_EQ(asked.size(), 2u);
    for (const json& a : asked) EXPECT_EQ(a["exitpage"], true);
    auto exitPage = r.Events("active", {{"obj", "exitPage"}});
    ASSERT_EQ(exitPage.size(), 4u);  // made hidden; shown, closed with QuitNo; shown again
    EXPECT_EQ(FrameOf(exitPage[1]), FrameOf(asked[0]));
    const json no = r.Events("tap", {{"obj", "QuitNo"}}).at(0);
    EXPECT_EQ(FrameOf(exitPage[2]), FrameOf(no)) << "no closes both";
    EXPECT_EQ(FrameOf(r.Events("quitdialog", {{"on", false}}).at(0)), FrameOf(no));
    EXPECT_EQ(LayoutFaults(r), std::vector<std::string>{});
    EXPECT_EQ(r.Events("layoutcheck").size(), kSizes.size());
    EXPECT_EQ(FrameOf(r.Events("quit").at(0)), FrameOf(r.Events("tap", {{"obj", "QuitYes"}}).at(0)));

    // Without an exit page the question stands alone; the back key again keeps racing.
    Result alone = Play("quit_alone",
                        "wait 2.5\ntap ClouseProfile\nwait 1\ntap claimButton1\nwait 1.5\n"
                        "key escape\nwait 1\nkey escape\nwait 1\nkey escape\nwait 1\ntap QuitYes\n"
                        "frames 5\ncall controls\n");
    ASSERT_EQ(alone.code, 0) << alone.err;
    auto dialogs = alone.Events("quitdialog");
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0]["exitpage"], false);
    EXPECT_EQ(dialogs[1]["on"], false) << "a second press keeps racing";
    EXPECT_TRUE(alone.Events("controls").empty()) << "the run ended at the quit";
    EXPECT_EQ(alone.Events("quit").size(), 1u);
}

// ---- autoshift at the start of a race

TEST(AutoshiftE2E, EveryRaceStartsAsThePlayersSettingSaysAndTheHudSaysAuto) {
    struct Row {
        const char* setting;  // the stored "Autoshift"; empty: none stored
        bool onAtTheRaceAfter;
    } rows[] = {{"", false}, {"Off", false}, {"On", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting);
        const std::string save =
            std::string(kLevel4) +
            (*row.setting ? std::string("store str Autoshift ") + row.setting + "\n" : "");
        // On by the console for the first race; the next start of the race scene decides afresh.
        Result r = Play("autoshift",
                        "wait 1\ncall autoshift on\ntap TapToPlay\nwait 4\ncall scene InGames\n"
                        "wait 1\ntap TapToPlay\nwait 4\n",
                        save);
        ASSERT_EQ(r.code, 0) << r.err;
        auto scenes = r.Events("scene", {{"name", "InGames"}});
        ASSERT_EQ(scenes.size(), 2u);
        auto badge = Texts(r, "autoshifttext");
        ASSERT_FALSE(badge.empty());
        EXPECT_EQ(badge.front(), "AUTO") << "the HUD says so";
        // At the second race: autoshift as the setting says, the badge with it.
        std::vector<json> second;
        for (const json& e : r.Events("text", {{"obj", "autoshifttext"}}))
            if (FrameOf(e) > FrameOf(scenes[1])) second.push_back(e);
        EXPECT_EQ(!second.empty() && second.back()["text"] == "AUTO", row.onAtTheRaceAfter);
        bool shifted = false;
        for (const json& g : r.Events("gear", {{"gear", 1}})) shifted |= FrameOf(g) > FrameOf(scenes[1]);
        EXPECT_EQ(shifted, row.onAtTheRaceAfter);
    }
}

// ---- the save-me page's no

TEST(SaveMeE2E, NoThanksFailsTheLevelAtOnceAsTheEmptyBarWould) {
    Result r = Play("nothanks", std::string("wait 1\n") + kToTheWreck + "tap NoThanks\nwait 5\n", kLevel10);
    ASSERT_EQ(r.code, 0) << r.err;
    const json tap = r.Events("tap", {{"obj", "NoThanks"}}).at(0);
    auto results = r.Events("result");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]["page"], "failed");
    EXPECT_EQ(results[0]["reason"], "Your car crash");
    EXPECT_EQ(FrameOf(results[0]), FrameOf(tap)) << "no waiting for the bar";
    EXPECT_EQ(r.Events("active", {{"obj", "saveme"}, {"on", false}}).back()["f"], tap["f"]);
    EXPECT_LT(Texts(r, "savemecountertext").size(), 3u) << "the counter stops";
}

// ---- the question before a car is bought

TEST(CarPurchaseE2E, TheDialogAsksFirstAndSaysUpgradesArePerCar) {
    struct Row {
        const char* answer;
        bool bought;
    } rows[] = {{"yesBtn", true}, {"noBtn", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        Result r = Play("buy",
                        std::string("frames 1\ntap OncarSelection\nframes 1\ntap Carselect2\nframes 1\n"
                                    "tap BuyCar\nframes 30\ntap ") +
                            row.answer + "\nframes 30\n",
                        "store int Coins 4000\n");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Texts(r, "destTTxt").at(0), "Buy CAR 2 for 4000 coins?");
        EXPECT_NE(Texts(r, "destMTxt").at(0).find("Upgrades are per car"), std::string::npos);
        EXPECT_EQ(r.Events("store", {{"key", "IsCarUnlock2"}}).size(), row.bought ? 1u : 0u);
        EXPECT_EQ(r.Events("store", {{"key", "Coins"}}).empty(), !row.bought);
        EXPECT_EQ(r.Events("text", {{"obj", "destMTxt"}, {"text", "You just unlock a new Cars"}}).size(),
                  row.bought ? 1u : 0u);
    }
}

// ---- the boost slab

TEST(BoostSlabE2E, TheSlabIsLitOnlyOnceTheMeterHoldsSomething) {
    Result tapped = Play("slab_taps", std::string("wait 1\n") + kWin, kLevel4);
    ASSERT_EQ(tapped.code, 0) << tapped.err;
    auto lit = tapped.Events("boostslab", {{"on", true}});
    ASSERT_EQ(lit.size(), 1u);
    // The script taps the meter 3 frames after the line (a tap on no control traces nothing).
    const int line = FrameOf(tapped.Events("finish", {{"car", "You"}}).at(0));
    EXPECT_GT(FrameOf(lit[0]), line);
    EXPECT_LE(FrameOf(lit[0]), line + 5) << "lit by the first tap";

    Result none = Play("slab_none",
                       "wait 1\ncall autoshift on\ntap TapToPlay\nwait-for finish car=You\n"
                       "wait-for result page=complete\nwait 1\n",
                       kLevel4);
    ASSERT_EQ(none.code, 0) << none.err;
    EXPECT_TRUE(none.Events("boostslab").empty()) << "an empty meter leaves it dark";
}

}  // namespace
