// The game's other frames, in the whole game as the runner makes it (the boot, the kept framework
// and services, the scene "InGames"), headless, each against a plain frame of the same world in
// turns:
//  - BM_GarageTurntableFrame: the car selection up, the car on the turntable turning every frame.
//  - BM_MoreGamesPageFrame: the more-games page up with eight icons of 512 x 512 pixels.
//  - BM_NotificationFrame: a frame that delivers a due local notification (and keeps the pending
//    list in the store).
//  - BM_EventFrame: a frame that logs five analytics events and writes the coins, as a race's end
//    does (on a profile in a folder: each event goes to analytics.jsonl and the store's outbox file
//    with the frame's commit, and once a second the lines the server took leave it), against a frame
//    that only writes the coins; /1 in a folder (what the game pays), /0 on a profile in memory (the
//    event's own work, without its disk writes). event_us is what one event adds to its frame,
//    frame_pct that against a frame of the 60 Hz window (16,667 us).
// Counters: path_us (the frame with the path), plain_us (the frame without it), ratio.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "ads/AdsDataHelperComponent.h"
#include "bench/game_world.h"
#include "bench/turns.h"
#include "game/garage/Menu.h"
#include "game/garage/RotateCar.h"
#include "hub/JAllCalls.h"
#include "platform/core/datetime.h"
#include "platform/core/gameobject.h"
#include "platform/sdk/services/analytics.h"
#include "platform/sdk/services/notifications.h"
#include "platform/store/store.h"
#include "platform/ui/image.h"
#include "promo/JMoreGameList.h"

namespace {

using bench::GameWorld;

void Report(benchmark::State& state, const std::vector<double>& us) {
    state.counters["path_us"] = us[0];
    state.counters["plain_us"] = us[1];
    state.counters["ratio"] = us[0] / us[1];
}

void BM_GarageTurntableFrame(benchmark::State& state) {
    GameWorld world;
    redline::Menu* menu = redline::Menu::instance.alive();
    if (!menu) return state.SkipWithError("no garage menu in the scene");
    menu->OnCarSelection();
    world.Frames(60);  // the page's tweens done
    rl::GameObject* car = menu->cars.at(static_cast<std::size_t>(redline::Menu::selectedcar)).get();
    auto* table = car ? car->GetComponent<redline::RotateCar>() : nullptr;
    if (!table) return state.SkipWithError("no car on the turntable");
    const std::vector<double> us = bench::MicrosInTurns(state, {[&] {
                                                                    table->Turn(0.25f);
                                                                    world.Frame();
                                                                },
                                                                [&] { world.Frame(); }});
    Report(state, us);
}
BENCHMARK(BM_GarageTurntableFrame)->Unit(benchmark::kMicrosecond);

void BM_MoreGamesPageFrame(benchmark::State& state) {
    GameWorld world;
    rl::JMoreGameList* catalogue = rl::JMoreGameList::instance.alive();
    if (!catalogue || catalogue->moreGameIcons.size() < 8) return state.SkipWithError("no more-games page");
    auto icon = std::make_shared<rl::Picture>();
    icon->w = icon->h = 512;
    icon->rgba.assign(512u * 512u * 4u, 0x80);
    for (auto& slot : catalogue->moreGameIcons)
        if (rl::Image* image = slot.alive()) image->picture = icon;
    // The shipped configuration keeps the page switched off; a server's may switch it on.
    rl::AdsDataHelperComponent* config = rl::AdsDataHelperComponent::instance.alive();
    if (!config || config->config.moreGameList.empty()) return state.SkipWithError("no configuration");
    config->config.moreGameList.front().showAds = true;
    catalogue->isMoreGameReady = true;
    rl::JAllCalls::ShowMoreGames();
    world.Frames(60);
    rl::GameObject* page = rl::GameObject::FindAny("rectMoreGame");
    if (!page || !page->activeInHierarchy()) return state.SkipWithError("the more-games page did not show");
    const std::vector<double> us = bench::MicrosInTurns(
        state, {bench::Side{[page] { page->SetActive(true); }, [&] { world.Frame(); }},
                bench::Side{[page] { page->SetActive(false); }, [&] { world.Frame(); }}});
    Report(state, us);
}
BENCHMARK(BM_MoreGamesPageFrame)->Unit(benchmark::kMicrosecond);

void BM_NotificationFrame(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    constexpr int kBlock = 50;
    GameWorld world;
    auto& manager = rl::sdk::notifications::Manager::Get();
    if (!manager.Initialized()) return state.SkipWithError("the notifications are not switched on");
    long long delivered = 0, scheduled = 0;
    const int listener = manager.OnDelivered([&delivered](const auto&) { ++delivered; });
    // In turns: frames that each deliver one notification (scheduled before the frame, untimed), and
    // plain frames.
    Clock::duration deliver{}, plain{};
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i) {
            rl::sdk::notifications::Notification n = *manager.CreateNotification();
            n.title = "Your daily reward is ready";
            n.body = "Come back and claim it";
            n.group = "game_reward";
            n.deliveryTime = rl::DateTime::Now();
            manager.ScheduleNotification(n);
            ++scheduled;
            const auto t0 = Clock::now();
            world.Frame();
            deliver += Clock::now() - t0;
        }
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i) world.Frame();
        plain += Clock::now() - t0;
    }
    manager.RemoveListener(listener);
    if (delivered != scheduled) return state.SkipWithError("a frame did not deliver its notification");
    const double frames = static_cast<double>(state.iterations()) * kBlock;
    Report(state, {std::chrono::duration<double, std::micro>(deliver).count() / frames,
                   std::chrono::duration<double, std::micro>(plain).count() / frames});
}
BENCHMARK(BM_NotificationFrame)->Unit(benchmark::kMicrosecond);

