/*
 * Loads the tuning records from a JSON file and looks them up by upgrade level. Load reads the
 * whole file and hands the text to Parse, which checks it and fills the result. The lookups rely
 * on those checks, as their fallback needs record 1 to exist.
 */
#include "game/race/CarData.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "platform/core/log.h"

namespace redline {

namespace {

// With four records, levels 1 to 3 read their own, while 0, -2 or 4 read record 1. A list shorter
// than two makes `at` throw.
template <class T>
const T& Record(const std::vector<T>& list, int level) {
    const bool inside = level >= 1 && static_cast<std::size_t>(level) < list.size();
    return list.at(inside ? static_cast<std::size_t>(level) : 1);
}

}  // namespace

const EnginePower& CarData::Engine(int level) const {
    return Record(engine, level);
}
const BosterPower& CarData::Booster(int level) const {
    return Record(booster, level);
}

std::optional<std::string> CarData::Parse(const std::string& text, int gears, CarData& out) {
    // The false turns off parse exceptions, so malformed text comes back as a discarded value.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return "not a JSON object";
    CarData data;
    try {
        for (const auto& e : j.at("engine")) {
            EnginePower p;
            p.garespeed = e.at("garespeed").get<std::vector<int>>();
            p.firevalu = e.value("firevalu", std::vector<int>{});
            p.price = e.at("price").get<int>();
            // The record is appended only after this check, so the list's size is the number of
            // the record being read.
            if (p.garespeed.size() < static_cast<std::size_t>(gears))
                return "engine record " + std::to_string(data.engine.size()) + " has fewer than " +
                       std::to_string(gears) + " gear speeds";
            data.engine.push_back(std::move(p));
        }
        for (const auto& b : j.at("booster"))
            data.booster.push_back({b.at("bosterPower").get<int>(), b.at("price").get<int>()});
    } catch (const nlohmann::json::exception& e) {
        // Missing keys and wrong types in either list end up here as the returned message.
        return e.what();
    }
    if (data.engine.size() < 2 || data.booster.size() < 2) return "engine and booster need records 0 and 1";
    // Filled only after every check has passed, so a failed parse leaves the caller's data
    // untouched.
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
