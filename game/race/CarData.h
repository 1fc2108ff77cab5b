#pragma once
// The car tuning asset: engine records (gear speeds, prices) and booster records
// (strength, prices), indexed by upgrade level. One asset serves every car; the car
// number scales it (GameManager::SetUpgradesToCar). Record 0 of each list is not used.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace redline {

struct EnginePower {
    std::vector<int> garespeed;  // per gear: top speed on the speedometer scale, and motor torque
    std::vector<int> firevalu;   // carried in the data, not read
    int price = 0;               // coins for the next engine upgrade from this level
};

struct BosterPower {
    int bosterPower = 0;  // booster strength at this level
    int price = 0;        // coins for the next booster upgrade from this level
};

struct CarData {
    std::vector<EnginePower> engine;
    std::vector<BosterPower> booster;

    // The record of an upgrade level; a level outside the list (a damaged save) reads record 1.
    const EnginePower& Engine(int level) const;
    const BosterPower& Booster(int level) const;

    // Parses the JSON form ({"engine": [{"garespeed": [...], "firevalu": [...], "price": n}, ...],
    // "booster": [{"bosterPower": n, "price": n}, ...]}). Every engine record needs at least
    // `gears` gear speeds, and both lists need records 0 and 1. An error message on failure.
    static std::optional<std::string> Parse(const std::string& text, int gears, CarData& out);
    // Reads and parses a file; on failure logs the reason and returns nullptr.
    static std::shared_ptr<const CarData> Load(const std::string& path, int gears);
};

}  // namespace redline
