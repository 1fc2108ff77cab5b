#pragma once
// The wheel controller of every car, the player's and the AI's: turns the gear torque set by
// the race controller (or the AI) into motor torque on the rear wheels, keeps the distance to
// the finish and reacts to the track's zones ("Finish", "Boster", "Reward").
#include <functional>
#include <string>
#include <vector>

#include "game/race/CarData.h"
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
    // The car's own engine torque over the gear torque it is given (its tuning; 1 on the AI cars).
    float carTorque = 1;

    // The Pro handling: from the start signal to the finish line the drive takes its torque from
    // the gearbox in each fixed step, by the engaged gear `proGear` and the car's speed (past the
    // line, and in the Classic handling, from `maxTorque` as above).
    bool proMode = false;
    ProGearbox pro;
    int proGear = 0;
    // Fixed steps since the start signal, up to the finish line (the race's clock: a step is
    // 0.02 s of game time, whatever the frame rate).
    int raceSteps() const { return raceSteps_; }
    // The Pro start ramp after `steps` fixed steps of the race: 0.1 a step up to 1.
    static float ProRamp(int steps);
    // What the driven and the steered wheels were given for the latest fixed step: the motor
    // torque of each driven wheel and the steering angle.
    float wheelTorque() const { return wheelTorque_; }
    float steerAngle() const { return steer_; }
    // Called in each fixed step of the race (start signal to finish line), once the step's drive
    // is set: the race controller records the player's run with it.
    std::function<void(const RearWheelDrive&)> onRaceStep;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(rl::Collider& trigger) override;

    // Names the car's object and shows the name on its label.
    void SetName(const std::string& nameToSet);

    // The label's text, whichever kind of text the label carries.
    void ShowLabel(const std::string& text);

    // Gives the car its body and drive: mass and drag of its body, grip of its tyres, torque.
    void ApplyPhysics(const CarPhysics& physics);
    // The race's power ramps of the player's car, one step a frame: the start ramp to 1 and the
    // power ramp to 5, 0.1 each.
    void RampPower();

private:
    bool IsPlayer() const;
    void TurnLabel(float yaw);
    void OnFinish();
    void OnBoster();
    void OnReward(const rl::GameObject& zone);
    // A reward zone's drag from the zone's start on: the part of the entering step run inside it
    // braked as the added drag would have (the player's run-out).
    void BrakeFromZoneStart(rl::Rigidbody& body, const rl::GameObject& zone, float added);
    // The boost's push on the body, N along the car: the boost's torque at the driven wheels,
    // which the tyres' grip does not cap.
    float boostPush_ = 0;
    bool ProDrives() const { return proMode && !finishpoint && !onbost; }
    void SetDrivenWheels(float motorTorque);
    int raceSteps_ = 0;
    float wheelTorque_ = 0;
    float steer_ = 0;
};

}  // namespace redline
