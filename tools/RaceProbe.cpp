/*
 * Plays races of the game by itself and measures them, to see what a car, its upgrades and a way
 * of shifting earn. Race loads the race scene into a new engine, steps it in fixed frames and
 * fills its result mainly from trace events. CarPrices reads the prices from the content, and
 * FairPlay runs Race again and again, spending the rewards on the next car. Race changes
 * process-wide state such as the current store, the random seed and Autoshift's settings, so races
 * must run one after another.
 */
#include "tools/RaceProbe.h"

#include <algorithm>
#include <memory>
#include <string>

#include "content/InGames.h"
#include "content/RaceContent.h"
#include "game/race/Autoshift.h"
#include "game/race/GameManager.h"
#include "game/race/RearWheelDrive.h"
#include "game/shell/GameData.h"
#include "platform/core/content_dir.h"
#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/store.h"

namespace redline::probe {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr double kRaceLimit = 120;  // game seconds: a race that has not paid by then never will

// Null both when the field is missing and when it holds another kind of value.
const std::string* Text(const rl::TraceEvent& e, const char* key) {
    const rl::TraceValue* v = e.Find(key);
    return v ? std::get_if<std::string>(v) : nullptr;
}

// A missing field and a real 0 look the same here; a caller who must tell them apart asks Find
// first, as "bonus" does below.
double Number(const rl::TraceEvent& e, const char* key) {
    const rl::TraceValue* v = e.Find(key);
    if (!v) return 0;
    if (auto* d = std::get_if<double>(v)) return *d;
    if (auto* i = std::get_if<std::int64_t>(v)) return static_cast<double>(*i);
    return 0;
}

}  // namespace

void Register() {
    // A static initialiser runs once, so repeated races do not register again.
    static const bool registered = (RegisterInGames(), Autoshift::RegisterCommand(), true);
    (void)registered;
}

