// redline-eventload: simulated players for an events server. Makes up the event stream of PLAYERS
// players over DAYS days (sessions, the consent answer, the name, races with their outcomes, coins
// earned and spent, ad requests, fills, shows, rewards and their value), EVENTS events in all, and
// posts them to URL as the game does: JSON lines, gzip-compressed, in batches of --batch lines,
// from --threads connections. The same seed gives the same events.
//
//   redline-eventload --url http://127.0.0.1:PORT/events [--players 100] [--events 100000] [--days 14]
//                     [--seed 1] [--batch 500] [--threads 4] [--print]
//
// Prints one line: how many events went out, in how many batches, and how fast.
#include <httplib.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using json = nlohmann::json;

// The range checks in main keep these usable: MakeEvents divides by `players`, the batch count
// divides by `batch`, and at most 31 `days` keep the last day within the month that At starts in.
struct Options {
    std::string url;
    int players = 100;
    long long events = 100'000;
    int days = 28;
    std::uint64_t seed = 1;
    int batch = 500;
    int threads = 4;
    bool print = false;
};

std::string Hex(std::mt19937_64& rng, int bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < bytes; ++i) {
        const auto b = static_cast<unsigned>(rng() & 0xff);
        s += kHex[b >> 4];
        s += kHex[b & 0xf];
    }
    return s;
}

// `seconds` counts from midnight: 30600.5 becomes 30,600,500 ms and prints as 08:30:00.500. The
// modulo would wrap a later time back to the start of the same day, which is why Emit caps its
// clock.
std::string At(int day, double seconds) {
    // Day 0 is 2026-12-01; a month of 31 days runs into January.
    int y = 2026, m = 12, d = 1 + day;
    while (d > 31) {
        d -= 31;
        m = m == 12 ? 1 : m + 1;
        if (m == 1) ++y;
    }
    const long long ms = static_cast<long long>(seconds * 1000) % 86'400'000;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02lld:%02lld:%02lld.%03lldZ", y, m, d,
                  ms / 3'600'000 % 24, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
    return buf;
}

// One simulated player's stream, session after session.
class Player {
public:
    // A player comes first on one of the first half's days and plays on for a few days or weeks:
    // `sessions` sessions spread over those days.
    Player(std::mt19937_64& rng, int days, int sessions)
        : rng_(rng), days_(days), sessions_(std::max(1, sessions)) {
        player_ = Hex(rng_, 16);
        first_day_ = static_cast<int>(rng_() % static_cast<unsigned>(std::max(1, days_ / 2)));
        const int room = days_ - first_day_;
        // With 28 days the first day is 0 to 13, so `room` is at least 15; it is 1 when `days` is
        // 1. The span never exceeds it, so the last day played is at most days_ - 1.
        span_ = Chance(0.3) ? 1 : 1 + static_cast<int>(rng_() % static_cast<unsigned>(room));
        day_ = first_day_;
    }

