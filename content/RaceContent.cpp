/*
 * Turns the text of the two JSON files into vectors indexed from 1 and hands them out as one
 * shared, read-only object. Load reads each file into a string and passes it to that file's
 * parser; the two are handled apart, so a bad one leaves the other's data in use. The small
 * readers at the top throw on a bad value, and the parsers turn the exception into the message
 * they return. A parser fills a local vector and moves it into `out` only once the whole file has
 * passed.
 */
#include "content/RaceContent.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "platform/core/log.h"

namespace redline {
namespace {

using nlohmann::json;

// Three channels make an opaque colour: [1, 0.5, 0] becomes (1, 0.5, 0, 1). A value that is no
// array throws inside `get`, and the parser's catch reports it like a wrong count.
rl::Color ColorOf(const json& j) {
    const auto c = j.get<std::vector<float>>();
    if (c.size() != 3 && c.size() != 4) throw std::runtime_error("a colour is [r, g, b] or [r, g, b, a]");
    for (float v : c)
        if (!(v >= 0 && v <= 1)) throw std::runtime_error("colour channels run from 0 to 1");
    return {c[0], c[1], c[2], c.size() == 4 ? c[3] : 1.0f};
}

rl::Vec3 SizeOf(const json& j) {
    const auto v = j.get<std::vector<float>>();
    if (v.size() != 3) throw std::runtime_error("a size is [x, y, z]");
    for (float s : v)
        if (!(s > 0 && s < 100)) throw std::runtime_error("sizes are above 0 and below 100 metres");
    return {v[0], v[1], v[2]};
}

// The fallback goes through the same test as a value from the file, so a fallback of 0 makes the
// key compulsory. Both ends of the range are excluded, and the negated form refuses NaN too.
float Positive(const json& j, const char* key, float fallback) {
    const float v = j.contains(key) ? j.at(key).get<float>() : fallback;
    if (!(v > 0 && v < 100000)) throw std::runtime_error(std::string(key) + " must be above 0");
    return v;
}

// The level's present values are the fallbacks: an object with only "length" keeps the "after" the
// level already had.
void ReadBooster(const json& j, LevelLayout& level) {
    level.boosterAfter = Positive(j, "after", level.boosterAfter);
    level.boosterLength = Positive(j, "length", level.boosterLength);
}

void ReadZones(const json& j, LevelLayout& level) {
    level.zonesAfter = Positive(j, "after", level.zonesAfter);
    // A level starts as a copy of the shared layout, so without the clear its own zones would be
    // added behind the shared ones.
    level.zones.clear();
    for (const json& z : j.at("list")) {
        RewardZone zone;
        zone.value = z.at("value").get<int>();
        if (zone.value < 0 || zone.value > 10000)
            throw std::runtime_error("a zone's value runs from 0 to 10000");
        zone.length = Positive(z, "length", 1);
        level.zones.push_back(zone);
    }
    if (level.zones.empty()) throw std::runtime_error("no reward zones");
}

// The return value is the error, so nullopt means success. An empty file counts as read; the
// parser then turns its empty text down.
std::optional<std::string> Read(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read " + path;
    text.assign(std::istreambuf_iterator<char>(in), {});
    return std::nullopt;
}

}  // namespace

// Numbers outside the list give entry 1: with three cars (size 4), 3 gives car 3, while 0 and 4
// give car 1. `at` throws if even entry 1 is missing, so `cars` must hold two entries or more, as
// ParseCars and Load see to.
const CarLook& RaceContent::Car(int number) const {
    const bool inside = number >= 1 && static_cast<std::size_t>(number) < cars.size();
    return cars.at(inside ? static_cast<std::size_t>(number) : 1);
}

// Entry 0 is copied too, so the result is indexed by level number like `levels`; the three lists
// below do the same.
std::vector<float> RaceContent::AiPowerPerLevel() const {
    std::vector<float> out;
    for (const LevelLayout& l : levels) out.push_back(l.aiPower);
    return out;
}

std::vector<float> RaceContent::AiSkillPerLevel() const {
    std::vector<float> out;
    for (const LevelLayout& l : levels) out.push_back(l.proSkill);
    return out;
}

std::vector<float> RaceContent::AiProPowerPerLevel() const {
    std::vector<float> out;
    for (const LevelLayout& l : levels) out.push_back(l.proPower);
    return out;
}

std::vector<int> RaceContent::AiPerLevel() const {
    std::vector<int> out;
    for (const LevelLayout& l : levels) out.push_back(l.aiCars);
    return out;
}

std::optional<std::string> RaceContent::ParseCars(const std::string& text, std::vector<CarLook>& out) {
    // The last argument turns exceptions off: malformed JSON comes back as a discarded value.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::string("not a JSON object");
    // The unused entry 0 goes in first, so `cars.size()` is the number of the car being read and
    // the messages count from 1.
    std::vector<CarLook> cars(1);
    try {
        for (const json& c : j.at("cars")) {
            const std::string at = "car " + std::to_string(cars.size()) + ": ";
            // The inner try puts the car's number before the error; the outer one catches a
            // missing "cars" key, which belongs to no entry.
            try {
                CarLook look;
                look.paint = ColorOf(c.at("paint"));
                look.stripe = ColorOf(c.at("stripe"));
                look.body = SizeOf(c.at("body"));
                look.cabin = SizeOf(c.at("cabin"));
                look.cabinZ = c.value("cabinZ", 0.0f);
                look.spoiler = c.value("spoiler", false);
                look.price = c.value("price", 0);
                if (look.price < 0) throw std::runtime_error("a price is 0 or more");
                cars.push_back(look);
            } catch (const std::exception& e) {
                return at + e.what();
            }
        }
    } catch (const json::exception& e) {
        return std::string(e.what());
    }
    if (cars.size() < 2) return std::string("no cars");
    out = std::move(cars);
    return std::nullopt;
}

std::optional<std::string> RaceContent::ParseLevels(const std::string& text, std::vector<LevelLayout>& out) {
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::string("not a JSON object");
    std::vector<LevelLayout> levels(1);
    LevelLayout shared;
    try {
        if (j.contains("booster")) ReadBooster(j.at("booster"), shared);
        // Must be read before the loop, since each level begins as a copy of `shared`. The
        // file-wide zones are compulsory even if the levels bring their own.
        ReadZones(j.at("zones"), shared);
        for (const json& l : j.at("levels")) {
            const std::string at = "level " + std::to_string(levels.size()) + ": ";
            try {
                LevelLayout level = shared;
                // The fallback of 0 fails the test in Positive, so a level without a length is an
                // error.
                level.length = Positive(l, "length", 0);
                level.aiCars = l.value("aiCars", 0);
                if (level.aiCars < 0 || level.aiCars > 2) throw std::runtime_error("aiCars runs from 0 to 2");
                level.aiPower = l.value("aiPower", 1.0f);
                if (!(level.aiPower >= 0.25f && level.aiPower <= 4))
                    throw std::runtime_error("aiPower runs from 0.25 to 4");
                if (l.contains("pro")) {
                    const json& pro = l.at("pro");
                    level.proSkill = pro.value("skill", level.proSkill);
                    level.proPower = pro.value("power", level.proPower);
                    if (!(level.proSkill >= 0.5f && level.proSkill <= 1.2f))
                        throw std::runtime_error("pro skill runs from 0.5 to 1.2");
                    if (!(level.proPower >= 0.25f && level.proPower <= 4))
                        throw std::runtime_error("pro power runs from 0.25 to 4");
                }
                if (l.contains("booster")) ReadBooster(l.at("booster"), level);
                if (l.contains("zones")) ReadZones(l.at("zones"), level);
                levels.push_back(std::move(level));
            } catch (const std::exception& e) {
                return at + e.what();
            }
        }
    } catch (const std::exception& e) {
        return std::string(e.what());
    }
    if (levels.size() < 2) return std::string("no levels");
    out = std::move(levels);
    return std::nullopt;
}

std::shared_ptr<const RaceContent> RaceContent::Load(const std::string& dir) {
    auto content = std::make_shared<RaceContent>();
    std::string text;
    const std::string cars = dir + "/Cars.json";
    auto err = Read(cars, text);
    // The parser runs only if the file could be read, and one that fails leaves `content->cars`
    // empty for the plain car below.
    if (!err) err = ParseCars(text, content->cars);
    if (err) {
        rl::Debug::LogError("car data " + cars + ": " + *err + "; one plain car stands in");
        CarLook plain;
        plain.paint = {0.6f, 0.6f, 0.62f, 1};
        plain.stripe = {0.95f, 0.95f, 0.95f, 1};
        plain.body = {1.8f, 0.6f, 3.9f};
        plain.cabin = {1.55f, 0.62f, 2.0f};
        // Twice the same car: the unused entry 0 and car 1, so CarCount gives 1.
        content->cars = {plain, plain};
    }
    const std::string levels = dir + "/Levels.json";
    err = Read(levels, text);
    if (!err) err = ParseLevels(text, content->levels);
    if (err) {
        rl::Debug::LogError("level data " + levels + ": " + *err + "; one plain level stands in");
        LevelLayout plain;
        // Each pair is value and length; the five zones cover 6 + 3 + 1.5 + 1 + 1 = 12.5 metres.
        // The other fields keep the struct's defaults.
        plain.zones = {{5, 6}, {10, 3}, {15, 1.5f}, {20, 1}, {25, 1}};
        content->levels = {plain, plain};
    }
    return content;
}

}  // namespace redline