// What a 2xx from the events server does: the waiting lines leave the outbox.
void Sent() {
    rl::Store* store = rl::Store::Current();
    if (store && !store->Outbox().empty())
        store->OutboxRemove(store->Outbox().front().id, store->Outbox().back().id);
}

void BM_EventFrame(benchmark::State& state) {
    constexpr int kEvents = 5;
    const auto dir =
        std::filesystem::temp_directory_path() / ("redline-bench-events-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        GameWorld world({.dir = state.range(0) ? dir : std::filesystem::path()});
        namespace a = rl::sdk::analytics;
        // What a race's end logs: the outcome, the coins, an ad's request, fill and show.
        const std::vector<a::Parameter> race = {{"level", std::int64_t{4}},
                                                {"result", std::string("win")},
                                                {"rank", std::int64_t{1}},
                                                {"time", 11.25},
                                                {"zone", std::int64_t{30}}};
        // Both frames write the coins, as the frame that logs a race's end does: the events ride with
        // a commit the frame makes anyway.
        // Once a second the server has taken what waited, and the outbox lets it go.
        int coins = 0, frames = 0;
        auto plain = [&] {
            rl::PlayerPrefs::SetInt("Coins", ++coins);
            world.Frame();
        };
        // Before each side's turn, untimed, a varying number of plain frames: the store's WAL
        // checkpoint comes every so many commits, and without them it would fall on the same
        // side's turn every time.
        unsigned shift = 1;
        auto skew = [&] {
            shift = shift * 1103515245u + 12345u;
            for (unsigned i = (shift >> 16) % 8; i > 0; --i) plain();
        };
        const std::vector<double> us =
            bench::MicrosInTurns(state, {bench::Side{skew,
                                                     [&] {
                                                         rl::PlayerPrefs::SetInt("Coins", ++coins);
                                                         for (int i = 0; i < kEvents; ++i)
                                                             a::Analytics::LogEvent("race_end", race);
                                                         if (++frames % 60 == 0) Sent();
                                                         world.Frame();
                                                     }},
                                         bench::Side{skew, plain}});
        const double event = (us[0] - us[1]) / kEvents;
        state.counters["event_us"] = event;
        state.counters["frame_us"] = us[1];
        state.counters["frame_pct"] = event / (1e6 / 60) * 100;
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_EventFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
