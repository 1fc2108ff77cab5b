// The mediation debugger end to end: redline --headless against redline-devserver, the reasons in
// the trace's page events against those in the exported report, test mode, the overlay's keys, and
// redline --doctor on the shipped configuration and on broken ones.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "tests/e2e/harness.h"
#include "tests/support/dev_server.h"

using namespace e2e;
using nlohmann::json;

namespace {

// Serves one configuration text over HTTP for the length of a run. The constructor lays the text
// out as config.txt in a fresh folder and starts the server on it, and Url() is the address handed
// to the game. The object has to outlive the game's run, because its destructor removes the folder
// the server reads.
class DevServer {
public:
    explicit DevServer(const std::string& config) {
        root_ = TempDir("devserver");
        fs::create_directories(root_ / "images");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file, so the whole text is on disk before the server starts.
        std::ofstream(root_ / "config.txt", std::ios::binary) << config;
        server_.Start(root_);
    }
    ~DevServer() { fs::remove_all(root_); }
    std::string Url() const { return server_.Url("/config"); }

private:
    fs::path root_;
    testsupport::DevServer server_;
};

// The twelve page codes ("0" unless given; the loading page off), in the configuration's order.
std::string Pages(const std::map<std::string, std::string>& codes) {
    // Walks the fixed list and looks each name up in the map, so the output keeps the list's order
    // and not the map's alphabetical one. A key that is not in the list is dropped without a word.
    // With {{"menu", "Admob"}} the result begins "menu:Admob|settings:0|levelSel:0" and holds
    // "loading:off" further on.
    std::string out;
    for (const char* p : {"menu", "settings", "levelSel", "upgrade", "store", "loading", "modeSel",
                          "levelCom", "levelFail", "gameWin", "paused", "other"}) {
        auto it = codes.find(p);
        const std::string code = it != codes.end() ? it->second : std::string(p) == "loading" ? "off" : "0";
        out += (out.empty() ? "" : "|") + std::string(p) + ":" + code;
    }
    return out;
}

// The parts of a configuration that the tests vary; Config() sets them among fixed sections. It
// must stay an aggregate, and the order of its fields matters: the tests fill it with designated
// initializers, which have to follow the order of declaration.
struct Text {
    std::map<std::string, std::string> pages;
    std::string priority = "Google;Google;Google";
    std::string timing = "int:120|vid:30";
    std::string rewarded = "Yes";
    // Versions separated by semicolons for which ads are switched off. Left empty, the section is
    // still written, with nothing after its colon.
    std::string disable;
    std::string Config() const {
        // One entry shared by the exit, feature, bigad and more sections, with show:No in each.
        const std::string game = "com:t.|app:g|url:store:g|img:1|show:No";
        // The serial number 7 is fixed here and expected again by the test mode test, both in the
        // overlay's line and in the report, so the two places change together.
        return "sno:7#comid:t.#appid:redline#url:store:redline#pages:" + Pages(pages) + "#timing:" + timing +
               "#exit:" + game + "#feature:" + game + "#bigad:" + game + "#more:" + game +
               "#rate:Yes#banner:Yes#cbanner:No#rewarded:" + rewarded +
               "#notification:No#share:No#visitor:#extra:#disable:" + disable + "#priority:" + priority;
    }
};

// Programs differ in which spelling they read, so both are set; a proxy configured on the machine
// then does not get the requests meant for the loopback servers.
const std::vector<std::string> kLoopback{"no_proxy=127.0.0.1", "NO_PROXY=127.0.0.1"};
// Stands in for a player who accepts the terms: it stores the flag, then makes the call that
// starts the ads. As a plain character pointer it can't be added to a literal, hence the
// std::string around one of the operands where no other string is at hand.
const char* kConsent = "store int IsAccepted 1\ncall InitializeAdsAfterAgeSelection\n";

// What a run leaves behind. The report is null when no file was exported and a discarded value
// when the file is not JSON; is_object() is false for both, so one check covers them.
struct Played {
    Result r;
    json report;
    fs::path dir;
};

// The framework alone (no game scene asks for ads of its own), on the text served, ending with the
// report exported.
Played Play(const Text& text, const std::string& script, std::vector<std::string> more = {}) {
    // Lives until Play returns, so the configuration can be fetched at any point of the run.
    DevServer server(text.Config());
    Played run;
    run.dir = TempDir("debugger");
    std::vector<std::string> args{"--headless", "--data-dir",   run.dir.string(),
                                  "--scene",    "Empty",        "--script",
                                  "-",          "--set-deploy", "xmlUrlAndroid=" + server.Url()};
    args.insert(args.end(), more.begin(), more.end());
    // The first line holds the script back until the served text is in force; without it a request
    // could be decided on another configuration. The export comes last so that the report covers
    // all the requests of the script.
    const std::string whole = "wait-for config source=server 20\n" + script + "call debugger export\n";
    run.r = RunGame(args, kLoopback, &whole);
    std::ifstream in(run.dir / "mediation-report.json");
    if (in) run.report = json::parse(in, nullptr, false);
    return run;
}

// Each traced page request's reason, with the networks that were not ready.
std::vector<std::string> Reasons(const std::vector<json>& events) {
    // Works on trace events and on report entries alike, since both carry "why" and "networks". A
    // "not-ready" with Google and Unity becomes "not-ready Google,Unity"; with an empty or absent
    // list the bare reason stands.
    std::vector<std::string> out;
    for (const json& e : events) {
        std::string s = e["why"];
        if (e.contains("networks") && !e["networks"].empty()) {
            s += " ";
            // The last element is recognised by its address, so n has to stay a reference: a copy
            // would never match back() and a comma would trail.
            for (const auto& n : e["networks"])
                s += n.get<std::string>() + (&n == &e["networks"].back() ? "" : ",");
        }
        out.push_back(s);
    }
    return out;
}

std::vector<json> TracedRequests(const json& report) {
    // Leaves out the requests the report marks as untraced, such as rewarded videos, and keeps the
    // order, so that the rest can be compared one for one with the page events.
    std::vector<json> out;
    for (const json& r : report["requests"])
        if (r["traced"] == true) out.push_back(r);
    return out;
}

// Plays each row on a server and data folder of its own and holds the trace and the report to one
// and the same list of reasons. A reason that changes in one of them, or a request missing from
// it, fails the row.
TEST(DebuggerE2E, EachSituationsReasonIsTheSameInTheTraceAndInTheReport) {
    struct Situation {
        const char* name;
        Text text;
        std::vector<std::string> args;
        std::string script;
        // Compared whole, so the number of entries counts too. In the late reward row there is one
        // entry for two requests, because the rewarded video makes no page event.
        std::vector<std::string> reasons;  // of the page events, in order
    };
    // Time for the networks to load after consent. The row without consent waits as long, so that
    // its refusal can't be put down to a short wait.
    const std::string two = "wait 2\n";
    // The page code picks the outcome. In the "no chain, switched off" row, menu has "0" and gives
    // no-chain, settings has "apl" and gives switched-off, and loading gives switched-off through
    // the "off" that Pages() fills in. The absent rows name one network three times in the
    // priority, yet the reason lists it once. The interval row leans on the default int:120, as it
    // asks only about two seconds after consent.
    const std::vector<Situation> situations = {
        {"shown", {.pages = {{"menu", "Admob"}}}, {}, kConsent + two + "call ShowAd menu\n", {"shown"}},
        {"consent pending",
         {.pages = {{"menu", "Admob"}}},
         {},
         two + "call ShowAd menu\n",
         {"consent-pending"}},
        {"ads off on this device",
         {.pages = {{"menu", "Admob"}}},
         {"--os", "Android OS 5.0.2 / API-21 (LRX22G)"},
         kConsent + two + "call ShowAd menu\n",
         {"ads-off"}},
        {"interval", {.pages = {{"menu", "ad"}}}, {}, kConsent + two + "call ShowAd menu\n", {"interval"}},
        {"no chain, switched off",
         {.pages = {{"menu", "0"}, {"settings", "apl"}}},
         {},
         kConsent + two + "call ShowAd menu\ncall ShowAd settings\ncall ShowAd loading\n",
         {"no-chain", "switched-off", "switched-off"}},
        {"Google absent",
         {.pages = {{"menu", "DirectAds"}}, .priority = "Google;Google;Google"},
         {"--ads-sandbox", "google.absent"},
         kConsent + two + "call ShowAd menu\n",
         {"not-ready Google"}},
        {"Unity absent",
         {.pages = {{"menu", "DirectAds"}}, .priority = "Unity;Unity;Unity"},
         {"--ads-sandbox", "unity.absent"},
         kConsent + two + "call ShowAd menu\n",
         {"not-ready Unity"}},
        {"Facebook absent",
         {.pages = {{"menu", "DirectAds"}}, .priority = "Facebook;Facebook;Facebook"},
         {"--ads-sandbox", "facebook.absent"},
         kConsent + two + "call ShowAd menu\n",
         {"not-ready Facebook"}},
        {"no fill",
         {.pages = {{"menu", "Admob"}}},
         {"--ads-sandbox", "google.fill=0,unity.fill=0,facebook.fill=0"},
         kConsent + two + "call ShowAd menu\n",
         {"not-ready Google,Unity,Facebook"}},
        {"late reward, and a page asked while the video is up",
         {.pages = {{"menu", "Admob"}}},
         {"--ads-sandbox", "google.late,duration=1"},
         kConsent + two + "call ShowRewardedVideo\ncall ShowAd menu\nwait 3\n",
         {"video-up"}},
        {"two reward callbacks",
         {.pages = {{"menu", "Admob"}}},
         {"--ads-sandbox", "rewards=2,duration=1"},
         kConsent + two + "call ShowRewardedVideo\nwait 3\ncall ShowAd menu\n",
         {"shown"}},
    };
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        Played run = Play(s.text, s.script, s.args);
        // A fatal failure leaves the whole test, so the rows after this one are not played.
        ASSERT_EQ(run.r.code, 0) << run.r.err;
        ASSERT_TRUE(run.report.is_object()) << "the report was written";
        EXPECT_EQ(
            run.r
                .Events("log", {{"msg", "mediation report: " + (run.dir / "mediation-report.json").string()}})
                .size(),
            1u)
            << "its path is logged";
        const auto pages = run.r.Events("page");
        // The trace is checked first and the report next, against the same list, so a failure
        // shows which of the two departs from it.
        EXPECT_EQ(Reasons(pages), s.reasons);
        EXPECT_EQ(Reasons(TracedRequests(run.report)), s.reasons) << run.report["requests"].dump();
    }
}

