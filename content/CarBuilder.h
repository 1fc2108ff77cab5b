#pragma once
// The one car builder: a car's body from its look (paint, stripe, cabin, lights, spoiler, shadow),
// with the race's physics and drive, or as a show car with plain wheels (the garage's turntable,
// the render demo).
#include <string>

#include "content/RaceContent.h"

namespace rl {
class GameObject;
}

namespace redline {

inline constexpr float kWheelRadius = 0.34f;

// The wheel template "WheelShape" that a race car's drive poses at each wheel.
rl::GameObject* BuildWheelShape();
// A race car "Car<number>": rigid body, box collider, four wheel colliders, suspension, drive, the
// camera's fixed views and the name label.
rl::GameObject* BuildRaceCar(const CarLook& look, int number);
// A car to look at, standing on its wheels at its origin: the body and four wheels named "Wheel".
rl::GameObject* BuildShowCar(const CarLook& look, const std::string& name);

}  // namespace redline