RaceRun Race(const RaceSetup& s) {
    Register();
    rl::Context context;
    rl::Debug::SetEcho(false);
    rl::Random::InitState(s.seed);
    // Held in memory, so a race starts from an empty store and leaves no file behind.
    auto store = rl::Store::InMemory();
    rl::Store::SetCurrent(store.get());
    GameData::Setcar(s.car);
    GameData::UnlockCar(s.car);
    GameData::Setengineupgrade(s.car, s.engine);
    GameData::SetBoosterupgrade(s.car, s.booster);
    GameData::SetBonusupgrade(s.bonus);
    GameData::SetLevel(s.level);
    GameData::SetNmeprofile("true");

    RaceRun run;
    auto engine = std::make_unique<rl::Engine>();
    GameManager* gm = nullptr;
    // Negative until the race starts; finish times are counted from it.
    double started = -1;
    bool paid = false;
    auto speed = [&] {
        RearWheelDrive* car = gm ? gm->playerCar.get() : nullptr;
        rl::Rigidbody* body = car ? car->rigid.get() : nullptr;
        return body ? static_cast<double>(body->velocity().Length()) : 0.0;
    };
    // Captures locals by reference, so it must be unsubscribed before Race returns.
    const int listener = rl::Trace::Subscribe([&](const rl::TraceEvent& e) {
        const std::string* car = Text(e, "car");
        if (e.ev == "finish" && car && *car != "You") run.aiTimes.push_back(e.time - started);
        if (e.ev == "finish" && car && *car == "You" && !run.finished) {
            run.finished = true;
            run.finishTime = e.time - started;
            run.rank = static_cast<int>(Number(e, "rank"));
            run.finishSpeed = speed();
        } else if (e.ev == "zone" && car && *car == "You" && !paid) {
            const std::string* tag = Text(e, "tag");
            if (tag && *tag == "Boster") run.boostSpeed = speed();
            if (tag && *tag == "Reward") {
                // The speed is kept from the first reward zone, while lastZone moves on to the
                // latest. The zone's name has to be a number.
                if (run.lastZone < 0) run.zoneSpeed = speed();
                run.lastZone = std::stoi(*Text(e, "name"));
            }
        } else if (e.ev == "result") {
            const std::string* page = Text(e, "page");
            run.complete = page && *page == "complete";
            if (!run.complete) paid = true;  // lost: nothing more comes
        } else if (e.ev == "finishtime") {
            run.raceTime = Number(e, "time");
        } else if (e.ev == "report") {
            run.lostMs = static_cast<int>(Number(e, "lost_ms"));
        } else if (e.ev == "score" && !paid) {
            paid = true;
            run.complete = true;  // the score is paid only on the way to the level-complete page
            run.reward = static_cast<int>(Number(e, "reward"));
            run.R = Number(e, "R");
            // A missing bonus counts as a factor of 1, where Number would give 0.
            run.bonus = e.Find("bonus") ? Number(e, "bonus") : 1;
        }
    });
    engine->LoadSceneNow("InGames");
    engine->Frame(kFrame);
    gm = GameManager::instance.get();
    if (gm) {
        handling::Choose(s.handling);
        Autoshift::shiftAt = s.shiftAt;
        Autoshift::fractionSet = s.atWindow;
        // With atWindow it stays off until the loop has put the car in first gear; with tapAll it
        // stays off throughout.
        Autoshift::SetEnabled(!s.tapAll && !s.atWindow);
        gm->TapToPlay();
        int tapped = 0;
        int taps = 0, wait = 0;
        const int aiWanted =
            s.level < static_cast<int>(gm->aivalu.size()) ? gm->aivalu[static_cast<std::size_t>(s.level)] : 0;
        // Being paid is not enough: the loop also waits for the wanted opponents to finish, up to
        // the time limit.
        while ((!paid || run.aiTimes.size() < static_cast<std::size_t>(std::max(0, aiWanted))) &&
               rl::Time::time() < kRaceLimit) {
            engine->Frame(kFrame);
            if (started < 0 && gm->startGame) {
                started = rl::Time::time();
                if (s.atWindow) {
                    gm->ChangeGearTo(1);
                    Autoshift::SetEnabled(true);
                }
            }
            // One gear per frame, so gears 1 to 5 are called on five successive frames.
            if (s.tapAll && gm->startGame && tapped < 5) gm->ChangeGearTo(++tapped);
            // Taps on every third frame after the finish, so four taps take twelve frames.
            if (run.finished && taps < s.taps && ++wait >= 3) {
                engine->input().push_back({.kind = rl::InputEvent::Kind::Press});
                engine->input().push_back({.kind = rl::InputEvent::Kind::Release});
                ++taps;
                wait = 0;
            }
        }
        // These settings outlive the race and would otherwise carry over into the next one.
        Autoshift::SetEnabled(false);
        Autoshift::shiftAt = Autoshift::kShiftAt;
        Autoshift::fractionSet = false;
    }
    rl::Trace::Unsubscribe(listener);
    engine.reset();
    rl::Store::SetCurrent(nullptr);
    return run;
}

std::vector<int> CarPrices() {
    std::vector<int> prices;
    const auto content = RaceContent::Load(rl::ContentDir().string());
    for (const CarLook& car : content->cars) prices.push_back(car.price);
    return prices;
}

// Starts with car 1 and buys the next one as soon as the coins suffice, at most one per race. Ends
// when the last car is owned or maxRaces are run.
std::vector<Purchase> FairPlay(const std::vector<int>& prices, int maxRaces) {
    const int levels = RaceContent::Load(rl::ContentDir().string())->LevelCount();
    std::vector<Purchase> bought;
    int car = 1, level = 1, race = 0, since = 0;
    long long coins = 0;
    while (static_cast<std::size_t>(car) + 1 < prices.size() && race < maxRaces) {
        RaceSetup s;
        s.car = car;
        s.level = level;
        s.taps = 4;
        // Seeds run 1, 2, 3 and so on, so the same call repeats the same seeds.
        s.seed = static_cast<std::uint64_t>(race + 1);  // each race its own score
        const RaceRun run = Race(s);
        ++race;
        ++since;
        if (run.complete) {
            coins += run.reward;
            // A lost race repeats its level; after the last level it starts again at 1.
            level = level < levels ? level + 1 : 1;
        }
        // Prices are indexed by car number, so car 1 looks at prices[2].
        const int price = prices[static_cast<std::size_t>(car) + 1];
        if (coins >= price) {
            coins -= price;
            car += 1;
            // Recorded after the payment: `level` is the next one to play and `coins` is what is
            // left, so 900 coins at a price of 500 record 400.
            bought.push_back({car, race, since, level, coins});
            since = 0;
        }
    }
    return bought;
}

}  // namespace redline::probe