// A video's callbacks and the rewards the game was granted, as the trace shows them and as the
// report counts them.
TEST(DebuggerE2E, TheReportCountsEachVideosCallbacksAndItsOneReward) {
    // The numbers expected of one video: the network's reward callbacks, how many of them came
    // late, and the rewards the game granted. Callbacks and rewards are counted apart because a
    // second callback must not grant a second reward.
    struct Case {
        const char* name;
        std::string sandbox;
        int callbacks, late, rewards;
    };
    // "rewards=2" gives two callbacks and still one reward. "google.late" gives one callback that
    // counts both as a callback and as a late one, and its reward is granted all the same.
    // "complete=0" gives none of them, though the video still ends as closed.
    for (const Case& k :
         {Case{"one callback", "duration=1", 1, 0, 1}, Case{"two callbacks", "rewards=2,duration=1", 2, 0, 1},
          Case{"late", "google.late,duration=1", 1, 1, 1},
          Case{"closed early", "complete=0,duration=1", 0, 0, 0}}) {
        SCOPED_TRACE(k.name);
        // The three seconds after the request outlast the one-second video and leave room for a
        // late callback; a shorter wait would export the report before the counts are final.
        Played run = Play({.pages = {{"menu", "0"}}},
                          kConsent + std::string("wait 2\ncall ShowRewardedVideo\nwait 3\n"),
                          {"--ads-sandbox", k.sandbox});
        ASSERT_EQ(run.r.code, 0) << run.r.err;
        ASSERT_EQ(run.report["videos"].size(), 1u) << run.report.dump();
        const json& v = run.report["videos"][0];
        EXPECT_EQ(v["network"], "Google");
        EXPECT_EQ(v["callbacks"], k.callbacks);
        EXPECT_EQ(v["lateCallbacks"], k.late);
        EXPECT_EQ(v["rewards"], k.rewards);
        EXPECT_EQ(v["closed"], true);
        // The same numbers, now from the trace: one "reward" event for each callback of the
        // network, but one CallBackVideo for each reward granted. With two callbacks that is 2
        // events against 1 call.
        EXPECT_EQ(run.r.Events("ad", {{"network", "Google"}, {"op", "reward"}}).size(),
                  static_cast<std::size_t>(k.callbacks));
        EXPECT_EQ(run.r.Events("facade", {{"call", "CallBackVideo"}}).size(),
                  static_cast<std::size_t>(k.rewards));
        const auto rewarded = run.report["requests"];
        ASSERT_EQ(rewarded.size(), 1u);
        EXPECT_EQ(rewarded[0]["request"], "rewarded");
        // The reason tells how the request was decided, not how the video ended: it is "shown" for
        // the video closed early as well.
        EXPECT_EQ(rewarded[0]["why"], "shown");
        EXPECT_EQ(rewarded[0]["traced"], false) << "the game's own requests are no page events";
    }
}

