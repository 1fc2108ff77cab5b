#pragma once
// The race's content as data: the cars (looks, garage price; content/Cars.json) and the
// levels' layout (length, booster strip, reward zones, AI opponents; content/Levels.json). A new
// car or level is a new entry in its file. The cars' physics and the tuning
// of their engines and boosters are CarsData.json.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/color.h"

namespace redline {

struct CarLook {
    rl::Color paint;
    rl::Color stripe;
    rl::Vec3 body;     // width, height, length
    rl::Vec3 cabin;    // width, height, length
    float cabinZ = 0;  // cabin offset along the car
    bool spoiler = false;
    int price = 0;  // coins in the garage
};

struct RewardZone {
    int value = 0;     // the reward multiplier x 10; the trigger's name
    float length = 1;  // metres along the run-out
};

struct LevelLayout {
    float length = 230;       // metres from the start line to the finish
    float boosterAfter = 40;  // the booster strip's centre, metres past the finish
    float boosterLength = 1.6f;
    float zonesAfter = 25;  // the first reward zone's start, metres past the booster
    std::vector<RewardZone> zones;
    int aiCars = 0;     // AI opponents in this level
    float aiPower = 1;  // the opponents' gear torques times this
    // The Pro handling's opponents: the share of each gear's best shift point they shift at, and
    // their engine's torque over a stock starter car's.
    float proSkill = 0.9f;
    float proPower = 1;
};

struct RaceContent {
    std::vector<CarLook> cars;        // by car number; entry 0 unused
    std::vector<LevelLayout> levels;  // by level number; entry 0 unused

    int CarCount() const { return static_cast<int>(cars.size()) - 1; }
    int LevelCount() const { return static_cast<int>(levels.size()) - 1; }
    const CarLook& Car(int number) const;  // a number no entry holds gives car 1
    // AI opponents per level and their torque factor, by level number, as the race controller
    // lists them.
    std::vector<int> AiPerLevel() const;
    std::vector<float> AiPowerPerLevel() const;
    std::vector<float> AiSkillPerLevel() const;
    std::vector<float> AiProPowerPerLevel() const;

    // The JSON forms of Cars.json and Levels.json; an error message (naming the entry) on failure,
    // and `out` is left alone.
    static std::optional<std::string> ParseCars(const std::string& text, std::vector<CarLook>& out);
    static std::optional<std::string> ParseLevels(const std::string& text, std::vector<LevelLayout>& out);
    // Reads both files of `dir`. A file that is missing or wrong is logged as an error and stands in
    // with one plain car or one level, so the game still starts.
    static std::shared_ptr<const RaceContent> Load(const std::string& dir);
};

}  // namespace redline
