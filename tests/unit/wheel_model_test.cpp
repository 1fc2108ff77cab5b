// The tyre and suspension model on its own: one wheel, one step, no world. What the cars feel like:
// how the suspension carries the car, how much grip the tyre has, how the wheel rolls and spins.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/wheel_model.h"

using namespace rl;
using namespace rl::physics_detail;

namespace {

constexpr float kDt = 0.02f;
constexpr float kG = 9.81f;
constexpr float kCarMass = 1200;
constexpr float kSprung = kCarMass / 4;

WheelSettings Wheel() {
    WheelSettings w;
    w.radius = 0.35f;
    w.suspensionDistance = 0.2f;
    w.suspensionSpring = {35000, 4500, 0.5f};
    return w;
}

// A 1.8 x 0.7 x 4.2 m car of 1200 kg whose centre of mass is 0.5 m above the contact point.
WheelBody Car(Vec3 velocity = {}, Vec3 angularVelocity = {}) {
    WheelBody car;
    car.centerOfMass = {0, 0.5f, 0};
    car.velocity = velocity;
    car.angularVelocity = angularVelocity;
    car.inverseMass = 1 / kCarMass;
    const float w = 1.8f, h = 0.7f, d = 4.2f;
    car.inverseInertia[0] = {12 / (kCarMass * (h * h + d * d)), 0, 0};
    car.inverseInertia[1] = {0, 12 / (kCarMass * (w * w + d * d)), 0};
    car.inverseInertia[2] = {0, 0, 12 / (kCarMass * (w * w + h * h))};
    car.gravity = kG;
    car.groundedWheels = 4;
    return car;
}

// On flat ground, the wheel's centre `travel` below its mount.
WheelContact Ground(float travel, Vec3 normal = Vec3::up()) {
    WheelContact c;
    c.rotation = Quat::identity();
    c.up = Vec3::up();
    c.travel = travel;
    c.mount = {0, 0.35f + travel, 0};
    c.point = {0, 0, 0};
    c.normal = normal;
    return c;
}

WheelStep Grounded(const WheelSettings& w, const WheelContact& c, const WheelBody& car, WheelSpin spin = {}) {
    return StepWheel(w, kSprung, spin, &c, car, kDt);
}

float Along(const WheelStep& s) {
    return Dot(s.force, s.along);
}
float Sideways(const WheelStep& s) {
    return Dot(s.force, s.side);
}

// ---- suspension

struct LoadCase {
    const char* name;
    float travel;    // below the mount, of 0.2 m
    float sinking;   // m/s the car moves down at the mount
    float expected;  // N
};
class SuspensionLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SuspensionLoad, CarriesTheSprungMassAtTheTargetAndNeverPulls) {
    const LoadCase c = GetParam();
    const WheelStep s = Grounded(Wheel(), Ground(c.travel), Car({0, -c.sinking, 0}));
    ASSERT_TRUE(s.grounded) << c.name;
    EXPECT_NEAR(s.load, c.expected, 0.5f) << c.name;
    EXPECT_TRUE(Near(s.force, Vec3::up() * c.expected, 0.5f)) << c.name << ": at rest the tyre adds nothing";
}
INSTANTIATE_TEST_SUITE_P(Cases, SuspensionLoad,
                         ::testing::Values(LoadCase{"at the target", 0.1f, 0, kSprung* kG},
                                           LoadCase{"5 cm deeper", 0.05f, 0, kSprung* kG + 35000 * 0.05f},
                                           LoadCase{"sinking at 0.1 m/s", 0.1f, 0.1f,
                                                    kSprung* kG + 4500 * 0.1f},
                                           LoadCase{"nearly extended", 0.15f, 0, kSprung* kG - 35000 * 0.05f},
                                           LoadCase{"fully extended: no pull", 0.2f, 0, 0},
                                           LoadCase{"rising fast: no pull", 0.1f, -2, 0}));

TEST(WheelModel, ATiltedWheelCompressesOnlyAsItsMountNearsTheGround) {
    // Rolling along flat ground, a wheel tilted by 30 degrees moves along its own axis but keeps
    // its height: no damping force.
    WheelContact c = Ground(0.1f);
    c.rotation = Quat::AngleAxis(30, Vec3::forward());
    const Vec3 up = c.up = c.rotation * Vec3::up();
    const WheelStep level = Grounded(Wheel(), c, Car({0, 0, 10}));
    EXPECT_NEAR(level.load, kSprung * kG, 0.5f);
    // Sinking at 0.1 m/s is 0.1 / cos 30 m/s along its axis.
    const WheelStep sinking = Grounded(Wheel(), c, Car({0, -0.1f, 0}));
    EXPECT_NEAR(sinking.load, kSprung * kG + 4500 * 0.1f / Dot(up, Vec3::up()), 0.5f);
    EXPECT_TRUE(Near(sinking.force * (1 / sinking.load), up, 1e-3f)) << "along the wheel's up axis";
}