    // Appends one session's events to `out`, at most `left`.
    void Session(std::vector<std::string>& out, long long left) {
        // Emit writes through these two, so they are set before anything is emitted; out_ points
        // at the caller's vector and is good only during this call.
        out_ = &out;
        left_ = left;
        session_ = Hex(rng_, 8);
        seq_ = 0;
        clock_ = 8 * 3600 + static_cast<double>(rng_() % 43'200);
        // Goes out before the consent answer is drawn, so a player's very first session_start
        // carries "unknown".
        Emit("session_start", {});
        if (first_) {
            first_ = false;
            const bool accept = Chance(0.8);
            consent_ = accept ? "accepted" : "guest";
            Emit("consent", {{"choice", accept ? "accept" : "guest"}});
            if (Chance(0.6)) Emit("name_set", {});
        }
        // The day never goes back between sessions, so comparing with the last paid day is enough
        // to pay once a day. Day 6 pays 250 * (1 + 2) = 750.
        if (lastDaily_ != day_) {
            lastDaily_ = day_;
            Earn("daily", 250 * (1 + day_ % 4));
        }
        const int races = 1 + static_cast<int>(rng_() % 5);
        for (int r = 0; r < races && left_ > 0; ++r) Race();
        // The next session, on the day its place among the player's sessions falls on.
        ++played_;
        // With 3 sessions over 7 days, played_ values of 1, 2 and 3 give offsets 2, 4 and 7, the
        // last capped at 6. The cap also keeps extra sessions, needed when short ones leave the
        // quota unfilled, on the last day.
        day_ = first_day_ + std::min(span_ - 1, played_ * span_ / sessions_);
    }

private:
    bool Chance(double p) { return Uniform() < p; }
    double Uniform() { return std::uniform_real_distribution<double>(0, 1)(rng_); }

    // Returning before the clock and seq_ move makes a dropped event leave no gap in the
    // numbering. Callers still change coins and level after the quota is used up, which no later
    // event shows.
    void Emit(const char* name, json params) {
        if (left_ <= 0) return;
        --left_;
        clock_ += 1 + Uniform() * 20;
        ++seq_;
        json e = {{"id", session_ + "-" + std::to_string(seq_)},
                  {"session", session_},
                  {"seq", seq_},
                  {"at", At(day_, std::min(clock_, 86'399.0))},
                  {"name", name},
                  {"app", "0.1.0"},
                  {"os", "Linux load"},
                  {"consent", consent_},
                  {"player", player_}};
        // As the game sends them: a parameter named like one of the line's own fields goes under
        // "param_NAME".
        for (auto& [k, v] : params.items()) e[e.contains(k) ? "param_" + k : k] = v;
        // dump() without an indent gives one line, which the newline-separated batches depend on.
        out_->push_back(e.dump());
    }

    void Earn(const char* source, long long amount) {
        coins_ += amount;
        Emit("coins_earned", {{"source", source}, {"amount", amount}, {"balance", coins_}});
    }

    // The events follow the order request, fill, show, revenue, reward, and end at the fill when
    // `ok` is false. The network's first letter picks the odds and the latency range, so a new
    // network needs its own letter or it shares another's numbers.
    void Ad(const char* network, const char* kind, const char* page, bool rewarded) {
        Emit("ad_request", {{"network", network}, {"kind", kind}, {"page", page}});
        const bool ok = Chance(network[0] == 'G' ? 0.9 : network[0] == 'U' ? 0.75 : 0.6);
        const auto latency = static_cast<long long>(200 + rng_() % (network[0] == 'F' ? 2800 : 1500));
        Emit("ad_fill", {{"network", network},
                         {"kind", kind},
                         {"page", page},
                         {"latency_ms", latency},
                         {"ok", ok},
                         {"error", ok ? "" : "No fill"}});
        if (!ok) return;
        Emit("ad_show", {{"network", network}, {"kind", kind}, {"page", page}});
        Emit("ad_revenue", {{"network", network},
                            {"kind", kind},
                            {"page", page},
                            {"value", rewarded ? 0.012 : 0.004},
                            {"currency", "USD"}});
        if (rewarded && Chance(0.85)) Emit("ad_reward", {{"network", network}, {"page", page}});
    }

    void Race() {
        static const char* kNetworks[] = {"Google", "Unity", "Facebook"};
        const char* net = kNetworks[rng_() % 3];
        Emit("race_start", {{"level", level_},
                            {"car", car_},
                            {"handling", Chance(0.2) ? "pro" : "classic"},
                            {"autoshift", Chance(0.3)}});
        // One draw splits the races into 60% wins, 25% losses and 15% wrecks. Four in ten wrecks
        // then continue and turn into wins, so about 0.6 + 0.15 * 0.4 = 66% end as wins.
        const double u = Uniform();
        const char* result = u < 0.6 ? "win" : u < 0.85 ? "lose" : "wreck";
        if (result[0] == 'w' && result[1] == 'r' && Chance(0.4)) {
            Ad(net, "rewarded", "rewarded", true);
            Emit("continue", {{"source", "video"}});
            result = "win";
        }
        // The second letter tells "win" from "wreck". From here on rank 1 stands for a win, a
        // continued wreck included, and decides the ad's page and the reward.
        const int rank = result[0] == 'w' && result[1] == 'i' ? 1 : 2 + static_cast<int>(rng_() % 2);
        Emit("race_end", {{"level", level_},
                          {"result", result},
                          {"rank", rank},
                          {"time", 9 + Uniform() * 6},
                          {"zone", static_cast<int>(rng_() % 5) * 10}});
        Ad(net, "interstitial", rank == 1 ? "levelCom" : "levelFail", false);
        if (rank == 1) {
            // At level 3 a draw of 100 pays 300 + 100 * 3 = 600. The level rises only afterwards,
            // so race_end and the reward belong to the level just raced.
            const long long reward = 300 + static_cast<long long>(rng_() % 400) * level_;
            Earn("race", reward);
            ++level_;
            if (Chance(0.3)) {
                Ad(kNetworks[rng_() % 3], "rewarded", "rewarded", true);
                Earn("double", reward);
            }
        }
        // Both thresholds are no lower than the price, so the balance cannot go negative. The
        // second test sees what the first purchase left: 4,200 coins less 600 no longer buy a car.
        if (coins_ > 1500 && Chance(0.5)) Spend(Chance(0.5) ? "engine" : "booster", car_, 600);
        if (coins_ > 4000 && Chance(0.2)) {
            ++car_;
            Spend("car", car_, 4000);
        }
        if (Chance(0.05)) Earn(Chance(0.5) ? "share" : "video", Chance(0.5) ? 200 : 50);
    }

    // The line already has an "id", so the item's goes out as "param_id"; otherwise it would
    // replace the event's own id, by which the store tells events apart.
    void Spend(const char* item, int id, long long amount) {
        coins_ -= amount;
        Emit("coins_spent", {{"item", item}, {"id", id}, {"amount", amount}, {"balance", coins_}});
    }

    std::mt19937_64& rng_;
    int days_;
    std::string player_, session_, consent_ = "unknown";
    std::vector<std::string>* out_ = nullptr;
    long long left_ = 0, seq_ = 0, coins_ = 0;
    double clock_ = 0;
    int sessions_ = 1, played_ = 0, first_day_ = 0, span_ = 1;
    int day_ = 0, lastDaily_ = -1, level_ = 1, car_ = 1;
    bool first_ = true;
};

std::vector<std::string> MakeEvents(const Options& o) {
    std::mt19937_64 rng(o.seed);
    std::vector<Player> players;
    // About 40 events make a session.
    const long long each = o.events / o.players;
    // All players are built before the first session, so their ids and days are drawn from the
    // shared generator ahead of every event. With 1,000 events each, a player plans 1000 / 40 + 1
    // = 26 sessions.
    for (int i = 0; i < o.players; ++i) players.emplace_back(rng, o.days, static_cast<int>(each / 40 + 1));
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(o.events));
    for (int i = 0; i < o.players; ++i) {
        // The remainder goes to the first players, so the total is exact: 10 events for 3 players
        // make 4, 3 and 3. A session emits at least its session_start, so the loop below ends.
        const long long quota = each + (i < o.events % o.players ? 1 : 0);
        std::vector<std::string> mine;
        while (static_cast<long long>(mine.size()) < quota)
            players[static_cast<std::size_t>(i)].Session(mine, quota - static_cast<long long>(mine.size()));
        for (auto& l : mine) lines.push_back(std::move(l));
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"Simulated players for an events server"};
    app.add_option("--url", o.url, "where to POST the events (http://HOST:PORT/events)");
    app.add_option("--players", o.players)->check(CLI::Range(1, 1'000'000));
    app.add_option("--events", o.events)->check(CLI::Range(1LL, 1'000'000'000LL));
    app.add_option("--days", o.days)->check(CLI::Range(1, 31));
    app.add_option("--seed", o.seed);
    app.add_option("--batch", o.batch)->check(CLI::Range(1, 100'000));
    app.add_option("--threads", o.threads)->check(CLI::Range(1, 64));
    app.add_flag("--print", o.print, "print the events as JSON lines instead of sending them");
    CLI11_PARSE(app, argc, argv);

    const std::vector<std::string> lines = MakeEvents(o);
    // Comes before the URL check, so --print works without --url.
    if (o.print) {
        for (const auto& l : lines) std::cout << l << '\n';
        return 0;
    }
    httplib::Client probe(o.url);
    if (o.url.empty() || !probe.is_valid()) {
        std::cerr << "redline-eventload: --url takes http://HOST:PORT/PATH\n";
        return 2;
    }
    // The search starts past the "//", so the slash found is the one that begins the path. Without
    // one, substr takes the whole URL as the base and the path becomes "/".
    const auto slash = o.url.find('/', o.url.find("//") + 2);
    const std::string base = o.url.substr(0, slash),
                      path = slash == std::string::npos ? "/" : o.url.substr(slash);
    // Rounds up, so 1,001 lines in batches of 500 make 3, the last with a single line.
    const std::size_t batches =
        (lines.size() + static_cast<std::size_t>(o.batch) - 1) / static_cast<std::size_t>(o.batch);
    std::atomic<std::size_t> next{0}, failed{0};
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < o.threads; ++t)
        workers.emplace_back([&] {
            httplib::Client c(base);
            c.set_compress(true);  // gzip, as the game sends
            c.set_keep_alive(true);
            c.set_read_timeout(60, 0);
            // The atomic increment hands each batch number to exactly one worker, and a number
            // past the end stops it. `lines` is only read from here on, so it needs no lock.
            for (std::size_t b; (b = next++) < batches;) {
                std::string body;
                const std::size_t from = b * static_cast<std::size_t>(o.batch);
                const std::size_t to = std::min(lines.size(), from + static_cast<std::size_t>(o.batch));
                for (std::size_t i = from; i < to; ++i) (body += lines[i]) += '\n';
                // A failed batch goes again, as the game's does, a few times.
                bool ok = false;
                for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
                    // `res` is empty when no answer came, so it is tested before the status. Each
                    // retry sends the same body with the same ids, after waits that double from
                    // 200 ms.
                    auto res = c.Post(path, body, "application/x-ndjson");
                    ok = res && res->status / 100 == 2;
                    if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(200 << attempt));
                }
                if (!ok) ++failed;
            }
        });
    for (auto& w : workers) w.join();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("eventload: %zu events from %d players in %zu batches, %zu failed, %.2f s, %.0f events/s\n",
                lines.size(), o.players, batches, failed.load(), s, static_cast<double>(lines.size()) / s);
    // Exits with 1 when at least one batch failed all five attempts.
    return failed == 0 ? 0 : 1;
}
