#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.h"

using namespace e2e;
using nlohmann::json;

namespace {

// A launch from the splash, driven by a script on stdin, on the profile in `data`.
Result Launch(const fs::path& data, const std::string& script, std::vector<std::string> more = {}) {
    std::vector<std::string> args{"--headless",  "--scene",  "Splash", "--data-dir",
                                  data.string(), "--script", "-"};
    args.insert(args.end(), more.begin(), more.end());
    return RunGame(args, {}, &script);
}

double SceneTime(const Result& r, const std::string& name) {
    auto s = r.Events("scene", {{"name", name}});
    return s.empty() ? -1 : s.front()["t"].get<double>();
}

bool AdShown(const Result& r) {
    return !r.Events("ad", {{"op", "show"}, {"ok", true}}).empty();
}

const char* kToConsent = "wait-for scene name=SignInPage 30\nframes 2\n";

}  // namespace

// A new player: 4 s of splash, the consent pages, acceptance, 3 s of loading, the game scene; the
// next launch goes through the consent scene by itself.
TEST(BootE2E, NewPlayerAcceptsOnceAndIsNotAskedAgain) {
    const fs::path data = TempDir("boot-accept");
    Result first =
        Launch(data, std::string(kToConsent) + "tap Continue\nwait-for scene name=InGames 30\nframes 2\n");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_NEAR(SceneTime(first, "SignInPage"), 4, 0.1);
    EXPECT_EQ(first.Events("active", {{"obj", "privacyPage"}, {"on", true}}).size(), 1u);
    EXPECT_EQ(first.Events("store", {{"key", "IsAccepted"}, {"int", 1}}).size(), 1u);
    EXPECT_EQ(first.Events("store", {{"key", "IsPrivacyAccept"}, {"str", "true"}}).size(), 1u);
    const double tapped = first.Events("tap", {{"obj", "Continue"}}).at(0)["t"].get<double>();
    EXPECT_NEAR(SceneTime(first, "InGames") - tapped, 3, 0.1);

    // The returning player never sees the pages, not for a frame, and consent is written again.
    Result again = Launch(data, "wait-for scene name=InGames 30\nframes 2\n");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_TRUE(again.Events("active", {{"obj", "privacyPage"}, {"on", true}}).empty());
    EXPECT_TRUE(again.Events("active", {{"obj", "signInPage"}, {"on", true}}).empty());
    EXPECT_EQ(again.Events("store", {{"key", "IsAccepted"}, {"int", 1}}).size(), 1u);
    EXPECT_NEAR(SceneTime(again, "InGames") - SceneTime(again, "SignInPage"), 3, 0.1);
}

// A guest plays without consent: no network ad, and the next launch asks again. Signing in is
// offered only with the acceptance: it records consent as Continue does (the ad networks start),
// then signs in; the next launch asks nothing and signs the player in again silently. A sign-in
// while the game services are not on yet (a device the ads refuse keeps them off) still accepts,
// and says why it does not sign in now.
TEST(BootE2E, AGuestRecordsNoConsentAndASignInAcceptsAsContinueDoes) {
    for (const char* control : {"OnGuest", "onSigIn"}) {
        const bool accepts = std::string(control) == "onSigIn";
        const fs::path data = TempDir(std::string("boot-") + control);
        Result r = Launch(
            data, std::string(kToConsent) + "tap " + control + "\nwait-for scene name=InGames 30\nwait 20\n");
        ASSERT_EQ(r.code, 0) << control << r.err;
        EXPECT_EQ(r.Events("store", {{"key", "IsAccepted"}, {"int", 1}}).size(), accepts ? 1u : 0u)
            << control;
        EXPECT_EQ(r.Events("store", {{"key", "IsPrivacyAccept"}, {"str", "true"}}).size(), accepts ? 1u : 0u)
            << control;
        EXPECT_EQ(r.Events("ad", {{"op", "load"}}).empty(), !accepts) << control << ": the networks start";
        EXPECT_FALSE(AdShown(r)) << control;
        EXPECT_EQ(r.Events("gameservices", {{"op", "authenticate"}, {"id", ""}, {"value", true}}).size(),
                  accepts ? 1u : 0u)
            << control;
        EXPECT_EQ(r.Events("active", {{"obj", "loadingObj"}, {"on", true}}).size(), 1u) << control;

        Result next = Launch(data, std::string(kToConsent) + "wait 5\n");
        ASSERT_EQ(next.code, 0) << next.err;
        EXPECT_EQ(next.Events("active", {{"obj", "privacyPage"}, {"on", true}}).size(), accepts ? 0u : 1u)
            << control;
        EXPECT_EQ(
            next.Events("gameservices", {{"op", "authenticate"}, {"id", "silent"}, {"value", true}}).size(),
            accepts ? 1u : 0u)
            << control << ": signed in again without a tap";
        EXPECT_TRUE(next.Events("toast", {{"msg", "Successfully Get 250 Coins for Sign In"}}).empty())
            << control;
    }
    Result early = Launch(TempDir("boot-early"), std::string(kToConsent) + "tap onSigIn\nframes 2\n",
                          {"--os", "Android OS 4.4.4 / API-19 (KTU84P)"});
    EXPECT_EQ(
        early.Events("log", {{"msg", "The game services are not on yet; signing in once they are"}}).size(),
        1u);
    EXPECT_EQ(early.Events("store", {{"key", "IsAccepted"}, {"int", 1}}).size(), 1u);
    EXPECT_EQ(early.Events("active", {{"obj", "loadingObj"}, {"on", true}}).size(), 1u);
}