TEST(WheelModel, TheForceActsAtTheContactRaisedAlongTheWheel) {
    WheelSettings w = Wheel();
    w.forceAppPointDistance = 0.25f;
    const WheelStep s = Grounded(w, Ground(0.1f), Car());
    EXPECT_TRUE(Near(s.at, {0, 0.25f, 0}, 1e-6f));
}

// ---- grip

struct GripCase {
    const char* name;
    float motorTorque;
    float forwardFriction;
    float expected;  // N along the tyre
};
class Grip : public ::testing::TestWithParam<GripCase> {};

TEST_P(Grip, TheMotorPushesByTorqueOverRadiusUpToFrictionTimesLoad) {
    const GripCase c = GetParam();
    WheelSettings w = Wheel();
    w.motorTorque = c.motorTorque;
    w.forwardFriction = c.forwardFriction;
    const WheelStep s = Grounded(w, Ground(0.1f), Car());
    EXPECT_NEAR(Along(s), c.expected, 0.5f) << c.name;
    EXPECT_TRUE(Near(s.along, Vec3::forward(), 1e-6f)) << c.name;
}
INSTANTIATE_TEST_SUITE_P(Cases, Grip,
                         ::testing::Values(GripCase{"below the limit", 500, 1, 500 / 0.35f},
                                           GripCase{"wheelspin", 2000, 1, kSprung* kG},
                                           GripCase{"less grip", 2000, 0.5f, 0.5f * kSprung* kG},
                                           GripCase{"no grip", 2000, 0, 0},
                                           GripCase{"reverse", -500, 1, -500 / 0.35f}));

struct SlipCase {
    const char* name;
    float slip;    // m/s to the right
    bool stopped;  // within the grip: the step's impulse stops the slip
};
class SidewaysSlip : public ::testing::TestWithParam<SlipCase> {};

TEST_P(SidewaysSlip, StoppedWithinOneStepUpToTheGrip) {
    const SlipCase c = GetParam();
    const WheelContact ground = Ground(0.1f);
    const WheelBody car = Car({c.slip, 0, 20});
    const WheelStep s = Grounded(Wheel(), ground, car);
    const float lateral = Sideways(s);
    EXPECT_LT(lateral * c.slip, 0) << c.name << ": against the slip";
    if (c.stopped) {
        // The four wheels share the slip: this one's impulse stops a quarter of it at the contact.
        const float change = lateral * kDt * car.ImpulseDenominator(s.at, s.side) * car.groundedWheels;
        EXPECT_NEAR(change, -c.slip, 1e-4f) << c.name;
    } else {
        EXPECT_NEAR(std::fabs(lateral), kSprung * kG, 0.5f) << c.name << ": limited by the grip";
    }
    EXPECT_NEAR(Along(s), 0, 1e-3f) << c.name << ": rolling freely";
}
INSTANTIATE_TEST_SUITE_P(Cases, SidewaysSlip,
                         ::testing::Values(SlipCase{"creeping right", 0.01f, true},
                                           SlipCase{"creeping left", -0.01f, true},
                                           SlipCase{"sliding", 3, false}));

TEST(WheelModel, BrakesOpposeTheRollUpToTheGripAndNeverReverseIt) {
    WheelSettings w = Wheel();
    w.brakeTorque = 500;
    const WheelContact ground = Ground(0.1f);
    // Rolling at 10 m/s: the brake's torque over the radius.
    EXPECT_NEAR(Along(Grounded(w, ground, Car({0, 0, 10}))), -500 / 0.35f, 0.5f);
    // A hard brake is limited by the grip.
    w.brakeTorque = 5000;
    EXPECT_NEAR(Along(Grounded(w, ground, Car({0, 0, 10}))), -kSprung * kG, 0.5f);
    // Creeping, the brake stops the roll within the step and no more.
    const WheelBody creeping = Car({0, 0, 0.001f});
    const WheelStep s = Grounded(w, ground, creeping);
    const float change =
        Along(s) * kDt * creeping.ImpulseDenominator(s.at, s.along) * creeping.groundedWheels;
    EXPECT_NEAR(change, -0.001f, 1e-6f);
    // Standing, it holds without pushing.
    EXPECT_NEAR(Along(Grounded(w, ground, Car())), 0, 1e-6f);
}

