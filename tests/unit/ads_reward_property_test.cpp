// Rewarded videos under generated play: 1,000 seeded sequences of asks, fills and no fills, videos
// closed early or watched to their end, rewards the SDK reports late, the game scene left and made
// again, and Applovin plugin videos, on the sandbox networks with the real adapters, controller and
// facade. Every reward that reaches the facade is matched to the video that earned it: no video
// grants twice, none closed early grants at all, and every video watched to its end grants once.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "hub/JAllCalls.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/random.h"
#include "platform/sdk/ads/applovin.h"
#include "tests/unit/ads_world.h"

namespace rl::test {
namespace {

// The game scene's side of the hand-off, as the race controller does it: the key of the reward
// asked for is stored before the video is asked for, and the scene's callback pays it. A scene
// pays an ask once; a scene on its way out (told to go, not yet gone at the frame's end) pays nothing.
class RewardScene : public Component {
public:
    static inline Ref<RewardScene> instance;
    static inline int paid = 0;     // asks paid, over every scene of the run
    static inline int unasked = 0;  // callbacks that reached a scene with no ask open
    static inline int leaving = 0;  // callbacks that reached a scene on its way out
    std::string pending;

    void Start() override {
        instance = this;
        JAllCalls::onVideoReward = [] {
            if (RewardScene* s = instance.alive()) {
                s->Paid();
            } else {
                ++leaving;
            }
        };
    }
    void OnDestroy() override {
        if (instance.get() != this) return;
        instance.reset();
        JAllCalls::onVideoReward = nullptr;
    }
    void Ask(const std::string& key) {
        pending = key;
        JAllCalls::ShowRewardedVideo();
    }

private:
    void Paid() {
        if (pending.empty()) {
            ++unasked;
            return;
        }
        pending.clear();
        ++paid;
    }
};

// One video as the trace tells it, and the rewards the facade handed on for it.
struct Video {
    std::string network;
    bool closed = false;
    bool watched = false;
    int reports = 0;  // the SDK's reward reports
    int grants = 0;   // CallBackVideo hand-offs
};

// Follows the trace while a sequence runs and matches every facade hand-off to its video.
class Ledger {
public:
    std::vector<Video> videos;
    int applovinVideos = 0, applovinEarned = 0, applovinGrants = 0;
    int unmatched = 0;  // hand-offs that no reward report or plugin event came before
    int stubs = 0;      // hand-offs while no scene was there
    bool inPlugin = false;

