#pragma once
// The console command `pose NAME`: traces the pose of the active object NAME as `pose`
// {obj, x, y, z, rx, ry, rz} (position in metres, rotation as Euler angles in degrees, each in
// [0, 360)), or answers that there is no such object. Scripts use it to check where a car stands.
namespace redline {

void RegisterPoseCommand();

}  // namespace redline
