#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

using namespace e2e;
using nlohmann::json;

namespace {

std::vector<std::string> ShellDemo(const fs::path& data, const std::string& script) {
    return {"--headless", "--data-dir", data.string(), "--clock",         "2026-12-23 19:05:09",
            "--scene",    "ShellDemo",  "--script",    ScriptPath(script)};
}

// Events in trace order whose name is one of `names`.
std::vector<json> Only(const Result& r, std::initializer_list<const char*> names) {
    std::vector<json> out;
    for (const json& e : r.trace)
        for (const char* n : names)
            if (e["ev"] == n) out.push_back(e);
    return out;
}

TEST(ShellE2E, ShortageDialogShowsItsFourTextsGrowsIn045sAndClosesFromItsStoreButton) {
    Result r = RunGame(ShellDemo(TempDir("popup"), "shell_popup.script"));
    ASSERT_EQ(r.code, 0) << r.err;

    const json texts[] = {
        {{"obj", "titleTxt"}, {"text", "OOPS!"}},
        {{"obj", "destTTxt"}, {"text", "INSUFFICIENT COINS!"}},
        {{"obj", "destMTxt"}, {"text", "You have insufficient Coins"}},
        {{"obj", "destBTxt"}, {"text", "Would you like to get some Coins for free or purchase ?"}}};
    for (const json& t : texts) EXPECT_EQ(r.Events("text", t).size(), 1u) << t;
    EXPECT_EQ(r.Events("active", {{"obj", "yesNoGroup"}, {"on", true}}).size(), 1u);

    auto grow = r.Events("tween", {{"obj", "PopUp"}, {"kind", "scale"}, {"to", "x=1 y=1"}});
    ASSERT_EQ(grow.size(), 1u);
    EXPECT_EQ(grow[0]["time"], 0.45);
    EXPECT_EQ(grow[0]["delay"], 0);
    EXPECT_EQ(grow[0]["ease"], "easeOutSine");

    // Without a garage the store action only closes: the shrink tween, and the back click (the
    // fresh profile's sound is on).
    auto shrink = r.Events("tween", {{"obj", "PopUp"}, {"kind", "scale"}, {"to", "x=0 y=0"}});
    ASSERT_EQ(shrink.size(), 1u);
    EXPECT_EQ(shrink[0]["time"], 0.45);
    EXPECT_GT(shrink[0]["f"].get<int>(), grow[0]["f"].get<int>() + 27) << "tapped after the grow had ended";
    auto click = r.Events("sound", {{"name", "BackClick"}});
    ASSERT_EQ(click.size(), 1u);
    EXPECT_EQ(click[0]["f"], shrink[0]["f"]);
    EXPECT_EQ(click[0]["volume"], 1);
}

TEST(ShellE2E, SoundSwitchedOffStaysSilentOnTheNextStartAndOnTurnsItBack) {
    fs::path data = TempDir("sound");
    Result off = RunGame(ShellDemo(data, "shell_sound_off.script"));
    ASSERT_EQ(off.code, 0) << off.err;
    EXPECT_EQ(Only(off, {"volume", "sound"}),
              (std::vector<json>{off.Events("volume", {{"value", 0}}).at(0),
                                 off.Events("sound", {{"name", "ButtonClick"}, {"volume", 0}}).at(0)}))
        << "switching off mutes at once and plays no click";
    EXPECT_EQ(off.Events("store", {{"key", "Sound"}, {"str", "Off"}}).size(), 1u);

    Result next = RunGame(ShellDemo(data, "shell_sound_next_start.script"));
    ASSERT_EQ(next.code, 0) << next.err;
    auto muted = next.Events("volume", {{"value", 0}});
    ASSERT_EQ(muted.size(), 1u);
    EXPECT_EQ(muted[0]["f"], 1) << "applied as the scene starts";
    auto sounds = next.Events("sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["volume"], 0);
    EXPECT_TRUE(next.Events("store", {{"key", "Sound"}}).empty()) << "the stored choice is only read";

    // Switching on again: full volume, and the click is heard.
    Result on = RunGame(ShellDemo(data, "shell_sound_off.script"));
    ASSERT_EQ(on.code, 0) << on.err;
    EXPECT_EQ(on.Events("store", {{"key", "Sound"}, {"str", "On"}}).size(), 1u);
    EXPECT_EQ(on.Events("volume", {{"value", 1}}).size(), 1u);
    EXPECT_EQ(on.Events("sound", {{"name", "ButtonClick"}, {"volume", 1}}).size(), 2u)
        << "the switch's own click, then the scripted one";
}

TEST(ShellE2E, PopupCommandRejectsUnknownNames) {
    fs::path data = TempDir("popup-bad");
    std::string text = "call popup yesNo noSuchMessage\n";
    Result r = RunGame({"--headless", "--data-dir", data.string(), "--scene", "ShellDemo", "--script", "-"},
                       {}, &text);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("no message \"noSuchMessage\""), std::string::npos) << r.err;
}

}  // namespace
