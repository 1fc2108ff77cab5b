/*
 * Reads the tuning JSON into records and derives from them what a car races with. Load passes the
 * file's text to Parse, which checks it into a local CarData and hands that over only when it is
 * whole. Tune then picks the nearest valid levels, builds the gear speeds and overspeed limits,
 * and scales the Pro engine's torque. The lookups count from 1, so the engine and booster lists
 * must hold at least two entries, which Parse enforces.
 */
#include "game/race/CarData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

namespace redline {

namespace {

// With four entries, level 9 reads record 1 here, while Nearest would give 3. A list of fewer than
// two entries makes at() throw.
template <class T>
const T& Record(const std::vector<T>& list, int level) {
    const bool inside = level >= 1 && static_cast<std::size_t>(level) < list.size();
    return list.at(inside ? static_cast<std::size_t>(level) : 1);
}

template <class T>
int Nearest(const std::vector<T>& list, int level) {
    // The lower bound of 1 keeps the clamp's range in order for a list of no or one entry, where
    // size - 1 would be below 1.
    const int last = std::max(1, static_cast<int>(list.size()) - 1);
    return std::clamp(level, 1, last);
}

float Physical(const nlohmann::json& j, const char* key, float fallback, float least, float most) {
    const float v = j.contains(key) ? j.at(key).get<float>() : fallback;
    // Written as a negated range test so that NaN is refused too. The fallback goes through the
    // same test, and the exception becomes Parse's error message.
    if (!(v >= least && v <= most))
        throw std::runtime_error(std::string(key) + " runs from " + std::to_string(least) + " to " +
                                 std::to_string(most));
    return v;
}

ProEngine ParsePro(const nlohmann::json& j) {
    ProEngine p;
    p.revLimit = Physical(j, "revLimit", p.revLimit, 1000, 30000);
    p.redLine = Physical(j, "redLine", p.redLine, 0.5f, 1);
    p.idle = Physical(j, "idle", p.idle, 0.01f, 0.5f);
    // The least launch is the idle just read, so idle must come first. Data that raises idle above
    // the default launch has to give a launch as well. perfect depends on window in the same way.
    p.launch = Physical(j, "launch", p.launch, p.idle, 0.95f);
    p.torque = Physical(j, "torque", p.torque, 1, 100000);
    // The data gives this on the dial's scale, ten times the stored value. The default is
    // multiplied up first so that it passes the same range check and comes back unchanged.
    p.refSpeed = Physical(j, "refSpeed", p.refSpeed * 10, 1, 10000) / 10;
    p.gearFactor = Physical(j, "gearFactor", p.gearFactor, 0, 3);
    p.window = Physical(j, "window", p.window, 0.005f, 0.3f);
    p.perfect = Physical(j, "perfect", p.perfect, 0.001f, p.window);
    if (j.contains("curve")) {
        // A given curve replaces the default one whole; its points are not merged.
        p.curve.clear();
        for (const auto& point : j.at("curve")) {
            const auto xy = point.get<std::vector<float>>();
            if (xy.size() != 2 || !(xy[0] >= 0 && xy[0] <= 1.5f) || !(xy[1] >= 0 && xy[1] <= 1))
                throw std::runtime_error("pro curve points are [fraction 0..1.5, share 0..1]");
            // Strictly rising, so two points at the same fraction are refused as well.
            if (!p.curve.empty() && !(xy[0] > p.curve.back().first))
                throw std::runtime_error("pro curve points go by rising fraction");
            p.curve.emplace_back(xy[0], xy[1]);
        }
        if (p.curve.size() < 2) throw std::runtime_error("the pro curve needs two points or more");
    }
    return p;
}

}  // namespace

// A strength of 5 at full meter gives 5 * 4 / 2 = 10; 4.0000005 rounds to 4 and gives 6; 0.6 gives
// 0.
float BoostGrowth(float amount) {
    const float b = std::round(amount * 1000) / 1000;
    return b > 1 ? b * (b - 1) / 2 : 0.0f;
}

int CarData::ValidEngine(int level) const {
    return Nearest(engine, level);
}
int CarData::ValidBooster(int level) const {
    return Nearest(booster, level);
}

const CarPhysics& CarData::Car(int car) const {
    // Static, so the reference handed out stays valid after the call.
    static const CarPhysics defaults;
    if (cars.size() < 2) return defaults;
    const bool inside = car >= 1 && static_cast<std::size_t>(car) < cars.size();
    return cars[inside ? static_cast<std::size_t>(car) : 1];
}

long long CarData::EnginePrice(int car, int level) const {
    // Widened before the multiplication, so a high price times the car number does not overflow an
    // int. A car number below 1 counts as 1.
    return static_cast<long long>(Engine(ValidEngine(level)).price) * std::max(1, car);
}
long long CarData::BoosterPrice(int car, int level) const {
    return static_cast<long long>(Booster(ValidBooster(level)).price) * std::max(1, car);
}

CarTuning CarData::Tune(int car, int engineLevel, int boosterLevel, int gears) const {
    CarTuning t;
    t.car = std::max(1, car);
    t.engine = ValidEngine(engineLevel);
    t.booster = ValidBooster(boosterLevel);
    t.physics = Car(t.car);
    t.zoneDrag = zoneDrag;
    const EnginePower& e = Engine(t.engine);
    for (int k = 0; k < gears; ++k) {
        const int g =
            static_cast<std::size_t>(k) < e.garespeed.size() ? e.garespeed[static_cast<std::size_t>(k)] : 0;
        // Car 3 with a record speed of 120 gets 120 + 30 = 150 in gear 2, and so an overspeed
        // limit of 15 m/s. Gears 0 and 1 keep the record's speed.
        t.gearSpeed.push_back(k >= 2 && t.car >= 2 ? g + 10 * t.car : g);
        t.fireValue.push_back(static_cast<float>(t.gearSpeed.back()) / 100.0f * 10.0f);
    }
    t.maxboosterval = static_cast<float>(Booster(t.booster).bosterPower);
    // The Pro engine grows with the engine level as the top gear's speed does.
    const auto topOf = [](const EnginePower& p) {
        return p.garespeed.empty() ? 0.0f : static_cast<float>(p.garespeed.back());
    };
    // The ratio uses the records' own speeds, without the car's addition: a top gear of 250
    // against 200 at level 1 gives 1.25 times the torque. A level 1 top speed of zero leaves the
    // torque unscaled.
    const float stock = topOf(Engine(1));
    const float level = stock > 0 ? topOf(e) / stock : 1.0f;
    std::vector<float> tops;
    for (int speed : t.gearSpeed) tops.push_back(static_cast<float>(speed) / 10.0f);
    t.pro = ProGearbox::Make(pro, std::move(tops), pro.torque * t.physics.torque * level);
    return t;
}

const EnginePower& CarData::Engine(int level) const {
    return Record(engine, level);
}
const BosterPower& CarData::Booster(int level) const {
    return Record(booster, level);
}

std::optional<std::string> CarData::Parse(const std::string& text, int gears, CarData& out) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // line tests.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "not a JSON object";
    CarData data;
    try {
        if (j.contains("cars")) {
            // Entry 0 is a placeholder, so the list's size is the number of the car being read, as
            // the error prefix uses it. Without "cars" the list stays empty and Car gives the
            // defaults.
            data.cars.resize(1);
            for (const auto& c : j.at("cars")) {
                const std::string at = "car " + std::to_string(data.cars.size()) + ": ";
                try {
                    CarPhysics p;
                    p.mass = Physical(c, "mass", p.mass, 100, 100000);
                    p.drag = Physical(c, "drag", p.drag, 0, 10);
                    p.grip = Physical(c, "grip", p.grip, 0.1f, 10);
                    p.torque = Physical(c, "torque", p.torque, 0.1f, 10);
                    data.cars.push_back(p);
                } catch (const std::exception& e) {
                    return at + e.what();
                }
            }
        }
        data.zoneDrag = Physical(j, "zoneDrag", data.zoneDrag, 0, 50);
        if (j.contains("pro")) data.pro = ParsePro(j.at("pro"));
        // A missing "engine" or "booster" key throws here and ends as a returned message.
        for (const auto& e : j.at("engine")) {
            EnginePower p;
            p.garespeed = e.at("garespeed").get<std::vector<int>>();
            p.firevalu = e.value("firevalu", std::vector<int>{});
            p.price = e.at("price").get<int>();
            if (p.garespeed.size() < static_cast<std::size_t>(gears))
                return "engine record " + std::to_string(data.engine.size()) + " has fewer than " +
                       std::to_string(gears) + " gear speeds";
            data.engine.push_back(std::move(p));
        }
        for (const auto& b : j.at("booster"))
            data.booster.push_back({b.at("bosterPower").get<int>(), b.at("price").get<int>()});
    } catch (const std::exception& e) {
        return e.what();
    }
    if (data.engine.size() < 2 || data.booster.size() < 2) return "engine and booster need records 0 and 1";
    // Reached only after the checks above, so a failed parse leaves the caller's object as it was.
    out = std::move(data);
    return std::nullopt;
}

std::shared_ptr<const CarData> CarData::Load(const std::string& path, int gears) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        rl::Debug::LogError("cannot read the car tuning data " + path);
        return nullptr;
    }
    std::string text(std::istreambuf_iterator<char>(in), {});
    auto data = std::make_shared<CarData>();
    if (auto err = Parse(text, gears, *data)) {
        rl::Debug::LogError("car tuning data " + path + ": " + *err);
        return nullptr;
    }
    return data;
}

}  // namespace redline
