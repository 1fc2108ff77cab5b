/*
 * Runs the game headless with short scripts and checks the popup dialogs, the sound and vibration
 * settings and the animated pages through the trace a run leaves. Most checks look for events with
 * given fields and compare their frame numbers, which shows what happened together and what came
 * later. Tests of remembered settings start the game several times on one data folder, so the
 * order of those runs matters; the others use a folder of their own. The last two tests pass their
 * script as text on standard input instead of naming a script file.
 */
#include <gtest/gtest.h>

#include "tests/e2e/harness.h"

using namespace e2e;
using nlohmann::json;

namespace {

// The game scene ("InGames", the first scene), where the dialog and the settings page live.
std::vector<std::string> Game(const fs::path& data, const std::string& script) {
    // The clock is fixed, so runs don't depend on the day or hour of testing. The caller chooses
    // the folder: a new one gives a fresh profile, a used one continues with its stored settings.
    return {"--headless",          "--data-dir", data.string(),     "--clock",
            "2026-12-23 19:05:09", "--script",   ScriptPath(script)};
}

// Events in trace order whose name is one of `names`.
std::vector<json> Only(const Result& r, std::initializer_list<const char*> names) {
    // Events takes one name at a time and so can't show how two kinds of event alternate. Walking
    // the trace in the outer loop keeps their common order.
    std::vector<json> out;
    for (const json& e : r.trace)
        for (const char* n : names)
            if (e["ev"] == n) out.push_back(e);
    return out;
}

TEST(ShellE2E, ShortageDialogShowsItsFourTextsGrowsIn045sAndClosesFromItsStoreButton) {
    Result r = RunGame(Game(TempDir("popup"), "shell_popup.script"));
    ASSERT_EQ(r.code, 0) << r.err;

    const json texts[] = {
        {{"obj", "titleTxt"}, {"text", "OOPS!"}},
        {{"obj", "destTTxt"}, {"text", "INSUFFICIENT COINS!"}},
        {{"obj", "destMTxt"}, {"text", "You have insufficient Coins"}},
        {{"obj", "destBTxt"}, {"text", "Would you like to get some Coins for free or purchase ?"}}};
    // Exactly one event per text, so a text set twice or left out fails as well.
    for (const json& t : texts) EXPECT_EQ(r.Events("text", t).size(), 1u) << t;
    EXPECT_EQ(r.Events("active", {{"obj", "yesNoGroup"}, {"on", true}}).size(), 1u);

    auto grow = r.Events("tween", {{"obj", "PopUp"}, {"kind", "scale"}, {"to", "x=1 y=1"}});
    // The script opens two dialogs, the shortage and then "Please wait", so there are two grow
    // tweens and, further down, two shrink tweens. Index 0 belongs to the shortage dialog.
    ASSERT_EQ(grow.size(), 2u);
    EXPECT_EQ(grow[0]["time"], 0.45);
    EXPECT_EQ(grow[0]["delay"], 0);
    EXPECT_EQ(grow[0]["ease"], "easeOutSine");

    // Without a garage the store action only closes: the shrink tween, and the back click (the
    // fresh profile's sound is on).
    auto shrink = r.Events("tween", {{"obj", "PopUp"}, {"kind", "scale"}, {"to", "x=0 y=0"}});
    ASSERT_EQ(shrink.size(), 2u);
    EXPECT_EQ(shrink[0]["time"], 0.45);
    // 27 frames are 0.45 s at 60 frames a second, the length of the grow tween.
    EXPECT_GT(shrink[0]["f"].get<int>(), grow[0]["f"].get<int>() + 27) << "tapped after the grow had ended";
    auto click = r.Events("sound", {{"name", "BackClick"}});
    ASSERT_EQ(click.size(), 2u);
    // The same frame for both shows that one tap started the shrink and played the click.
    EXPECT_EQ(click[0]["f"], shrink[0]["f"]);
    EXPECT_EQ(click[0]["volume"], 1);

    // "Please wait" shows only the retry button, which leaves the dialog open; its close button
    // shuts it.
    EXPECT_EQ(r.Events("active", {{"obj", "retryBtn"}, {"on", true}}).size(), 1u);
    auto retry = r.Events("tap", {{"obj", "retryBtn"}});
    ASSERT_EQ(retry.size(), 1u);
    // The second shrink starts in a later frame than the retry tap, so that tap didn't close the
    // dialog. The next check ties the shrink to the close button.
    EXPECT_GT(shrink[1]["f"].get<int>(), retry[0]["f"].get<int>());
    EXPECT_EQ(r.Events("tap", {{"obj", "closeBtn"}}).at(0)["f"], shrink[1]["f"]);
}

// Three runs on one data folder: the first switches the sound off, the second must start muted,
// the third switches it on again. Each depends on what the run before it stored.
TEST(ShellE2E, SoundSwitchedOffStaysSilentOnTheNextStartAndOnTurnsItBack) {
    fs::path data = TempDir("sound");
    Result off = RunGame(Game(data, "shell_sound_off.script"));
    ASSERT_EQ(off.code, 0) << off.err;
    // The expected events are taken from the same trace, so what is tested is their order and that
    // no other volume or sound event occurs. If one is missing, at(0) throws and the test fails.
    EXPECT_EQ(Only(off, {"volume", "sound"}),
              (std::vector<json>{off.Events("sound", {{"name", "ButtonClick"}, {"volume", 1}}).at(0),
                                 off.Events("volume", {{"value", 0}}).at(0),
                                 off.Events("sound", {{"name", "ButtonClick"}, {"volume", 0}}).at(0)}))
        << "the settings button's click; switching off mutes at once and plays no click";
    EXPECT_EQ(off.Events("store", {{"key", "Sound"}, {"str", "Off"}}).size(), 1u);

    Result next = RunGame(Game(data, "shell_sound_next_start.script"));
    ASSERT_EQ(next.code, 0) << next.err;
    auto muted = next.Events("volume", {{"value", 0}});
    ASSERT_EQ(muted.size(), 1u);
    EXPECT_EQ(muted[0]["f"], 1) << "applied as the scene starts";
    auto sounds = next.Events("sound");
    ASSERT_EQ(sounds.size(), 1u);
    // The sound is still requested and traced while muted, but at volume 0.
    EXPECT_EQ(sounds[0]["volume"], 0);
    EXPECT_TRUE(next.Events("store", {{"key", "Sound"}}).empty()) << "the stored choice is only read";

    // Switching on again: full volume, and the click is heard.
    Result on = RunGame(Game(data, "shell_sound_off.script"));
    ASSERT_EQ(on.code, 0) << on.err;
    EXPECT_EQ(on.Events("store", {{"key", "Sound"}, {"str", "On"}}).size(), 1u);
    EXPECT_EQ(on.Events("volume", {{"value", 1}}).size(), 1u);
    // Filtering on volume 1 leaves out clicks played while the game was still muted.
    EXPECT_EQ(on.Events("sound", {{"name", "ButtonClick"}, {"volume", 1}}).size(), 2u)
        << "the switch's own click, then the scripted one";
}

TEST(ShellE2E, VibrationSwitchAndTweenedPagesLiveInTheGameScene) {
    Result r = RunGame(Game(TempDir("pages"), "shell_pages.script"));
    ASSERT_EQ(r.code, 0) << r.err;

    // A fresh profile: the first default vibrates, then applying "On" vibrates again. Switching off
    // is still; switching on vibrates once.
    auto vibrations = r.Events("vibrate");
    ASSERT_EQ(vibrations.size(), 3u);
    EXPECT_EQ(vibrations[0]["f"], 1);
    EXPECT_EQ(vibrations[1]["f"], 1);
    auto off = r.Events("store", {{"key", "vibrate"}, {"str", "Off"}});
    auto on = r.Events("store", {{"key", "vibrate"}, {"str", "On"}});
    ASSERT_EQ(off.size(), 1u);
    // The first "On" is the fresh profile's default being stored, the second comes from the
    // switch. That is why the third vibration is compared with on[1].
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(vibrations[2]["f"], on[1]["f"]);
    EXPECT_GT(on[1]["f"].get<int>(), off[0]["f"].get<int>());

    // Every motion is traced as it is asked for; the close button hides the name page, which came in
    // by itself on the fresh profile.
    const json asked[] = {
        {{"obj", "NameShade"}, {"kind", "fade"}, {"to", "alpha=1"}, {"time", 0.3}, {"delay", 0}},
        {{"obj", "NamePanel"}, {"kind", "animator"}, {"to", "In=true"}, {"time", 0.4}},
        {{"obj", "CoinBarSlide"}, {"kind", "move"}, {"to", "x=0 y=200 z=0"}, {"time", 0.35}},
        {{"obj", "NameShade"}, {"kind", "fade"}, {"to", "alpha=0"}},
        {{"obj", "NamePanel"}, {"kind", "animator"}, {"to", "In=false"}}};
    // Events matches on the listed fields alone, so the target value is what separates the fade in
    // (alpha=1) from the fade out (alpha=0) of the same object.
    for (const json& t : asked) EXPECT_EQ(r.Events("tween", t).size(), 1u) << t;
    auto shown = r.Events("active", {{"obj", "namenpage"}, {"on", true}});
    ASSERT_EQ(shown.size(), 1u);
    // Closing the page animates it out without deactivating it, so an "off" event may come only
    // before the page was shown. Having no such event at all is fine too.
    for (const json& e : r.Events("active", {{"obj", "namenpage"}, {"on", false}}))
        EXPECT_LT(e["f"].get<int>(), shown[0]["f"].get<int>()) << "off until shown; hiding leaves it on";
}

TEST(ShellE2E, HeadlessSoundGoesToTheDummyDriverWhateverTheEnvironmentAsks) {
    // The environment names a driver that doesn't exist. If the game followed it, opening the
    // device would fail and leave a log line starting with "audio:", which the loop below rules
    // out.
    std::string text = "frames 2\ncall sound CoinSound\nframes 2\nquit\n";
    Result r = RunGame({"--headless", "--data-dir", TempDir("dummy").string(), "--script", "-"},
                       {"SDL_AUDIODRIVER=no_such_driver"}, &text);
    ASSERT_EQ(r.code, 0) << r.err;
    for (const json& e : r.Events("log"))
        EXPECT_NE(e["msg"].get<std::string>().rfind("audio:", 0), 0u) << "the device opened: " << e;
    EXPECT_EQ(r.Events("sound", {{"name", "CoinSound"}, {"volume", 1}}).size(), 1u);
}

TEST(ShellE2E, PopupCommandRejectsUnknownNames) {
    fs::path data = TempDir("popup-bad");
    std::string text = "call popup yesNo noSuchMessage\n";
    Result r = RunGame({"--headless", "--data-dir", data.string(), "--script", "-"}, {}, &text);
    EXPECT_EQ(r.code, 2);
    // Exit code 2 alone could have another cause; the error text shows that the unknown message
    // name was the reason.
    EXPECT_NE(r.err.find("no message \"noSuchMessage\""), std::string::npos) << r.err;
}

}  // namespace