// Quit on the consent page ends the run and records nothing.
TEST(BootE2E, CloseQuitsAndRecordsNothing) {
    Result r = Launch(TempDir("boot-close"), std::string(kToConsent) + "tap Close\nwait 10\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.Events("quit").size(), 1u);
    EXPECT_TRUE(r.Events("store", {{"key", "IsAccepted"}}).empty());
    EXPECT_TRUE(r.Events("store", {{"key", "IsPrivacyAccept"}}).empty());
    EXPECT_EQ(SceneTime(r, "InGames"), -1);
    const double tapped = r.Events("tap", {{"obj", "Close"}}).at(0)["t"].get<double>();
    EXPECT_LT(r.trace.back()["t"].get<double>() - tapped, 0.1) << "the run ended at the tap, not 10 s later";
}

// A new player's first minutes from the splash (consent, the first daily reward, a won race, an
// engine upgrade, sound off, a second won race, quit); the next launch finds it all as left.
TEST(BootE2E, FirstMinutesOfANewPlayerAreThereAtTheNextLaunch) {
    const fs::path data = TempDir("boot-first-minutes");
    Result first = RunGame({"--headless", "--scene", "Splash", "--data-dir", data.string(), "--script",
                            ScriptPath("boot_first_minutes.script"), "--dump-store"});
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.Events("result", {{"page", "complete"}}).size(), 2u);
    ASSERT_EQ(first.Events("score").size(), 2u);
    EXPECT_EQ(first.Events("store", {{"key", "engineupgrade1"}, {"int", 2}}).size(), 1u);
    const json left = json::parse(first.out.substr(first.out.find('{')));
    EXPECT_EQ(left["Level"], 3);
    EXPECT_EQ(left["engineupgrade1"], 2);
    EXPECT_EQ(left["Sound"], "Off");
    EXPECT_EQ(left["IsPrivacyAccept"], "true");
    const int coins = left["Coins"].get<int>();
    EXPECT_GT(coins, 0);

    // The returning player: no consent pages, the garage with the same coins, level and settings.
    Result again =
        Launch(data, "wait-for scene name=InGames 30\nframes 5\ncall sound ButtonClick\nframes 1\n");
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_TRUE(again.Events("active", {{"obj", "privacyPage"}, {"on", true}}).empty());
    const auto tuning = again.Events("tuning");
    ASSERT_FALSE(tuning.empty());
    EXPECT_EQ(tuning.back()["engine"], 2);
    EXPECT_TRUE(again.Events("store", {{"key", "Coins"}}).empty()) << "nothing changed the coins";
    bool coinBar = false;
    for (const json& t : again.Events("text")) coinBar |= t["text"] == std::to_string(coins);
    EXPECT_TRUE(coinBar) << "the coin bar shows " << coins;
    ASSERT_FALSE(again.Events("sound").empty());
    for (const json& s : again.Events("sound")) EXPECT_EQ(s["volume"], 0) << s;
}
