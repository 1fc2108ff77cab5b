#pragma once
// The wheel controller of every car, the player's and the AI's: turns the gear torque set by
// the race controller (or the AI) into motor torque on the rear wheels, keeps the distance to
// the finish and reacts to the track's zones ("Finish", "Boster", "Reward").
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/object.h"
#include "platform/physics/trigger_receiver.h"

namespace rl {
class Rigidbody;
class Text;
class WheelCollider;
}  // namespace rl

namespace redline {

class RearWheelDrive : public rl::Component, public rl::TriggerReceiver {
public:
    std::vector<rl::Ref<rl::WheelCollider>> wheels;  // collected when the car first runs
    float maxAngle = 30;                             // degrees
    float maxTorque = 300;                           // torque of the engaged gear
    rl::Ref<rl::GameObject> wheelShape;              // template of a visible wheel, may be empty
    rl::Ref<rl::Rigidbody> rigid;
    rl::Ref<rl::GameObject> nametext;  // the name label above the car, may be empty
    rl::Ref<rl::Text> textName;        // a UI text showing the name, may be empty
    int rank = 0;
    float pushSpeed = 0;  // start ramp, 0..1
    float torque = 0;     // motor torque of this frame
    float curentdis = 0;  // distance to the level's finish point
    float bostval = 0;
    bool onbost = false;
    bool isai = false;
    bool finishpoint = false;
    double racetime = -1;  // seconds from GO to this car's finish line; below 0 until it is crossed
    float speedval = 0;    // the player's power ramp, 0..5

    void Start() override;
    void Update() override;
    void OnTriggerEnter(rl::Collider& trigger) override;

    // Names the car's object and shows the name on its label.
    void SetName(const std::string& nameToSet);

    // The label's text, whichever kind of text the label carries.
    void ShowLabel(const std::string& text);

private:
    bool IsPlayer() const;
    void TurnLabel(float yaw);
    void OnFinish();
    void OnBoster();
    void OnReward(const rl::GameObject& zone);
};

}  // namespace redline