// The configuration has to name the very version under test, so the binary is asked for it first
// and the answer goes into the disable list.
TEST(DebuggerE2E, RequestsRefusedAtTheGateAreReportedAsAdsOffAndNotTraced) {
    Result version = RunGame({"--version"});
    // Keeps the first line without its line ending, be it "\n" or "\r\n". With no line ending at
    // all the whole output is kept.
    std::string v = version.out.substr(0, version.out.find_first_of("\r\n"));
    ASSERT_FALSE(v.empty());
    // The version stands second, after one that does not match, so the test also needs the list to
    // be split at the semicolon: for a version 1.2 the section reads "0.0;1.2".
    Played run = Play({.pages = {{"menu", "Admob"}}, .disable = "0.0;" + v},
                      kConsent + std::string("wait 2\ncall ShowAd menu\n"));
    ASSERT_EQ(run.r.code, 0) << run.r.err;
    // The request is turned away before a page event is made, so the report is the one place that
    // shows it, marked as untraced.
    EXPECT_TRUE(run.r.Events("page").empty());
    ASSERT_EQ(run.report["requests"].size(), 1u);
    EXPECT_EQ(run.report["requests"][0]["why"], "ads-off");
    EXPECT_EQ(run.report["requests"][0]["traced"], false);
    EXPECT_EQ(run.report["requests"][0]["detail"], "the configuration switches off every ad of this version");
}

