#include "game/race/RearWheelDrive.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "game/race/GameManager.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/text.h"

namespace redline {

namespace {

// The platform's horizontal steering input: the arrow keys, -1..1; nothing on a touch screen.
float SteeringInput() {
    return (rl::Input::GetKey(rl::Key::Right) ? 1.0f : 0.0f) -
           (rl::Input::GetKey(rl::Key::Left) ? 1.0f : 0.0f);
}

// A zone's name read as a whole number; 0 when it is not one.
int ZoneValue(const std::string& name) {
    int value = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    return ec == std::errc() && end == name.data() + name.size() ? value : 0;
}

// Where a wheel sits along the car (+z ahead), in the car's frame. A wheel mounted straight on a
// top-level car reads it from its mount, the same place without a round trip through the world.
float AlongCar(const rl::Transform& car, const rl::Transform& wheel) {
    if (wheel.parent() == &car && !car.parent()) return car.localScale.z != 0 ? wheel.localPosition.z : 0;
    return car.InverseTransformPoint(wheel.position()).z;
}

// How far a box reaches along a direction: its lowest and highest point there, over its corners.
struct Reach {
    float low, high;
};
Reach ReachAlong(const rl::GameObject& object, rl::Vec3 dir) {
    const rl::BoxCollider* box = object.GetComponent<rl::BoxCollider>();
    const rl::Vec3 c = box ? box->center : rl::Vec3::zero(), h = (box ? box->size : rl::Vec3::zero()) * 0.5f;
    Reach r{INFINITY, -INFINITY};
    for (int k = 0; k < 8; ++k) {
        const rl::Vec3 corner{c.x + (k & 1 ? h.x : -h.x), c.y + (k & 2 ? h.y : -h.y),
                              c.z + (k & 4 ? h.z : -h.z)};
        const float at = rl::Dot(object.transform().TransformPoint(corner), dir);
        r.low = std::min(r.low, at);
        r.high = std::max(r.high, at);
    }
    return r;
}

// The speed a drag takes off for each metre a body runs: a step keeps 1 - drag x dt of the
// velocity and then moves the body by what is left x dt, so a constant drag brakes by
// drag / (1 - drag x dt) m/s a metre, whatever the speed (infinite where one step stops it).
float BrakePerMetre(float drag) {
    const float keep = 1 - drag * static_cast<float>(rl::Time::fixedDeltaTime());
    return keep > 0 ? drag / keep : INFINITY;
}

}  // namespace

void RearWheelDrive::Start() {
    wheels.clear();
    for (rl::WheelCollider* w : gameObject().GetComponentsInChildren<rl::WheelCollider>(true))
        wheels.push_back(w);
    if (!rigid) rigid = gameObject().GetComponent<rl::Rigidbody>();
    if (rl::GameObject* shape = wheelShape.get()) {
        for (auto& w : wheels) {
            rl::GameObject* copy = rl::Engine::Current()->Instantiate(shape->name);
            if (!copy) break;
            copy->SetActive(true);
            copy->transform().SetParent(&w->gameObject().transform(), false);
        }
    }
    TurnLabel(-60);
}

bool RearWheelDrive::IsPlayer() const {
    GameManager* gm = GameManager::instance.get();
    return gm && gm->playerCar.get() == this;
}

void RearWheelDrive::TurnLabel(float yaw) {
    if (rl::GameObject* label = nametext.get()) label->transform().localRotation = rl::Quat::Euler(0, yaw, 0);
}

void RearWheelDrive::Update() {
    // The arrow keys steer the player's car; an AI car keeps to its lane.
    const float steer = isai ? 0.0f : maxAngle * SteeringInput();
    GameManager* gm = GameManager::instance.get();
    if (gm && gm->destroy) return;  // the wreck is being shown: no car changes its wheels
    const bool pro = ProDrives();   // the fixed steps give the driven wheels their torque
    if (pro) {
        // (the torque of the latest fixed step stands)
    } else if (onbost) {
        torque = maxTorque * pushSpeed * bostval * carTorque;
    } else if (isai) {
        torque = maxTorque * pushSpeed * carTorque;
    } else {
        torque = speedval * maxTorque * pushSpeed * carTorque;
    }
    // The boost does not go through the tyres: its torque pushes the body (FixedUpdate), and the
    // wheels roll free.
    const float wheelTorque = onbost ? 0.0f : torque;
    if (!pro) wheelTorque_ = wheelTorque;
    steer_ = steer;
    boostPush_ = 0;
    if (!finishpoint && gm && gm->finishedpoint)
        curentdis = rl::Distance(transform().position(), gm->finishedpoint->transform().position());
    const rl::Transform& car = transform();
    const bool visuals = static_cast<bool>(wheelShape);  // nothing in the loop frees an object
    for (auto& ref : wheels) {
        rl::WheelCollider* w = ref.get();
        if (!w) continue;
        // Front or rear by the wheel's place along the car; one on the axis is neither.
        const float along = AlongCar(car, w->transform());
        if (along > 0) w->steerAngle = steer;
        if (along < 0 && !pro) {
            w->motorTorque = wheelTorque;
            if (onbost) boostPush_ += torque / std::max(0.01f, w->radius);
        }
        if (visuals && w->transform().childCount() > 0) {
            rl::Vec3 pos;
            rl::Quat rot;
            w->GetLocalPose(pos, rot);
            rl::Transform* visual = w->transform().GetChild(0);
            visual->localPosition = pos;
            visual->localRotation = rot;
        }
    }
}

float RearWheelDrive::ProRamp(int steps) {
    return std::min(1.0f, 0.1f * static_cast<float>(steps));
}

void RearWheelDrive::SetDrivenWheels(float motorTorque) {
    wheelTorque_ = motorTorque;
    const rl::Transform& car = transform();
    for (auto& ref : wheels)
        if (rl::WheelCollider* w = ref.get(); w && AlongCar(car, w->transform()) < 0)
            w->motorTorque = motorTorque;
}

void RearWheelDrive::FixedUpdate() {
    GameManager* gm = GameManager::instance.get();
    if (gm && gm->destroy) return;
    if (gm && gm->startGame && !finishpoint) {
        ++raceSteps_;
        if (ProDrives()) {
            rl::Rigidbody* body = rigid.get();
            const float speed = body ? body->velocity().Length() : 0.0f;
            torque = pro.WheelTorque(proGear, speed, ProRamp(raceSteps_));
            SetDrivenWheels(torque);
        }
        if (onRaceStep) onRaceStep(*this);
    }
    if (!onbost || boostPush_ == 0) return;
    if (rl::Rigidbody* body = rigid.get()) body->AddForce(transform().forward() * boostPush_);
}

void RearWheelDrive::ApplyPhysics(const CarPhysics& physics) {
    if (!rigid) rigid = gameObject().GetComponent<rl::Rigidbody>();
    if (rl::Rigidbody* body = rigid.get()) {
        body->mass = physics.mass;
        body->drag = physics.drag;
    }
    for (rl::WheelCollider* w : gameObject().GetComponentsInChildren<rl::WheelCollider>(true))
        w->forwardFriction = physics.grip;
    carTorque = physics.torque;
}

void RearWheelDrive::RampPower() {
    pushSpeed = pushSpeed < 1 ? pushSpeed + 0.1f : 1.0f;
    speedval = speedval < 5 ? speedval + 0.1f : 5.0f;
}

void RearWheelDrive::SetName(const std::string& nameToSet) {
    gameObject().name = nameToSet;
    ShowLabel(nameToSet);
}

void RearWheelDrive::ShowLabel(const std::string& text) {
    if (rl::Text* t = textName.get()) t->SetText(text);
    if (rl::GameObject* label = nametext.get())
        if (auto* mesh = label->GetComponentInChildren<rl::TextMesh>(true)) mesh->text = text;
}

void RearWheelDrive::OnTriggerEnter(rl::Collider& trigger) {
    // The player's wreck tumbles where its engine blew: one that falls over the finish line has
    // not finished (a continue puts it back before the line to race on).
    GameManager* gm = GameManager::instance.get();
    if (gm && gm->destroy && IsPlayer()) return;
    const rl::GameObject& zone = trigger.gameObject();
    if (zone.CompareTag("Finish"))
        OnFinish();
    else if (zone.CompareTag("Boster"))
        OnBoster();
    else if (zone.CompareTag("Reward"))
        OnReward(zone);
}

void RearWheelDrive::OnFinish() {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    // A car ranked already (at its first crossing, or by the results while still racing) keeps
    // its rank: taking the counter again would give two cars the same place.
    const bool ranked = rank > 0;
    if (!ranked) gm->curentrank += 1;
    if (IsPlayer()) {
        pushSpeed = 0;
        if (speedval > 0) speedval -= 1;
        gm->ShowBoster();
        gm->ButtonResetCar();
    }
    // Past the line an AI car runs out straight on in its own lane: whatever its wheels meet on the
    // run-out, it never turns into the player's car standing in the reward zones beside it.
    if (isai)
        if (rl::Rigidbody* body = rigid.get())
            body->constraints = body->constraints | rl::RigidbodyConstraints::FreezePositionX |
                                rl::RigidbodyConstraints::FreezeRotationY |
                                rl::RigidbodyConstraints::FreezeRotationZ;
    TurnLabel(0);
    // Timed in physics steps from GO, as the shift report and the best time are: the same race
    // shows the same time at any frame rate and in every panel.
    if (!finishpoint && gm->goTime >= 0)
        racetime = raceSteps_ > 0 ? raceSteps_ * rl::Time::fixedDeltaTime() : rl::Time::time() - gm->goTime;
    finishpoint = true;
    if (!ranked) rank = gm->curentrank;
    rl::Trace::Emit("finish", {{"car", gameObject().name}, {"rank", rank}});
    gm->ShowRankTimes();  // a car that crosses while the results show gets its time there
}

void RearWheelDrive::OnBoster() {
    GameManager* gm = GameManager::instance.get();
    if (gm && IsPlayer()) gm->AplyBost();
    TurnLabel(0);
    if (rl::GameObject* label = nametext.get()) label->SetActive(false);
}

void RearWheelDrive::OnReward(const rl::GameObject& zone) {
    GameManager* gm = GameManager::instance.get();
    if (!gm) return;
    rl::Rigidbody* body = rigid.get();
    if (isai) {
        if (body) body->drag += 1;
        if (rl::Text* t = gm->faildbytext.get()) t->SetText("YOU Lose");
        gm->levelfail();
        if (body) body->constraints = rl::RigidbodyConstraints::FreezeAll;
    }
    // The fuller the boost meter was, the less each zone brakes; how strong the booster is does not
    // come into it (a stronger booster only pushes harder).
    float d = gm->ZoneDrag();
    std::ostringstream line;
    line << "drage" << d;
    rl::Debug::Log(line.str());
    if (body && IsPlayer()) BrakeFromZoneStart(*body, zone, d);
    if (body) body->drag += d;
    if (IsPlayer()) {
        gm->rewardval = ZoneValue(zone.name);
        rl::Debug::Log("reward=" + std::to_string(gm->rewardval));
        gm->ShowLevelComplet();
    }
}

void RearWheelDrive::BrakeFromZoneStart(rl::Rigidbody& body, const rl::GameObject& zone, float added) {
    // The zone is seen after the step in which the car's front crossed into it: the part of that
    // step run inside it took the drag before. Braked now for that part, the car's speed at each
    // point of the run-out is a matter of its speed at the zones alone (where the car stops, and so
    // the reward, grows with it), not of where its steps happened to fall against the zones' starts.
    // (At most the step's run: a car put down inside a zone brakes from where it stands.)
    const rl::Vec3 ahead = transform().forward();
    const rl::Vec3 v = body.velocity();
    const float along = rl::Dot(v, ahead);
    const float step = along * static_cast<float>(rl::Time::fixedDeltaTime());
    const float inside = std::min(step, ReachAlong(gameObject(), ahead).high - ReachAlong(zone, ahead).low);
    if (!(along > 0) || !(inside > 0)) return;
    const float brake = (BrakePerMetre(body.drag + added) - BrakePerMetre(body.drag)) * inside;
    if (!(brake > 0)) return;
    body.SetVelocity(v - ahead * std::min(along, brake));
}

}  // namespace redline
