#include <gtest/gtest.h>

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

// A guest plays without consent: no network ad, and the next launch asks again. A sign-in while the
// game services are not on (a device the ads refuse keeps them off) goes on as a guest too, with a
// line in the log.
TEST(BootE2E, GuestAndEarlySignInRecordNoConsent) {
    for (const char* control : {"OnGuest", "onSigIn"}) {
        const fs::path data = TempDir(std::string("boot-") + control);
        Result r = Launch(
            data, std::string(kToConsent) + "tap " + control + "\nwait-for scene name=InGames 30\nwait 20\n");
        ASSERT_EQ(r.code, 0) << control << r.err;
        EXPECT_TRUE(r.Events("store", {{"key", "IsAccepted"}}).empty()) << control;
        EXPECT_TRUE(r.Events("store", {{"key", "IsPrivacyAccept"}}).empty()) << control;
        EXPECT_FALSE(AdShown(r)) << control;
        EXPECT_EQ(r.Events("active", {{"obj", "loadingObj"}, {"on", true}}).size(), 1u) << control;

        Result next = Launch(data, kToConsent);
        ASSERT_EQ(next.code, 0) << next.err;
        EXPECT_EQ(next.Events("active", {{"obj", "privacyPage"}, {"on", true}}).size(), 1u) << control;
    }
    Result early = Launch(TempDir("boot-early"), std::string(kToConsent) + "tap onSigIn\nframes 2\n",
                          {"--os", "Android OS 4.4.4 / API-19 (KTU84P)"});
    EXPECT_EQ(early.Events("log", {{"msg", "Sign-in is not available yet; going on as a guest"}}).size(), 1u);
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