// One run passes through three states: Unity from the command line, Facebook by a command, then
// off. There is one ShowAd in each, so index 0, 1 and 2 of the pages, the chains and the report's
// requests stand for those states in that order.
TEST(DebuggerE2E, TestModeSendsEveryRequestToItsNetworkAndMarksIt) {
    // Each request is followed by two seconds, longer than the one-second ad, so that the next one
    // does not meet an ad still on screen. The overlay's lines are taken while Facebook is the
    // test network, and the export that Play adds comes after test mode is off.
    Played run = Play({.pages = {{"menu", "Admob"}, {"levelCom", "Admob"}}},
                      kConsent + std::string("wait 2\n"
                                             "call ShowAd menu\nwait 2\n"
                                             "call debugger test facebook\ncall ShowAd levelCom\nwait 2\n"
                                             "call debugger open\ncall debugger lines\n"
                                             "call debugger test off\ncall ShowAd menu\nwait 2\n"),
                      {"--ads-test", "unity", "--ads-sandbox", "duration=1"});
    ASSERT_EQ(run.r.code, 0) << run.r.err;
    const auto pages = run.r.Events("page");
    const auto chains = run.r.Events("chain");
    ASSERT_EQ(pages.size(), 3u);
    ASSERT_EQ(chains.size(), 3u);
    EXPECT_EQ(pages[0]["test"], "Unity");
    EXPECT_EQ(chains[0]["test"], "Unity");
    EXPECT_EQ(chains[0]["shown"], "Unity") << "the Google chain went to Unity alone";
    EXPECT_EQ(pages[1]["test"], "Facebook");
    EXPECT_EQ(chains[1]["shown"], "Facebook");
    EXPECT_FALSE(pages[2].contains("test")) << "test mode off";
    EXPECT_FALSE(chains[2].contains("test"));
    // The same menu code that went to Unity at first now reaches Google, so the chain itself was
    // left as configured.
    EXPECT_EQ(chains[2]["shown"], "Google");
    // Only the test network is asked while test mode is on.
    for (const json& show : run.r.Events("ad", {{"op", "show"}}))
        if (show["f"] < pages[2]["f"]) {
            // The frame of the third page request marks the end of test mode; shows from that
            // frame on may be Google's.
            EXPECT_NE(show["network"], "Google") << show.dump();
        }
    // On the screen: the mark while it is on, and the overlay's line.
    EXPECT_EQ(run.r.Events("active", {{"obj", "TestAdsMark"}, {"on", false}}).size(), 1u);
    auto lines = run.r.Events("debugger", {{"op", "lines"}});
    ASSERT_EQ(lines.size(), 1u);
    // The checks below read up to index 3.
    ASSERT_GE(lines[0]["lines"].size(), 4u);
    // The test mode line takes index 0 and pushes the configuration's lines down by one: source at
    // 2 and ETag at 3 here, against 1 and 2 in the test of the keys, where test mode is off.
    EXPECT_EQ(lines[0]["lines"][0], "TEST MODE: every request goes to Facebook alone");
    // The configuration's lines: the served text's serial number beside its source, then its ETag.
    EXPECT_EQ(
        lines[0]["lines"][2].get<std::string>().rfind("source server \u00b7 version 7 (sno) \u00b7 age ", 0),
        0u)
        << lines[0]["lines"][2];
    // The tag is taken from the report instead of being written out here, so the overlay and the
    // report have to agree whatever the server sent, or show that it sent none.
    const json& etag = run.report["configuration"]["etag"];
    EXPECT_EQ(lines[0]["lines"][3], etag.is_null() ? "no ETag" : "ETag " + etag.get<std::string>());
    // The report says the same.
    const auto requests = TracedRequests(run.report);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["test"], "Unity");
    // A single step means that the other networks of the chain were not tried and passed over;
    // they were left out of it.
    ASSERT_EQ(requests[0]["steps"].size(), 1u);
    EXPECT_EQ(requests[0]["steps"][0]["network"], "Unity");
    EXPECT_EQ(requests[1]["test"], "Facebook");
    EXPECT_TRUE(requests[2]["test"].is_null());
    // Null because the export ran after "test off"; the entries of the requests keep the network
    // that was in force when each was made.
    EXPECT_TRUE(run.report["test"].is_null());
    EXPECT_EQ(run.report["configuration"]["source"], "server");
    EXPECT_EQ(run.report["configuration"]["sno"], 7);
}

