#pragma once
// The race's 3D content: car templates ("Car1" .. "Car6", "WheelShape"), level track
// templates ("Level1" .. "Level10") and the strip with its roadside.
#include <string>

namespace rl {
class GameObject;
}

namespace redline {

inline constexpr int kCarCount = 6;
inline constexpr int kLevelCount = 10;
inline constexpr float kLaneWidth = 5.5f;  // one level track; lane copies sit side by side

// The finish distance of a level, metres from its start point.
float LevelLength(int level);

// Registers the car, wheel and level templates.
void RegisterRaceTemplates();
// The ground (with its collider), the asphalt of three lanes and the roadside that shows speed.
void BuildStrip();

}  // namespace redline