TEST(WheelModel, SteeringTurnsTheTyreAboutTheWheelsUpAxis) {
    WheelSettings w = Wheel();
    w.steerAngle = 30;
    w.motorTorque = 350;
    const WheelStep s = Grounded(w, Ground(0.1f), Car());
    const float a = 30 * kDeg2Rad;
    EXPECT_TRUE(Near(s.along, {std::sin(a), 0, std::cos(a)}, 1e-5f)) << "positive turns right";
    EXPECT_TRUE(Near(s.side, {std::cos(a), 0, -std::sin(a)}, 1e-5f));
    EXPECT_NEAR(Along(s), 1000, 0.1f);
}

TEST(WheelModel, OnASlopeTheTyreRunsAlongTheGround) {
    const Vec3 normal = Vec3{0, 1, -0.3f}.Normalized();  // uphill ahead
    const WheelStep s = Grounded(Wheel(), Ground(0.1f, normal), Car());
    EXPECT_NEAR(s.along.Length(), 1, 1e-5f);
    EXPECT_NEAR(Dot(s.along, normal), 0, 1e-5f);
    EXPECT_GT(s.along.y, 0) << "up the slope";
    EXPECT_NEAR(Dot(s.side, normal), 0, 1e-5f);
}

// ---- rolling and spinning

TEST(WheelModel, AGroundedWheelRollsWithTheGround) {
    const WheelStep s = Grounded(Wheel(), Ground(0.1f), Car({0, 0, 7}));
    EXPECT_NEAR(s.spin.angularVelocity, 7 / 0.35f, 1e-4f);
    EXPECT_NEAR(s.spin.rpm, 7 / 0.35f * 60 / (2 * kPi), 1e-3f);
    EXPECT_NEAR(s.spin.degrees, 7 / 0.35f * kDt * kRad2Deg, 1e-3f);
    // On a moving floor (a trailer) only the speed over it counts.
    WheelContact trailer = Ground(0.1f);
    trailer.groundVelocityAtMount = trailer.groundVelocityAtPoint = {0, 0, 5};
    EXPECT_NEAR(Grounded(Wheel(), trailer, Car({0, 0, 7})).spin.angularVelocity, 2 / 0.35f, 1e-4f);
}

struct SpinCase {
    const char* name;
    float degrees;
    float speed;     // m/s of rolling
    float expected;  // degrees after the step
};
class SpinAngle : public ::testing::TestWithParam<SpinCase> {};

TEST_P(SpinAngle, StaysWithinATurn) {
    const SpinCase c = GetParam();
    const WheelStep s = Grounded(Wheel(), Ground(0.1f), Car({0, 0, c.speed}), {0, c.degrees, 0});
    EXPECT_NEAR(s.spin.degrees, c.expected, 1e-2f) << c.name;
}
constexpr float kTurnAt1 = 1 / 0.35f * kDt * kRad2Deg;  // degrees a step at 1 m/s
INSTANTIATE_TEST_SUITE_P(Cases, SpinAngle,
                         ::testing::Values(SpinCase{"forward past a turn", 359, 1, kTurnAt1 - 1},
                                           SpinCase{"backward past zero", 1, -1, 361 - kTurnAt1},
                                           SpinCase{"standing", 123, 0, 123}));

struct AirCase {
    const char* name;
    float motorTorque;
    float brakeTorque;
    float spin;      // rad/s before
    float expected;  // rad/s after
};
class InTheAir : public ::testing::TestWithParam<AirCase> {};

TEST_P(InTheAir, TheWheelSpinsUnderItsMotorAndBrakeAlone) {
    const AirCase c = GetParam();
    WheelSettings w = Wheel();
    w.mass = 20;
    w.motorTorque = c.motorTorque;
    w.brakeTorque = c.brakeTorque;
    const WheelStep s = StepWheel(w, kSprung, {c.spin, 0, 0}, nullptr, Car({0, 0, 30}), kDt);
    EXPECT_FALSE(s.grounded) << c.name;
    EXPECT_EQ(s.force, Vec3::zero()) << c.name;
    EXPECT_NEAR(s.spin.angularVelocity, c.expected, 1e-3f) << c.name;
}
constexpr float kWheelInertia = 0.5f * 20 * 0.35f * 0.35f;
INSTANTIATE_TEST_SUITE_P(Cases, InTheAir,
                         ::testing::Values(AirCase{"motor", 100, 0, 10, 10 + 100 / kWheelInertia* kDt},
                                           AirCase{"brake", 0, 50, 10, 10 - 50 / kWheelInertia* kDt},
                                           AirCase{"brake stops, never reverses", 0, 5000, 10, 0},
                                           AirCase{"free", 0, 0, -4, -4},
                                           AirCase{"spin limit", 1e6f, 0, 990, 1000}));

}  // namespace