// F4 opens and closes the overlay over the garage, Esc closes it without the game seeing the key.
TEST(DebuggerE2E, F4AndEscapeBelongToTheOverlayWhileItIsOpen) {
    // The frames after each key let the game handle it before the next one comes. The overlay's
    // lines are asked for between F4 and the first Escape, while it is open.
    const std::string script =
        "frames 2\n"
        "tap Onsettings\nframes 2\n"
        "key f4\nframes 2\n"
        "call debugger lines\n"
        "key escape\nframes 2\n"  // closes the overlay: the settings page stays
        "key escape\nframes 2\n"  // the game's back: the settings page goes
        "key f4\nframes 2\nkey f4\nframes 2\n";
    // The script names no configuration server, and the lines checked below expect the fallback
    // text with its serial number 1.
    Result r = RunGame({"--headless", "--data-dir", TempDir("debugger-keys").string(), "--script", "-"}, {},
                       &script);
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> ops;
    for (const json& e : r.Events("debugger"))
        if (e["op"] != "lines") ops.push_back(e["op"]);
    // The first pair is F4 and Escape, the second F4 twice. The second Escape adds nothing to this
    // list, as the overlay was closed by then and the key went to the game.
    EXPECT_EQ(ops, (std::vector<std::string>{"open", "close", "open", "close"}));
    auto lines = r.Events("debugger", {{"op", "lines"}});
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_GE(lines[0]["lines"].size(), 3u);
    EXPECT_EQ(lines[0]["lines"][0], "CONFIGURATION");
    EXPECT_EQ(lines[0]["lines"][1].get<std::string>().rfind(
                  "source fallback \u00b7 version 1 (sno) \u00b7 age ", 0),
              0u)
        << lines[0]["lines"][1];
    EXPECT_EQ(lines[0]["lines"][2], "no ETag");
    // The settings page left once, on the second Escape, after the overlay had closed.
    auto menus = r.Events("menu");
    // Exactly two changes of page, into settings and back to the menu. Had the first Escape
    // reached the game as well, the page would have left before the overlay's close.
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0]["page"], "settings");
    EXPECT_EQ(menus[1]["page"], "menu");
    EXPECT_GT(menus[1]["f"], r.Events("debugger", {{"op", "close"}}).at(0)["f"]);
}

// ---- the doctor

struct Doctor {
    // The process result beside its standard output read as JSON. The exit code is 0 without
    // errors, 1 with errors and 2 when the run could not take place.
    Result r;
    json out;
};

