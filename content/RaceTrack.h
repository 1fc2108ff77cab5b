#pragma once
// The race's 3D content: car templates ("Car1" .. "CarN", "WheelShape") and level track
// templates ("Level1" .. "LevelN") from the race content's data, and the strip with its roadside.
#include <memory>

#include "content/RaceContent.h"

namespace rl {
class GameObject;
}

namespace redline {

inline constexpr float kLaneWidth = 5.5f;  // one level track; lane copies sit side by side

// Registers the car, wheel and level templates of `content`.
void RegisterRaceTemplates(std::shared_ptr<const RaceContent> content);
// The ground (with its collider), the asphalt of three lanes and the roadside that shows speed.
void BuildStrip();

}  // namespace redline
