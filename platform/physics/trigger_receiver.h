#pragma once
// What a component implements to hear that its car entered a trigger volume.
namespace rl {

class Collider;

class TriggerReceiver {
public:
    virtual ~TriggerReceiver() = default;
    // Called once per entry, after the fixed step in which the body's bounds first overlap the
    // trigger's; leaving and entering again calls it again. `trigger` is the trigger's collider.
    virtual void OnTriggerEnter(Collider& trigger) = 0;
};

}  // namespace rl