    void On(const TraceEvent& e) {
        const auto f = [&e](const char* k) { return TraceRecorder::Field(e, k); };
        if (e.ev == "facade" && f("call") == "CallBackVideo") {
            if (inPlugin) {
                ++applovinGrants;
            } else if (lastReport_ >= 0) {
                ++videos[lastReport_].grants;
            } else {
                ++unmatched;
            }
            return;
        }
        if (e.ev == "stub" && f("call") == "GameManager.VideoCallBack") ++stubs;
        if (e.ev != "ad" || f("kind") != "rewarded" || f("network") == "Applovin") return;
        const std::string op = f("op");
        if (op == "show" && f("ok") == "true") {
            videos.push_back({.network = f("network")});
            current_ = static_cast<int>(videos.size()) - 1;
            lastReport_ = -1;
        } else if (op == "reward") {
            // A network that reports late reports for its oldest watched video still owed its
            // reports (the next may be on screen by then); any other for the video on screen.
            const std::string network = f("network");
            lastReport_ = sdk::AdSandbox::Network(network).late ? Owed(network) : current_;
            if (lastReport_ >= 0) ++videos[lastReport_].reports;
        } else if (op == "closed" && current_ >= 0) {
            videos[current_].closed = true;
            videos[current_].watched = f("ok") == "true";
            current_ = -1;
        }
    }
    // A plugin event starts no network video: hand-offs during it are the plugin's.
    void EndPluginEvent() { lastReport_ = -1; }

private:
    int Owed(const std::string& network) const {
        const int reports = sdk::AdSandbox::Config().rewards;
        for (std::size_t i = 0; i < videos.size(); ++i)
            if (videos[i].network == network && videos[i].watched && videos[i].reports < reports)
                return static_cast<int>(i);
        return -1;
    }
    int current_ = -1;
    int lastReport_ = -1;
};

struct Totals {
    int sequences = 0, steps = 0, asks = 0, shown = 0, watched = 0, closedEarly = 0, lateVideos = 0,
        scenesLeft = 0, fillChanges = 0, applovin = 0, grants = 0, paid = 0;
};

const char* kKeys[] = {"saveme", "claim2x", "UpgradeBoost", "Upgradeengine", "UpgradeBonus"};
const char* kNetworks[] = {"Google", "Unity", "Facebook"};

sdk::NetworkSandbox& NetworkOf(sdk::AdSandboxConfig& c, int i) {
    return i == 0 ? c.google : i == 1 ? c.unity : c.facebook;
}

// Runs sequence `seed`; returns false at the first broken rule, with the reason in `why`.
bool RunSequence(unsigned seed, Totals& totals, std::string& why) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto chance = [&rng](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
    const double kFills[] = {0, 0.5, 1};
    const double kLatencies[] = {0, 0.3, 1.5};

    sdk::AdSandboxConfig sandbox;
    for (int i = 0; i < 3; ++i) {
        sdk::NetworkSandbox& n = NetworkOf(sandbox, i);
        n.present = chance(0.85);
        n.fill = kFills[pick(3)];
        n.latency = kLatencies[pick(3)];
        // Facebook's SDK reports a completed video before it closes it, and the adapter releases
        // the video at its close, so only the other two report late.
        n.late = i != 2 && chance(0.3);
    }
    sandbox.complete = chance(0.6);
    sandbox.duration = chance(0.5) ? 0.5 : 2;
    sandbox.rewards = 1 + pick(3);
    Random::InitState(seed);

    AdsWorld w(sandbox);
    Ledger ledger;
    Subscription follow([&ledger](const TraceEvent& e) { ledger.On(e); });
    RewardScene::paid = RewardScene::unasked = RewardScene::leaving = 0;
    ConfigText config;
    config.priorityReward = kNetworks[pick(3)];
    w.Boot(config);
    auto makeScene = [&w] { w.engine.CreateObject("GameManager")->AddComponent<RewardScene>(); };
    makeScene();
    w.Run(0.5);

    const int steps = 12 + pick(20);
    for (int s = 0; s < steps; ++s) {
        const int roll = pick(100);
        if (roll < 35) {
            ++totals.asks;
            if (RewardScene* scene = RewardScene::instance.alive()) scene->Ask(kKeys[pick(5)]);
        } else if (roll < 60) {
            w.Run(pick(30) * 0.1);
        } else if (roll < 70) {
            sdk::AdSandbox::CloseShowing(true);
        } else if (roll < 80) {
            sdk::AdSandbox::CloseShowing(false);
        } else if (roll < 87) {
            // The scene is left: it goes at the end of a frame, a new one starts a frame or more later.
            ++totals.scenesLeft;
            if (RewardScene* scene = RewardScene::instance.alive()) w.engine.Destroy(&scene->gameObject());
            w.Run(0.05 * (1 + pick(3)));
            makeScene();
        } else if (roll < 92) {
            ++totals.fillChanges;
            sdk::AdSandboxConfig now = sdk::AdSandbox::Config();
            NetworkOf(now, pick(3)).fill = chance(0.5) ? 0 : 1;
            sdk::AdSandbox::Configure(now);
        } else {
            // One plugin video: shown, its approvals (some repeated), hidden, sometimes a late
            // approval; or only load events, which earn nothing.
            ++totals.applovin;
            const bool shown = chance(0.8);
            std::vector<std::string> events;
            if (shown) {
                events.push_back("DISPLAYEDREWARDED");
                const char* extra[] = {"REWARDAPPROVED", "REWARDAPPROVEDINFO", "DISPLAYEDREWARDED"};
                for (int i = pick(4); i > 0; --i) events.push_back(extra[pick(3)]);
                events.push_back("HIDDENREWARDED");
                if (chance(0.5)) events.push_back("REWARDAPPROVEDINFO");
            } else {
                events = {"LOADEDREWARDED", chance(0.5) ? "LOADREWARDEDFAILED" : "HIDDENREWARDED"};
            }
            ++ledger.applovinVideos;
            ledger.applovinEarned += shown ? 1 : 0;
            for (const auto& ev : events) {
                ledger.inPlugin = true;
                sdk::applovin::Plugin::Deliver(ev);
                ledger.inPlugin = false;
                ledger.EndPluginEvent();
            }
        }
    }
    // Whatever is still on screen closes by itself, and late rewards arrive.
    w.Run(sandbox.duration + 1);

    // A broken rule is told with the sequence's ad events, to replay by its seed.
    auto fail = [&why, &w, seed](const std::string& text) {
        why = "sequence " + std::to_string(seed) + ": " + text + "\n";
        for (const auto& e : w.trace.all()) {
            if (e.ev != "ad" && e.ev != "facade" && e.ev != "scene-test") continue;
            why += "  " + e.ev;
            for (const char* k : {"network", "kind", "op", "ok", "call"})
                if (e.Find(k)) why += std::string(" ") + k + "=" + TraceRecorder::Field(e, k);
            why += "\n";
        }
        return false;
    };
    int grants = ledger.applovinGrants;
    for (std::size_t i = 0; i < ledger.videos.size(); ++i) {
        const Video& v = ledger.videos[i];
        const std::string name = v.network + " video " + std::to_string(i + 1);
        if (!v.closed) return fail(name + " never closed");
        if (v.grants > 1) return fail(name + " granted " + std::to_string(v.grants) + " rewards");
        if (!v.watched && v.grants > 0) return fail(name + " was closed early and granted a reward");
        if (v.watched && v.grants == 0) return fail(name + " was watched to its end and granted nothing");
        grants += v.grants;
        ++totals.shown;
        ++(v.watched ? totals.watched : totals.closedEarly);
        const auto& net = sdk::AdSandbox::Network(v.network);
        totals.lateVideos += net.late && v.watched ? 1 : 0;
    }
    if (ledger.unmatched > 0) return fail(std::to_string(ledger.unmatched) + " rewards no video earned");
    if (ledger.applovinGrants != ledger.applovinEarned)
        return fail(std::to_string(ledger.applovinVideos) + " plugin videos, " +
                    std::to_string(ledger.applovinEarned) + " earned, " +
                    std::to_string(ledger.applovinGrants) + " granted");
    // Every hand-off reached the scene there was, or the stand-in when there was none.
    if (RewardScene::paid + RewardScene::unasked + RewardScene::leaving + ledger.stubs != grants)
        return fail(std::to_string(grants) + " grants, " + std::to_string(RewardScene::paid) + " paid, " +
                    std::to_string(RewardScene::unasked) + " unasked, " +
                    std::to_string(RewardScene::leaving) + " to a leaving scene, " +
                    std::to_string(ledger.stubs) + " without a scene");
    totals.grants += grants;
    totals.paid += RewardScene::paid;
    totals.steps += steps;
    ++totals.sequences;
    return true;
}

TEST(RewardedVideoProperty, AThousandGeneratedSequencesGrantEachEarnedVideoOnce) {
    Totals totals;
    for (unsigned seed = 1; seed <= 1000; ++seed) {
        std::string why;
        ASSERT_TRUE(RunSequence(seed, totals, why)) << why;
    }
    EXPECT_EQ(totals.sequences, 1000);
    // The sequences reach every case they are made of.
    EXPECT_GT(totals.shown, 1000);
    EXPECT_GT(totals.watched, 100);
    EXPECT_GT(totals.closedEarly, 100);
    EXPECT_GT(totals.lateVideos, 100);
    EXPECT_GT(totals.scenesLeft, 100);
    std::printf(
        "rewarded-video sequences: %d (%d steps): %d asks, %d videos shown, %d watched to their end, "
        "%d closed early, %d rewards reported late, %d scenes left, %d fill changes, %d plugin videos; "
        "%d rewards granted, %d paid to an open ask\n",
        totals.sequences, totals.steps, totals.asks, totals.shown, totals.watched, totals.closedEarly,
        totals.lateVideos, totals.scenesLeft, totals.fillChanges, totals.applovin, totals.grants,
        totals.paid);
}

}  // namespace
}  // namespace rl::test
