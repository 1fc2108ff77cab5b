/*
 * Runs the physics module through whole frames and compares the result with motion worked out by
 * hand. The fixture builds scenes from boxes, bodies and four-wheeled cars and advances them with
 * Steps, where one frame is one fixed step, so expected values can be counted in steps of kDt.
 * Tests change velocities, torques or transforms between steps, then read back poses, wheel state,
 * ray hits and the recorded zone events. Several car tests first let the car drop and settle,
 * because it is created above its rest height. The two lifetime tests at the end do without the
 * fixture and make their own Engine, since they check what exists before and after one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/trigger_receiver.h"
#include "platform/physics/wheel_collider.h"
#include "tests/support/test_world.h"

using namespace rl;

namespace {

// Narrowed to float once, so the expected values are computed in the same precision as the bodies.
// A step is 0.02 s: 150 steps make 3 s, and 100 m/s covers 2 m per step.
constexpr float kDt = static_cast<float>(Time::kFixedDeltaTime);

// Car geometry shared by the tests: wheels mounted 0.3 m above the car's origin.
constexpr float kMountY = 0.3f;
constexpr float kRadius = 0.35f;
constexpr float kTravel = 0.2f;
// Shared by four wheels this gives 300 kg, or about 2943 N, on each.
constexpr float kCarMass = 1200;

// Plain pointers into the scene, which own nothing. Once root is destroyed none of them may be
// used.
struct Car {
    GameObject* root = nullptr;
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right
    WheelCollider* rear(int i) const { return wheels[2 + static_cast<std::size_t>(i)]; }
};

// Records trigger entries by the trigger object's name.
class ZoneProbe : public Component, public TriggerReceiver {
public:
    // Keeps a copy of the name and appends repeats too, so a test can count how often the same
    // trigger was entered, even after that object has gone.
    void OnTriggerEnter(Collider& trigger) override { entered.push_back(trigger.gameObject().name); }
    std::vector<std::string> entered;
};

// The recorder listens from the fixture's construction, so zone events are caught from the first
// step of a test on.
struct PhysicsTest : rl::test::WorldTest {
    // One frame per fixed step.
    void Steps(int n) { Frames(n, Time::kFixedDeltaTime); }

    // A box made here alone is a static collider or a trigger; it becomes a moving body when Body
    // adds a Rigidbody to the same object.
    GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        GameObject* g = GameObject::Create(name);
        g->transform().localPosition = pos;
        auto* c = g->AddComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return g;
    }
    // A 4 km track, top face at y = 0: long enough that single-precision ray casts could miss it.
    GameObject* Ground() { return Box("Ground", {0, -0.5f, 1900}, {20, 1, 4000}); }

    // Angular drag is cleared so that spin changes through what the test applies and not through a
    // default. Linear drag is left alone; the tests that expect exact travel rely on its default
    // being zero.
    Rigidbody* Body(const std::string& name, Vec3 pos, Vec3 size = Vec3::one()) {
        GameObject* g = Box(name, pos, size);
        auto* rb = g->AddComponent<Rigidbody>();
        rb->mass = 10;
        rb->angularDrag = 0;
        return rb;
    }

    // The shell spans 0.4 to 1.1 m above the origin and so stays clear of the wheel mounts at 0.3
    // m. With the default spring the origin comes to rest at y = 0.35 + 0.1 - 0.3 = 0.15, so the
    // usual start at 0.6 is a short drop.
    Car MakeCar(const std::string& name, Vec3 pos, JointSpring spring = {}) {
        Car car;
        car.root = GameObject::Create(name);
        car.root->transform().localPosition = pos;
        car.body = car.root->AddComponent<Rigidbody>();
        car.body->mass = kCarMass;
        auto* shell = car.root->AddComponent<BoxCollider>();
        shell->center = {0, 0.75f, 0};
        shell->size = {1.8f, 0.7f, 4.2f};
        // The order matters: rear(i) reads entries 2 and 3, so the two mounts with negative z must
        // stay last.
        const Vec3 mounts[] = {
            {-0.8f, kMountY, 1.3f}, {0.8f, kMountY, 1.3f}, {-0.8f, kMountY, -1.3f}, {0.8f, kMountY, -1.3f}};
        for (Vec3 m : mounts) {
            // The wheel is created as a child first, so that the mount set next counts from the
            // car's origin.
            GameObject* w = GameObject::Create("Wheel", &car.root->transform());
            w->transform().localPosition = m;
            auto* wc = w->AddComponent<WheelCollider>();
            wc->radius = kRadius;
            wc->suspensionDistance = kTravel;
            wc->suspensionSpring = spring;
            car.wheels.push_back(wc);
        }
        return car;
    }

    // Must be declared before zones, which binds to this recorder's list while the fixture is
    // constructed. Through that reference a test sees new events without asking again.
    rl::test::TraceRecorder zoneTrace{[](const TraceEvent& e) { return e.ev == "zone"; }};
    const std::vector<TraceEvent>& zones = zoneTrace.all();
};

// The angle in degrees between the object's up axis and the world's; heading has no effect on it.
// The clamp is needed because rounding can bring the dot product just above 1, where acos returns
// NaN.
float Tilt(const Transform& t) {
    return std::acos(std::clamp(Dot(t.up(), Vec3::up()), -1.0f, 1.0f)) * kRad2Deg;
}

// ---- drag

struct DragCase {
    float drag;
    int steps;
};
class DragLaw : public PhysicsTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragLaw, SpeedAcrossGravityFollowsPerStepLaw) {
    const DragCase c = GetParam();
    // Nothing else is in the scene, so drag and gravity alone act on the body.
    Rigidbody* rb = Body("Puck", {0, 100, 0});
    rb->drag = c.drag;
    rb->SetVelocity({10, 0, 0});
    Steps(c.steps);
    // Drag scales the velocity, then gravity adds to it, then the body moves.
    const float keep = std::max(0.0f, 1 - c.drag * kDt);
    float vx = 10, vy = 0, x = 0;
    for (int i = 0; i < c.steps; ++i) {
        // The order of these three lines is the law under test. Gravity added before the drag
        // would be damped in the same step, and moving before the update would shift x by one step
        // of speed.
        vx *= keep;
        vy = vy * keep - 9.81f * kDt;
        x += vx * kDt;
    }
    // The allowance is 0.01, a thousandth of the starting speed, which leaves room for rounding
    // over 100 steps but not for another order of operations.
    EXPECT_NEAR(rb->velocity().x, vx, 1e-3f * 10);
    EXPECT_NEAR(rb->velocity().y, vy, 1e-3f * 10);
    EXPECT_NEAR(rb->transform().position().x, x, 1e-3f * 10);
}
INSTANTIATE_TEST_SUITE_P(Cases, DragLaw,
                         ::testing::Values(DragCase{0, 50}, DragCase{0.5f, 50}, DragCase{3, 100},
                                           DragCase{60, 5}));

// Without gravity or contact the spin is multiplied by 1 - 2 * 0.02 = 0.96 per step, so 3 rad/s
// falls to about 1.08 after 25 steps.
TEST_F(PhysicsTest, AngularDragSlowsSpinByTheSameLaw) {
    Rigidbody* rb = Body("Top", {0, 100, 0});
    rb->useGravity = false;
    rb->angularDrag = 2;
    rb->SetAngularVelocity({0, 3, 0});
    Steps(25);
    EXPECT_NEAR(rb->angularVelocity().y, 3 * std::pow(1 - 2 * kDt, 25.0f), 1e-3f);
}

// ---- constraints, kinematic bodies, teleports

struct FreezeCase {
    const char* name;
    RigidbodyConstraints constraints;
    Vec3 velocity;
    Vec3 torque;
    Vec3 expectedMove;  // per axis: 1 where the body must have moved, 0 where it must not
    // False also where rotation is free but no torque is applied, as in the "y" case.
    bool mayTurn;
};
class Freeze : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

// A frozen axis has to withstand a starting velocity, gravity and a torque repeated before each of
// the 40 steps. A free axis with 2 m/s covers 1.6 m in those 0.8 s, far above the 0.1 m asked for.
TEST_P(Freeze, FrozenAxesHoldUnderGravityVelocityAndTorque) {
    const FreezeCase c = GetParam();
    Rigidbody* rb = Body("Block", {0, 5, 0});
    rb->constraints = c.constraints;
    rb->SetVelocity(c.velocity);
    for (int i = 0; i < 40; ++i) {
        rb->AddTorque(c.torque);
        Steps(1);
    }
    const Vec3 moved = rb->transform().position() - Vec3{0, 5, 0};
    const float axes[3][2] = {
        {moved.x, c.expectedMove.x}, {moved.y, c.expectedMove.y}, {moved.z, c.expectedMove.z}};
    for (int i = 0; i < 3; ++i) {
        // A frozen axis may not drift at all, so it is compared with zero itself, while a free
        // axis only has to show clear movement in either direction.
        if (axes[i][1] == 0)
            EXPECT_FLOAT_EQ(axes[i][0], 0) << c.name << " axis " << i;
        else
            EXPECT_GT(std::fabs(axes[i][0]), 0.1f) << c.name << " axis " << i;
    }
    // One angle covers turning about all three axes, so an unwanted turn shows whichever axis it
    // is on.
    const float turned = Angle(rb->transform().rotation(), Quat::identity());
    if (c.mayTurn)
        EXPECT_GT(turned, 1) << c.name;
    else
        EXPECT_LT(turned, 0.01f) << c.name;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, Freeze,
    ::testing::Values(
        FreezeCase{"none", RigidbodyConstraints::None, {2, 0, 0}, {0, 0, 5}, {1, 1, 0}, true},
        FreezeCase{"y", RigidbodyConstraints::FreezePositionY, {2, 0, 3}, {0, 0, 0}, {1, 0, 1}, false},
        FreezeCase{"rotation", RigidbodyConstraints::FreezeRotation, {0, 0, 3}, {4, 5, 6}, {0, 1, 1}, false},
        FreezeCase{"x and rotation z",
                   RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationZ,
                   {2, 0, 0},
                   {0, 0, 5},
                   {0, 1, 0},
                   false},
        FreezeCase{"all", RigidbodyConstraints::FreezeAll, {2, 3, 4}, {4, 5, 6}, {0, 0, 0}, false}));

// Covers constraints that arrive while the body is moving, as opposed to being set before the
// first step.
TEST_F(PhysicsTest, FreezingAMovingBodyStopsItWhereItIs) {
    Rigidbody* rb = Body("Racer", {0, 5, 0});
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 30});
    Steps(10);
    rb->constraints = RigidbodyConstraints::FreezeAll;
    // A second property changes before the same step, so the freeze has to hold when it is taken
    // over together with another setting.
    rb->drag += 1;
    Steps(1);
    // Read after the step that takes over the freeze; from here on the position must match
    // exactly, not merely closely.
    const Vec3 held = rb->transform().position();
    Steps(20);
    EXPECT_EQ(rb->transform().position(), held);
    EXPECT_EQ(rb->velocity(), Vec3::zero());
}

// The two 1 m cubes start with a 0.5 m gap, so the crate is touched after about 10 of the 50
// moves. The pusher travels 50 * 0.05 = 2.5 m, and the crate has to end beyond that.
TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    Ground();
    Rigidbody* pusher = Body("Pusher", {0, 0.5f, 0});
    pusher->isKinematic = true;
    Rigidbody* crate = Body("Crate", {0, 0.5f, 1.5f});
    Steps(10);
    EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-6f) << "gravity does not move it";
    for (int i = 0; i < 50; ++i) {
        // One new target per step, measured from where the last step left the body, so the moves
        // add up without gaps.
        pusher->MovePosition(pusher->transform().position() + Vec3{0, 0, 0.05f});
        Steps(1);
    }
    EXPECT_NEAR(pusher->transform().position().z, 2.5f, 1e-4f);
    // A kinematic body has no velocity set by the test, so this is the speed derived from its
    // moves: 0.05 m in 0.02 s is 2.5 m/s.
    EXPECT_NEAR(pusher->velocity().z, 0.05f / kDt, 0.05f);
    EXPECT_GT(crate->transform().position().z, 2.5f) << "pushed ahead";
}

// The new place has to be taken over before the step moves the body, and the old speed has to
// survive: z ends at -3 + 5 * 0.02 = -2.9. Had the teleport been overwritten by the simulated
// pose, z would have gone on from about 0.5.
TEST_F(PhysicsTest, MovingTheTransformTeleportsAndKeepsVelocity) {
    Rigidbody* rb = Body("Hopper", {0, 50, 0});
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 5});
    Steps(5);
    rb->transform().localPosition = {7, 60, -3};
    Steps(1);
    EXPECT_NEAR(rb->transform().position().x, 7, 1e-5f);
    EXPECT_NEAR(rb->transform().position().y, 60, 1e-5f);
    EXPECT_NEAR(rb->transform().position().z, -3 + 5 * kDt, 1e-5f);
}

// ---- cars on wheels

struct RestCase {
    float targetPosition;
    float spring;
};
class RestHeight : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestHeight, CarSettlesAtTheTargetPositionWhateverTheSpring) {
    const RestCase c = GetParam();
    Ground();
    Car car = MakeCar("Car", {0, 0.6f, 0}, {c.spring, 4500, c.targetPosition});
    Steps(200);
    const float centre = kRadius;  // resting on the ground
    // Measured upwards: the wheel's centre, then the part of the travel left between wheel and
    // mount, then down from the mount to the origin. A target of 1 would mean no travel left.
    const float originY = centre + kTravel * (1 - c.targetPosition) - kMountY;
    EXPECT_NEAR(car.root->transform().position().y, originY, 0.01f);
    EXPECT_LT(Tilt(car.root->transform()), 0.2f);
    EXPECT_LT(car.body->velocity().Length(), 0.01f);
    for (WheelCollider* w : car.wheels) {
        EXPECT_TRUE(w->isGrounded());
        EXPECT_NEAR(w->sprungMass(), kCarMass / 4, 1e-3f);
        Vec3 p;
        Quat q;
        w->GetWorldPose(p, q);
        EXPECT_NEAR(p.y, centre, 0.01f);
        WheelHit hit;
        // Fatal on failure, because the force and collider read below have no meaning without a
        // hit.
        ASSERT_TRUE(w->GetGroundHit(hit));
        EXPECT_NEAR(hit.force, kCarMass / 4 * 9.81f, kCarMass * 0.01f);
        EXPECT_EQ(hit.collider->gameObject().name, "Ground");
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, RestHeight,
                         ::testing::Values(RestCase{0.5f, 35000}, RestCase{0.2f, 20000},
                                           RestCase{0.8f, 60000}));

// The push is 2 * 500 / 0.35, about 2857 N, which gives 1200 kg an acceleration of 2.38 m/s² and
// 7.14 m/s after 3 s. At that speed a wheel rolling without slip turns at about 195 rpm, and the
// car has covered some 10 m.
TEST_F(PhysicsTest, RearMotorTorqueDrivesStraightAlongZAndTurnsTheWheels) {
    Ground();
    Car car = MakeCar("Car", {0, 0.6f, 0});
    Steps(100);
    // Taken after settling, so that the distance and the wheel's turn count from rest and not from
    // the drop.
    const float z0 = car.root->transform().position().z;
    Vec3 p0;
    Quat spin0;
    car.rear(0)->GetWorldPose(p0, spin0);
    const float torque = 500;
    for (int i = 0; i < 2; ++i) car.rear(i)->motorTorque = torque;
    Steps(150);                                                  // 3 s
    const float expected = 2 * torque / kRadius / kCarMass * 3;  // below the grip limit: a = F / m
    EXPECT_NEAR(car.body->velocity().z, expected, expected * 0.05f);
    EXPECT_GT(car.root->transform().position().z - z0, 5);
    EXPECT_NEAR(car.root->transform().position().x, 0, 0.02f);
    EXPECT_LT(Tilt(car.root->transform()), 2);
    EXPECT_NEAR(car.rear(0)->rpm(), car.body->velocity().z / kRadius * 60 / (2 * kPi), 5);
    Vec3 p1;
    Quat spin1;
    car.rear(0)->GetWorldPose(p1, spin1);
    EXPECT_GT(Angle(spin0, spin1), 1) << "the visible wheel turns";
    EXPECT_NEAR(p1.y, kRadius, 0.05f);
}

// A visual parented to the wheel and given the local pose has to land on the world pose. Yaw, a
// slight roll, steering and driven wheels make sure that no part of either rotation is trivially
// zero.
TEST_F(PhysicsTest, AVisibleWheelAtTheLocalPoseStandsAtTheWorldPose) {
    Ground();
    Car car = MakeCar("Car", {0, 0.6f, 0});
    car.root->transform().localRotation = Quat::Euler(0, 20, 3);
    for (WheelCollider* w : car.wheels) w->motorTorque = 300;
    car.wheels[0]->steerAngle = 12;
    Steps(60);
    for (bool scaled : {false, true}) {
        // The scale is uneven and no step follows it, so both poses must be worked out from the
        // transforms as they are now, and the local one must undo the parent's scale.
        if (scaled) car.root->transform().localScale = {1.2f, 0.8f, 1.1f};
        for (WheelCollider* w : car.wheels) {
            GameObject* visual = GameObject::Create("Visual", &w->transform());
            Vec3 local, world;
            Quat localRot, worldRot;
            w->GetLocalPose(local, localRot);
            w->GetWorldPose(world, worldRot);
            visual->transform().localPosition = local;
            visual->transform().localRotation = localRot;
            EXPECT_TRUE(Near(visual->transform().position(), world, 1e-4f)) << (scaled ? "scaled" : "plain");
            EXPECT_LT(Angle(visual->transform().rotation(), worldRot), 0.1f) << (scaled ? "scaled" : "plain");
        }
    }
}

struct BrakeCase {
    float torque;  // N·m on each wheel
    int steps;
    float expected;  // m/s left of 20
};
class Brakes : public PhysicsTest, public ::testing::WithParamInterface<BrakeCase> {};

// Below the grip limit four wheels at 500 N·m brake with about 5714 N, which takes 4.76 m/s off in
// one second. At 5000 N·m the wheels ask for ten times that, far more than the car's weight of
// about 11772 N, so grip decides and the car has to end at rest.
TEST_P(Brakes, BrakeTorqueSlowsByTorqueOverRadiusUpToGripAndNeverReverses) {
    const BrakeCase c = GetParam();
    Ground();
    Car car = MakeCar("Car", {0, 0.6f, 0});
    Steps(100);
    car.body->SetVelocity({0, 0, 20});
    for (WheelCollider* w : car.wheels) w->brakeTorque = c.torque;
    float furthest = 0;
    for (int i = 0; i < c.steps; ++i) {
        Steps(1);
        // The furthest point is followed step by step, because a car that stopped and then crept
        // backwards would still show almost no speed at the end.
        furthest = std::max(furthest, car.root->transform().position().z);
    }
    // The fixed 0.05 m/s keeps a tolerance for the case that ends at zero, where five per cent of
    // the expected speed would be nothing.
    EXPECT_NEAR(car.body->velocity().z, c.expected, 0.05f + c.expected * 0.05f);
    // A hard stop rocks the body on its springs, but the braked wheels do not roll it back.
    EXPECT_GT(car.root->transform().position().z, furthest - 0.03f);
    EXPECT_LT(Tilt(car.root->transform()), 3);
}
INSTANTIATE_TEST_SUITE_P(Cases, Brakes,
                         ::testing::Values(BrakeCase{500, 50, 20 - 4 * 500 / kRadius / kCarMass},
                                           BrakeCase{5000, 150, 0}));  // grip-limited: stops within 2.1 s

struct CruiseCase {
    const char* name;
    Vec3 velocity;
    Vec3 angularVelocity;  // a nudge: the tyres must damp the yaw and the sideways slip
};
class Cruise : public PhysicsTest, public ::testing::WithParamInterface<CruiseCase> {};

// All four wheels drive with 800 N·m, about 7.6 m/s², so 75 steps could add some 11 m/s and the
// check asks for 5. The straight runs must stay almost exactly on the axis; the nudged one only
// has to reach a steady motion.
TEST_P(Cruise, FastCarStaysUprightAndGrounded) {
    const CruiseCase c = GetParam();
    const bool nudged = c.velocity.x != 0 || c.angularVelocity != Vec3::zero();
    Ground();
    Car car = MakeCar("Car", {0, 0.6f, 0});
    Steps(100);
    car.body->SetVelocity(c.velocity);
    car.body->SetAngularVelocity(c.angularVelocity);
    for (WheelCollider* w : car.wheels) w->motorTorque = 800;
    Steps(50);
    // A second reading half a second later tells a steady curve from a growing spin: the angular
    // velocity itself may be nonzero, but it may hardly change.
    const Vec3 spinBefore = car.body->angularVelocity();
    Steps(25);
    const Transform& t = car.root->transform();
    const Vec3 v = car.body->velocity();
    EXPECT_GT(v.z, c.velocity.z + 5) << c.name;
    EXPECT_NEAR(t.position().y, kRadius + kTravel * 0.5f - kMountY, 0.05f) << c.name;
    for (WheelCollider* w : car.wheels) EXPECT_TRUE(w->isGrounded()) << c.name;
    if (!nudged) {
        EXPECT_LT(Tilt(t), 2) << c.name << ": only the squat of the launch";
        EXPECT_LT(std::fabs(t.position().x), 0.01f) << c.name;
        EXPECT_LT(std::fabs(t.forward().x), 1e-3f) << c.name;
        EXPECT_LT(car.body->angularVelocity().Length(), 1e-3f) << c.name;
    } else {
        // Without steering a disturbed car keeps a gentle curve (its lean unloads the inner
        // tyres), but it neither spins out nor rolls over: the motion has settled.
        EXPECT_LT(Tilt(t), 5) << c.name;
        EXPECT_LT(std::fabs(Dot(v, t.right())), 1) << c.name << ": sideways slip";
        EXPECT_LT(car.body->angularVelocity().Length(), 0.05f) << c.name;
        EXPECT_LT((car.body->angularVelocity() - spinBefore).Length(), 0.01f) << c.name;
    }
}
INSTANTIATE_TEST_SUITE_P(Cases, Cruise,
                         ::testing::Values(CruiseCase{"from rest", {0, 0, 0}, {0, 0, 0}},
                                           CruiseCase{"100 m/s", {0, 0, 100}, {0, 0, 0}},
                                           CruiseCase{"100 m/s nudged", {1, 0, 100}, {0.05f, 0.2f, 0.1f}}));

// ---- triggers

struct ZoneCase {
    float speed;      // m/s
    float thickness;  // m along the track
};
class Zones : public PhysicsTest, public ::testing::WithParamInterface<ZoneCase> {};

// The probes on the car's root must both hear an entry, yet one entry leaves one trace event and
// not one per receiver.
TEST_P(Zones, EachEntryCallsEveryReceiverOnceAndTracesIt) {
    const ZoneCase c = GetParam();
    Ground();
    GameObject* finish = Box("Finish", {0, 1.5f, 30}, {20, 3, c.thickness}, true);
    finish->tag = "Finish";
    Car car = MakeCar("Player", {0, 0.6f, 0});
    auto* first = car.root->AddComponent<ZoneProbe>();
    auto* second = car.root->AddComponent<ZoneProbe>();
    // This probe sits on a child object below the body and has to stay silent.
    auto* onWheel = car.wheels[0]->gameObject().AddComponent<ZoneProbe>();
    Steps(50);
    // The settled height is both the reference for the height check and the place the car is put
    // back to.
    const float restY = car.root->transform().position().y;

    // Runs long enough for 60 m at the set speed plus 20 spare steps: 620 steps at 5 m/s and about
    // 50 at 100 m/s. Both passes use it, so they differ in nothing but the starting state.
    auto drive = [&] {
        car.body->SetVelocity({0, 0, c.speed});
        float lowest = 1e9f;
        for (int i = 0; i < 20 + static_cast<int>(60 / (c.speed * kDt)); ++i) {
            Steps(1);
            lowest = std::min(lowest, car.root->transform().position().y);
        }
        // Beyond z = 40 even the tail has left the thickest zone, which ends at z = 35. Without
        // that the second pass could not count as a new entry.
        EXPECT_GT(car.root->transform().position().z, 40);
        EXPECT_GT(lowest, restY - 0.05f) << "the trigger never carries or drops the car";
    };
    drive();
    EXPECT_EQ(first->entered, (std::vector<std::string>{"Finish"}));
    EXPECT_EQ(second->entered, (std::vector<std::string>{"Finish"}));
    EXPECT_TRUE(onWheel->entered.empty()) << "only the body's own object hears it";
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(Field(zones[0], "car"), "Player");
    EXPECT_EQ(Field(zones[0], "tag"), "Finish");
    EXPECT_EQ(Field(zones[0], "name"), "Finish");

    // Going back jumps across the zone, and that jump must not be taken for an entry: the count
    // after the second pass is 2, not 3.
    car.body->MovePosition({0, restY, 0});
    Steps(1);
    drive();
    EXPECT_EQ(first->entered.size(), 2u) << "leaving and entering again counts again";
    EXPECT_EQ(zones.size(), 2u);
}
// The thick zone at 100 m/s holds the car for several steps, which must still count once. In the
// thin one the car moves 2 m per step through 0.2 m.
INSTANTIATE_TEST_SUITE_P(Cases, Zones,
                         ::testing::Values(ZoneCase{5, 3}, ZoneCase{5, 0.2f}, ZoneCase{100, 0.2f},
                                           ZoneCase{100, 10}));

// Entry has to be found along the path and not from the poses at the ends of steps. The pellet's
// centre stops at 28.9 and then at 30.9, so its box reaches 29.15 and then starts at 30.65, while
// the line fills 29.9 to 30.1.
TEST_F(PhysicsTest, BodyFasterThanItsLengthPerStepStillEntersAThinTrigger) {
    Box("Line", {0, 0, 30}, {10, 10, 0.2f}, true)->tag = "Finish";
    // 2 m per step at 100 m/s, from where no step ends with it inside the line.
    Rigidbody* pellet = Body("Pellet", {0, 0, 0.9f}, {0.5f, 0.5f, 0.5f});
    pellet->useGravity = false;
    pellet->SetVelocity({0, 0, 100});
    Steps(40);
    // Shows that the pellet went through and was not stopped by the trigger; 40 steps bring it to
    // about 80.9.
    ASSERT_GT(pellet->transform().position().z, 60);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(Field(zones[0], "car"), "Pellet");
}

// The wall sits inside the zone from the start without a report, and the crate waits outside it at
// y = 10, where the zone ends at y = 2.
TEST_F(PhysicsTest, StaticCollidersDoNotEnterTriggers) {
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true)->tag = "Reward";
    Box("Wall", {0, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Body("Crate", {0, 10, 0});
    rb->useGravity = false;
    Steps(5);
    EXPECT_TRUE(zones.empty());
    // One move puts the body straight inside, so an entry counts even when the body was never seen
    // crossing the edge. It also lands on the wall, which must not add an event.
    rb->MovePosition(Vec3::zero());
    Steps(1);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(Field(zones[0], "car"), "Crate");
    EXPECT_EQ(Field(zones[0], "tag"), "Reward");
}

// ---- ray casts

struct RayCase {
    const char* name;
    int mask;
    bool hitTriggers;
    const char* expected;  // nullptr: no hit
    float distance;
};
class Rays : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

// Three boxes stand in line along the ray, each on a different layer. Mask and trigger flag decide
// which are considered, and the nearest of the rest wins.
TEST_P(Rays, NearestColliderInTheLayerMask) {
    const RayCase c = GetParam();
    GameObject* zone = Box("Zone", {0, 0, 2}, {2, 2, 1}, true);  // faces at z 1.5 and 2.5
    zone->layer = 3;
    GameObject* near = Box("Near", {0, 0, 5}, {2, 2, 2});  // front face at z 4
    near->layer = 8;
    Rigidbody* far = Body("Far", {0, 0, 10}, {2, 2, 2});  // front face at z 9
    far->useGravity = false;
    RaycastHit hit;
    // No step has run since the boxes were made, so the ray has to find colliders that are new to
    // the world.
    const bool any = Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50, c.mask, &hit, c.hitTriggers);
    // A miss must also leave the hit without a collider, so a caller may test either of the two.
    if (!c.expected) {
        EXPECT_FALSE(any) << c.name;
        EXPECT_FALSE(hit.collider) << c.name;
        return;
    }
    ASSERT_TRUE(any) << c.name;
    EXPECT_EQ(hit.collider->gameObject().name, c.expected) << c.name;
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f) << c.name;
    EXPECT_TRUE(Near(hit.point, {0, 0, c.distance}, 1e-3f)) << c.name;
    EXPECT_TRUE(Near(hit.normal, {0, 0, -1}, 1e-3f)) << c.name;
    // Only the box named Far carries a body; a hit on plain scenery must not report one.
    EXPECT_EQ(hit.rigidbody.get() == far, std::string(c.expected) == "Far") << c.name;
}
INSTANTIATE_TEST_SUITE_P(Cases, Rays,
                         ::testing::Values(RayCase{"all", Physics::kAllLayers, false, "Near", 4},
                                           RayCase{"default layer only", 1 << 0, false, "Far", 9},
                                           RayCase{"layer 8 only", 1 << 8, false, "Near", 4},
                                           RayCase{"empty layer", 1 << 9, false, nullptr, 0},
                                           RayCase{"triggers when asked", Physics::kAllLayers, true, "Zone",
                                                   1.5f},
                                           RayCase{"trigger outside mask", 1 << 8, true, "Near", 4}));

// The ray starts 2 m above the surface, so a reach of 10 m finds it and 1.5 m falls short. At z =
// 3800 it is still 100 m before the end of the track.
TEST_F(PhysicsTest, RayFindsTheFarEndOfALongTrackAndStopsAtMaxDistance) {
    Ground();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 2, 3800}, {0, -1, 0}, 10, Physics::kAllLayers, &hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({3, 2, 3800}, {0, -1, 0}, 1.5f, Physics::kAllLayers, &hit));
}

// A component that runs a test's code in its Update.
class UpdateHook : public Component {
public:
    void Update() override {
        // An empty std::function throws when called, and the hook can receive a frame before run
        // is set.
        if (run) run();
    }
    std::function<void()> run;
};

// Transforms moved in Update must count for rays in the same Update, before another step, and
// again after a second move. The crate first stands in front of the wall at 2.5 m, is then skipped
// by the mask so the wall answers at 8.5 m, and finally goes behind the wall.
TEST_F(PhysicsTest, ARayFromUpdateSeesWhatUpdateMoved) {
    GameObject* wall = Box("Wall", {0, 0, 5}, {2, 2, 1});
    Rigidbody* crate = Body("Crate", {0, 0, 20});
    crate->useGravity = false;
    Steps(1);
    std::vector<std::pair<std::string, float>> seen;
    auto look = [&](int mask) {
        RaycastHit hit;
        if (Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50, mask, &hit))
            seen.emplace_back(hit.collider->gameObject().name, hit.distance);
        else
            seen.emplace_back("", 0);
    };
    // The layer changes after a step has already run, so the second look also shows that a later
    // layer change is respected.
    crate->gameObject().layer = 4;
    GameObject::Create("Hook")->AddComponent<UpdateHook>()->run = [&] {
        // Acts once: without this the hook would move everything again in the next frame and add
        // to the list.
        if (!seen.empty()) return;
        wall->transform().localPosition = {0, 0, 9};   // front face at 8.5
        crate->transform().localPosition = {0, 0, 3};  // front face at 2.5
        look(Physics::kAllLayers);
        look(1 << 0);
        crate->transform().localPosition = {0, 0, 30};
        look(Physics::kAllLayers);
    };
    Steps(1);
    const std::vector<std::pair<std::string, float>> expected{
        {"Crate", 2.5f}, {"Wall", 8.5f}, {"Wall", 8.5f}};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, expected[i].first) << i;
        EXPECT_NEAR(seen[i].second, expected[i].second, 1e-4f) << i;
    }
    Steps(1);
    EXPECT_NEAR(crate->transform().position().z, 30, 1e-4f) << "the step takes the last teleport";
}

// ---- lifetime

TEST_F(PhysicsTest, DestroyingACarMidRaceRemovesItFromTheWorld) {
    Ground();
    Box("Finish", {0, 1.5f, 20}, {20, 3, 1}, true)->tag = "Finish";
    Car doomed = MakeCar("Doomed", {0, 0.6f, 0});
    Car other = MakeCar("Other", {5, 0.6f, 0});
    Steps(20);
    doomed.body->SetVelocity({0, 0, 20});
    other.body->SetVelocity({0, 0, 20});
    Steps(30);
    Component::Destroy(doomed.root);
    Steps(50);
    EXPECT_EQ(GameObject::FindAny("Doomed"), nullptr);
    // Reaches from y = 5 down to y = 1. The car's roof at about 1.25 m would be hit, but the
    // ground at 0 is out of reach, so a hit can only be a leftover body.
    EXPECT_FALSE(Physics::Raycast({0, 5, 12}, {0, -1, 0}, 4, 1 << 0, nullptr)) << "no ghost body";
    EXPECT_GT(other.root->transform().position().z, 20);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(Field(zones[0], "car"), "Other");
}

// Time spent inactive does not count: 10 further steps after the return add 10 * 10 * 0.02 = 2 m
// to the parked position. Both rays follow the change without a special refresh, and the first
// comes before any step.
TEST_F(PhysicsTest, DeactivatedBodyLeavesTheWorldAndComesBackWithItsVelocity) {
    Rigidbody* rb = Body("Glider", {0, 0, 0});
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 10});
    Steps(10);
    rb->gameObject().SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 20, Physics::kAllLayers, nullptr));
    const Vec3 parked = rb->transform().position();
    Steps(10);
    EXPECT_EQ(rb->transform().position(), parked);
    rb->gameObject().SetActive(true);
    Steps(10);
    EXPECT_NEAR(rb->transform().position().z, parked.z + 10 * 10 * kDt, 1e-3f);
    EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 20, Physics::kAllLayers, nullptr));
}

TEST_F(PhysicsTest, NothingMovesWhileTheTimeScaleIsZero) {
    Rigidbody* rb = Body("Faller", {0, 10, 0});
    Steps(5);
    const Vec3 before = rb->transform().position();
    // The position alone would also stay the same if steps of zero length were run; the counter
    // shows that no step is taken.
    const auto steps = PhysicsWorld::Get()->stepCount();
    Time::SetTimeScale(0);
    Steps(30);
    EXPECT_EQ(rb->transform().position(), before);
    EXPECT_EQ(PhysicsWorld::Get()->stepCount(), steps);
    Time::SetTimeScale(1);
    Steps(1);
    EXPECT_LT(rb->transform().position().y, before.y);
}

// ---- which body a wheel belongs to

TEST_F(PhysicsTest, AWheelBelongsToTheNearestEnabledBodyAboveItWhateverTheTreeDoes) {
    Rigidbody* trailer = Body("Trailer", {0, 5, 0});
    Car car = MakeCar("Car", {0, 5, 0});
    car.root->transform().SetParent(&trailer->transform());
    Car other = MakeCar("Other", {10, 5, 0});
    WheelCollider* w = car.wheels[0];
    Rigidbody* own = nullptr;
    Steps(1);
    struct Change {
        const char* what;
        std::function<void()> make;
        // A function rather than a pointer, because own is filled in by one of the changes and has
        // no value yet when the table is built.
        std::function<Rigidbody*()> body;
    };
    // The rows build on each other and must keep their order. A body counts as gone as soon as its
    // destruction is asked for, before the frame that carries it out.
    const Change changes[] = {
        {"as built", [] {}, [&] { return car.body; }},
        {"its car's body disabled", [&] { car.body->SetEnabled(false); }, [&] { return trailer; }},
        {"enabled again", [&] { car.body->SetEnabled(true); }, [&] { return car.body; }},
        {"its car made inactive", [&] { car.root->SetActive(false); }, [&] { return trailer; }},
        {"active again", [&] { car.root->SetActive(true); }, [&] { return car.body; }},
        {"moved to another car", [&] { w->transform().SetParent(&other.root->transform()); },
         [&] { return other.body; }},
        {"a body on the wheel itself", [&] { own = w->gameObject().AddComponent<Rigidbody>(); },
         [&] { return own; }},
        {"that body's destruction asked", [&] { Component::Destroy(own); }, [&] { return other.body; }},
        {"and done", [&] { Steps(1); }, [&] { return other.body; }},
        {"the other car's body destroyed", [&] { Component::Destroy(other.body); }, [] { return nullptr; }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_EQ(w->attachedRigidbody(), c.body()) << c.what;
        // The second read has to agree with the first, whether the answer was looked up afresh or
        // remembered.
        EXPECT_EQ(w->attachedRigidbody(), c.body()) << c.what << ", read again";
    }
}

// The heavier car now spreads 2400 kg over five wheels, 480 each, and the other one 1200 kg over
// three, 400 each. Both shares must be right before the next step and stay so after it.
TEST_F(PhysicsTest, AWheelMovedToAnotherCarLoadsThatCarFromThenOn) {
    Car from = MakeCar("From", {0, 5, 0});
    Car to = MakeCar("To", {10, 5, 0});
    to.body->mass = 2 * kCarMass;
    Steps(1);
    WheelCollider* moved = from.wheels[0];
    moved->transform().SetParent(&to.root->transform());
    EXPECT_NEAR(moved->sprungMass(), 2 * kCarMass / 5, 1e-3f);
    EXPECT_NEAR(from.wheels[1]->sprungMass(), kCarMass / 3, 1e-3f);
    Steps(1);
    EXPECT_NEAR(moved->sprungMass(), 2 * kCarMass / 5, 1e-3f) << "and so steps it";
}

// Find only looks, while Get makes the world when an engine exists, so the order of the calls
// matters: Get first would hide whether Find creates one.
TEST(PhysicsWorldLifetime, OneWorldPerEngineGoneWithIt) {
    EXPECT_EQ(PhysicsWorld::Get(), nullptr) << "no engine, no world";
    {
        Engine engine;
        EXPECT_EQ(PhysicsWorld::Find(), nullptr) << "made on first use";
        PhysicsWorld* w = PhysicsWorld::Get();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(PhysicsWorld::Get(), w);
        GameObject::Create("Crate")->AddComponent<Rigidbody>();
        engine.Frame(Time::kFixedDeltaTime);
        EXPECT_EQ(w->stepCount(), 1);
    }
    Engine fresh;
    EXPECT_EQ(PhysicsWorld::Find(), nullptr) << "the old engine's world went with it";
}

// The object belongs to the test and not to the engine, so its components live on after the world
// they joined. They still have to answer questions and be destroyed without that world.
TEST(PhysicsWorldLifetime, ComponentsThatOutliveTheirEngineLetGoOfItsWorld) {
    Debug::SetEcho(false);
    auto loose = std::make_unique<GameObject>("Loose");  // not one of the engine's objects
    auto* rb = loose->AddComponent<Rigidbody>();
    WheelCollider* wheel = nullptr;
    {
        Engine engine;
        loose->AddComponent<BoxCollider>()->center = {0, 1, 0};
        wheel = loose->AddComponent<WheelCollider>();
        // The body was added when no engine existed and so has no world; switching it off and on
        // makes it join.
        rb->SetEnabled(false);
        rb->SetEnabled(true);  // joins this engine's world
        rb->mass = 8;
        engine.Frame(Time::kFixedDeltaTime);
        EXPECT_TRUE(Near(rb->centerOfMass(), {0, 1, 0}));
        EXPECT_NEAR(wheel->sprungMass(), 8, 1e-6f);
    }
    // The collider's offset makes the centre of mass differ from the origin, so an answer that
    // fell back to zero would be noticed.
    EXPECT_TRUE(Near(rb->centerOfMass(), {0, 1, 0})) << "as the world last built it";
    EXPECT_NEAR(wheel->sprungMass(), 8, 1e-6f) << "counted from the object";
    loose.reset();  // leaves no world: the one it was in has gone
}

}  // namespace