Doctor RunDoctor(const Text* text, std::vector<std::string> more) {
    // Made only when there is a text to serve; with a null text the doctor gets no server from
    // here and judges the shipped configuration. Declared outside the block below so that it is
    // still up while the doctor runs.
    std::unique_ptr<DevServer> server;
    std::vector<std::string> args{"--doctor=json", "--data-dir", TempDir("doctor").string()};
    if (text) {
        server = std::make_unique<DevServer>(text->Config());
        args.push_back("--set-deploy");
        args.push_back("xmlUrlAndroid=" + server->Url());
    }
    args.insert(args.end(), more.begin(), more.end());
    args.push_back("--scene");  // the harness adds one otherwise; the doctor loads none
    args.push_back("Empty");
    Doctor d;
    d.r = RunGame(args, kLoopback);
    // Output that is not JSON gives a discarded value here and not an exception, so a run that
    // ends with code 2 can still be checked by its code.
    d.out = json::parse(d.r.out, nullptr, false);
    return d;
}

// The fields of the findings with severity "error", in the doctor's order. Warnings and infos are
// passed over, so the exact comparisons in the tests do not break when one of those is added.
std::vector<std::string> Errors(const json& out) {
    std::vector<std::string> fields;
    for (const json& f : out["findings"])
        if (f["severity"] == "error") fields.push_back(f["field"]);
    return fields;
}

TEST(DoctorE2E, TheShippedConfigurationHasNoErrors) {
    Doctor d = RunDoctor(nullptr, {});
    ASSERT_EQ(d.r.code, 0) << d.r.out << d.r.err;
    ASSERT_TRUE(d.out.is_object()) << d.r.out;
    EXPECT_TRUE(Errors(d.out).empty()) << d.r.out;
    EXPECT_EQ(d.out["configuration"]["source"], "fallback");
    for (const json& f : d.out["findings"]) {
        EXPECT_TRUE(f["severity"] == "error" || f["severity"] == "warning" || f["severity"] == "info");
        EXPECT_TRUE(f["field"].is_string());
        EXPECT_TRUE(f["message"].is_string());
    }
    // The walks went through the controller: the shipped pages show an interstitial from Google.
    bool levelCom = false;
    // A field can have more than one finding, so a single match among them is enough.
    for (const json& f : d.out["findings"])
        levelCom = levelCom || (f["field"] == "adsPages.levelCom" &&
                                f["message"].get<std::string>().find("shown: interstitial from Google") !=
                                    std::string::npos);
    EXPECT_TRUE(levelCom) << d.r.out;
    // The text report says the same.
    Result text = RunGame({"--doctor", "--data-dir", TempDir("doctor-text").string(), "--scene", "Empty"});
    EXPECT_EQ(text.code, 0) << text.out << text.err;
    EXPECT_NE(text.out.find("0 errors"), std::string::npos) << text.out;
}

TEST(DoctorE2E, EachBrokenConfigurationIsNamedWithItsField) {
    // The base of the table: each case copies it and breaks one thing, so the one field expected
    // is the one that was broken.
    const Text good{.pages = {{"menu", "ad"}, {"levelCom", "ad"}, {"levelFail", "ad"}},
                    .priority = "Google;Unity;Google"};
    struct Case {
        const char* name;
        Text text;
        std::vector<std::string> args;
        std::vector<std::string> errors;
    };
    // noUnit stays equal to the base, because its fault comes from the command line, where the ad
    // unit id is set to nothing.
    Text missingNetwork = good, neverAsked = good, longInterval = good, noUnit = good, noRewarded = good;
    missingNetwork.pages["levelCom"] = "f";  // the Facebook chain, and the deployment has no Facebook
    neverAsked.pages["gameWin"] = "ad";
    longInterval.timing = "int:100000|vid:30";
    // It takes both changes: a page that wants a rewarded video, and no rewarded network to give
    // it.
    noRewarded.pages["levelFail"] = "RewardedVideo";
    noRewarded.rewarded = "No";
    const std::vector<Case> cases = {
        {"a chain headed by a network the deployment lacks",
         missingNetwork,
         {"--ads-sandbox", "facebook.absent"},
         {"adsPages.levelCom"}},
        {"a page the game never asks for", neverAsked, {}, {"adsPages.gameWin"}},
        {"an interval that makes pages never show", longInterval, {}, {"adsTiming.interstitial"}},
        {"an ad unit id missing",
         noUnit,
         {"--set-deploy", "googleAndroidInterestitialId="},
         {"deploy.googleAndroidInterestitialId"}},
        {"a rewarded page without a rewarded network", noRewarded, {}, {"adsPages.levelFail"}},
    };
    {
        // The base has to pass by itself first; otherwise an error in a case could come from the
        // base and not from the change. The source "server" shows that the served text was judged
        // and not the shipped one.
        Doctor d = RunDoctor(&good, {});
        ASSERT_EQ(d.r.code, 0) << d.r.out << d.r.err;
        EXPECT_EQ(d.out["configuration"]["source"], "server");
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Doctor d = RunDoctor(&k.text, k.args);
        EXPECT_EQ(d.r.code, 1) << d.r.out << d.r.err;
        EXPECT_EQ(Errors(d.out), k.errors) << d.r.out;
        EXPECT_EQ(d.out["errors"], k.errors.size());
    }
}

// The doctor reads the configuration the profile keeps as the game does, and leaves the profile as it was.
TEST(DoctorE2E, TheKeptConfigurationStandsInForAnUnreachableServer) {
    // The gameWin page serves as a marker: it is an error in this text, while the shipped
    // configuration has none, so finding it proves which text the doctor read.
    Text kept{.pages = {{"menu", "ad"}, {"gameWin", "ad"}}};
    const fs::path data = TempDir("doctor-kept");
    {
        // The server lives in this inner block, so it is gone before the doctor runs. The game's
        // run stores the fetched text in the profile, and the two extra frames come after its
        // arrival.
        DevServer server(kept.Config());
        const std::string script = "wait-for config source=server 20\nframes 2\n";
        Result game = RunGame({"--headless", "--data-dir", data.string(), "--scene", "Empty", "--script", "-",
                               "--set-deploy", "xmlUrlAndroid=" + server.Url()},
                              kLoopback, &script);
        ASSERT_EQ(game.code, 0) << game.err;
    }
    // Taken after the game has exited and before the doctor starts, so any difference later on is
    // the doctor's doing.
    const auto size = fs::file_size(data / "profile.db");
    const auto time = fs::last_write_time(data / "profile.db");
    const int port = testsupport::ClosedPort();
    Result d =
        RunGame({"--doctor=json", "--data-dir", data.string(), "--set-deploy",
                 "xmlUrlAndroid=http://127.0.0.1:" + std::to_string(port) + "/config", "--scene", "Empty"},
                kLoopback);
    EXPECT_EQ(d.code, 1) << d.out << d.err;
    const json out = json::parse(d.out, nullptr, false);
    ASSERT_TRUE(out.is_object()) << d.out;
    EXPECT_EQ(out["configuration"]["source"], "cache");
    EXPECT_EQ(Errors(out), std::vector<std::string>{"adsPages.gameWin"});
    EXPECT_EQ(fs::file_size(data / "profile.db"), size);
    EXPECT_EQ(fs::last_write_time(data / "profile.db"), time) << "the profile is not written";
}

TEST(DoctorE2E, ARunThatCannotHappenExitsWithTwo) {
    // Code 2 keeps a mistake in the command line apart from code 1, which means that the
    // configuration has errors.
    Doctor bad = RunDoctor(nullptr, {"--ads-sandbox", "nonsense"});
    EXPECT_EQ(bad.r.code, 2);
    Result format = RunGame({"--doctor=xml", "--scene", "Empty"});
    EXPECT_EQ(format.code, 2);
    EXPECT_NE(format.err.find("--doctor takes text, json"), std::string::npos) << format.err;
    // A configuration server that never answers within the client's limits.
    const int port = testsupport::ClosedPort();
    Result down =
        RunGame({"--doctor", "--data-dir", TempDir("doctor-down").string(), "--set-deploy",
                 "xmlUrlAndroid=http://127.0.0.1:" + std::to_string(port) + "/config", "--scene", "Empty"},
                kLoopback);
    // The data folder is new and keeps no earlier configuration, so the shipped text is what
    // remains. The unreachable server is reported as a warning, and warnings leave the exit code
    // at 0.
    EXPECT_EQ(down.code, 0) << "an unreachable server leaves the shipped text, which has no errors\n"
                            << down.out;
    EXPECT_NE(down.out.find("warning deploy.xmlUrlAndroid: the configuration server did not answer"),
              std::string::npos)
        << down.out;
}

}  // namespace
