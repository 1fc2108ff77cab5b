#include "content/RaceTrack.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/SceneParts.h"
#include "game/race/EasySuspension.h"
#include "game/race/LevelManiger.h"
#include "game/race/RearWheelDrive.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/text_mesh.h"

namespace redline {
namespace {

using parts::Label;
using parts::Mesh;

using rl::Color;
using rl::GameObject;
using rl::MeshRenderer;
using rl::Vec3;
using Shape = MeshRenderer::Shape;
using Pattern = MeshRenderer::Pattern;

constexpr Color kWhite{0.95f, 0.95f, 0.93f, 1};
constexpr Color kDark{0.08f, 0.08f, 0.09f, 1};
constexpr float kStripLength = 2400;  // metres of ground from z = -100
constexpr float kStripCentre = kStripLength / 2 - 100;

// ---- cars

struct CarLook {
    Color paint;
    Color stripe;
    Vec3 body;     // width, height, length
    Vec3 cabin;    // width, height, length
    float cabinZ;  // cabin offset along the car
    bool spoiler;
    float mass;  // kg
};

// Car 1 is the free starter hatch; the later cars are lower, longer and louder.
const CarLook kLooks[kCarCount + 1] = {
    {},
    {{0.86f, 0.12f, 0.1f, 1},
     {0.95f, 0.95f, 0.95f, 1},
     {1.8f, 0.6f, 3.9f},
     {1.55f, 0.62f, 2.0f},
     -0.2f,
     false,
     1000},
    {{0.15f, 0.4f, 0.9f, 1},
     {0.95f, 0.95f, 0.95f, 1},
     {1.85f, 0.55f, 4.2f},
     {1.5f, 0.52f, 1.9f},
     -0.35f,
     true,
     1000},
    {{0.98f, 0.75f, 0.1f, 1},
     {0.1f, 0.1f, 0.1f, 1},
     {1.95f, 0.62f, 4.5f},
     {1.55f, 0.5f, 1.9f},
     -0.5f,
     true,
     1000},
    {{0.15f, 0.65f, 0.3f, 1},
     {0.96f, 0.9f, 0.2f, 1},
     {1.9f, 0.5f, 4.4f},
     {1.45f, 0.48f, 1.8f},
     -0.3f,
     true,
     1000},
    {{0.94f, 0.94f, 0.96f, 1},
     {0.55f, 0.25f, 0.9f, 1},
     {1.95f, 0.48f, 4.6f},
     {1.4f, 0.46f, 1.7f},
     -0.25f,
     true,
     1000},
    {{0.1f, 0.1f, 0.12f, 1},
     {0.95f, 0.35f, 0.1f, 1},
     {2.0f, 0.44f, 4.7f},
     {1.35f, 0.42f, 1.6f},
     -0.2f,
     true,
     1000},
};

constexpr float kWheelMountY = 0.35f;
constexpr float kWheelRadius = 0.34f;

GameObject* BuildWheelShape() {
    GameObject* w = GameObject::Create("WheelShape");
    auto* tyre = w->AddComponent<MeshRenderer>();
    tyre->shape = Shape::Cylinder;
    tyre->size = {0.3f, kWheelRadius * 2, kWheelRadius * 2};
    tyre->color = {0.07f, 0.07f, 0.08f, 1};
    tyre->pattern = Pattern::Spokes;
    tyre->patternColor = {0.82f, 0.84f, 0.88f, 1};
    tyre->castShadow = true;
    return w;
}

GameObject* BuildCar(int number) {
    const CarLook& look = kLooks[number];
    GameObject* car = GameObject::Create("Car" + std::to_string(number));
    car->tag = "Player";
    auto* body = car->AddComponent<rl::Rigidbody>();
    body->mass = look.mass;
    body->drag = 0.14f;  // air and rolling resistance: flat out in top gear, near 57 m/s (570 on the dial)
    body->angularDrag = 0.5f;
    auto* shell = car->AddComponent<rl::BoxCollider>();
    shell->center = {0, 0.62f, 0};
    shell->size = {look.body.x, look.body.y + 0.25f, look.body.z};
    const float bodyY = 0.35f + look.body.y / 2 + 0.08f;
    auto* paint = Mesh(car, "Body", Shape::Box, look.paint, look.body, {0, bodyY, 0});
    paint->shininess = 0.85f;
    paint->castShadow = true;
    auto* nose = Mesh(car, "Nose", Shape::Wedge, look.paint, {look.body.x - 0.02f, 0.22f, 0.8f},
                      {0, bodyY + look.body.y / 2 + 0.1f, look.body.z / 2 - 0.5f});
    nose->shininess = 0.85f;
    Mesh(car, "Skirt", Shape::Box, kDark, {look.body.x + 0.05f, 0.16f, look.body.z - 0.2f}, {0, 0.36f, 0});
    auto* cabin = Mesh(car, "Cabin", Shape::Cabin, look.paint, look.cabin,
                       {0, bodyY + look.body.y / 2 + look.cabin.y / 2, look.cabinZ});
    cabin->pattern = Pattern::Glass;
    cabin->shininess = 0.85f;
    cabin->castShadow = true;
    Mesh(car, "Stripe", Shape::Box, look.stripe, {0.32f, 0.02f, look.body.z + 0.02f},
         {0, bodyY + look.body.y / 2 + 0.01f, 0})
        ->shininess = 0.6f;
    for (float x : {-0.34f, 0.34f}) {
        const float side = x < 0 ? -1.0f : 1.0f;
        Mesh(car, "Headlight", Shape::Box, {1, 0.97f, 0.85f, 1}, {0.4f, 0.12f, 0.05f},
             {side * (look.body.x / 2 - 0.3f), bodyY + 0.08f, look.body.z / 2 + 0.01f})
            ->emissive = 1;
        Mesh(car, "Taillight", Shape::Box, {1, 0.12f, 0.08f, 1}, {0.48f, 0.12f, 0.05f},
             {side * (look.body.x / 2 - 0.3f), bodyY + 0.12f, -look.body.z / 2 - 0.01f})
            ->emissive = 1;
        if (look.spoiler)
            Mesh(car, "SpoilerPost", Shape::Box, kDark, {0.08f, 0.3f, 0.12f},
                 {side * 0.6f, bodyY + look.body.y / 2 + 0.15f, -look.body.z / 2 + 0.3f});
    }
    if (look.spoiler)
        Mesh(car, "Spoiler", Shape::Box, look.paint, {look.body.x - 0.1f, 0.06f, 0.42f},
             {0, bodyY + look.body.y / 2 + 0.32f, -look.body.z / 2 + 0.28f})
            ->castShadow = true;
    Mesh(car, "Shadow", Shape::Blob, {0, 0, 0, 0.75f}, {look.body.x + 0.7f, 1, look.body.z + 0.9f},
         {0, 0.02f, 0});
    const float wx = look.body.x / 2 - 0.05f, wz = look.body.z / 2 - 0.75f;
    for (float z : {wz, -wz})
        for (float x : {-wx, wx}) {
            GameObject* w = GameObject::Create(z > 0 ? "FrontWheel" : "RearWheel", &car->transform());
            w->transform().localPosition = {x, kWheelMountY, z};
            auto* wc = w->AddComponent<rl::WheelCollider>();
            wc->radius = kWheelRadius;
            wc->suspensionDistance = 0.2f;
            wc->forwardFriction = 1.6f;
            wc->sidewaysFriction = 1.4f;
        }
    car->AddComponent<EasySuspension>();
    // The camera's fixed views (key C): on the bonnet, and ahead at the front quarter looking back.
    GameObject* bonnet = GameObject::Create("CameraView1", &car->transform());
    bonnet->transform().localPosition = {0, bodyY + look.body.y / 2 + 0.35f, look.body.z / 2 - 1.1f};
    bonnet->transform().localRotation = rl::Quat::Euler(4, 0, 0);
    GameObject* quarter = GameObject::Create("CameraView2", &car->transform());
    quarter->transform().localPosition = {-3.2f, 1.3f, look.body.z / 2 + 3.5f};
    quarter->transform().localRotation = rl::Quat::Euler(8, 148, 0);
    // The name label above the car.
    GameObject* label = GameObject::Create("NameLabel", &car->transform());
    label->transform().localPosition = {0, 2.15f, 0};  // just over the roof
    auto* text = label->AddComponent<rl::TextMesh>();
    text->size = 0.55f;
    text->faceCamera = true;
    text->outlineColor = {0, 0, 0, 0.6f};
    GameObject* wheelShape = BuildWheelShape();
    wheelShape->transform().SetParent(&car->transform(), false);
    wheelShape->SetActive(false);
    auto* drive = car->AddComponent<RearWheelDrive>();
    drive->rigid = body;
    drive->nametext = label;
    drive->wheelShape = wheelShape;
    return car;
}

// ---- levels

const Color kZoneColors[5] = {{0.95f, 0.3f, 0.25f, 1},
                              {0.98f, 0.6f, 0.2f, 1},
                              {0.98f, 0.85f, 0.2f, 1},
                              {0.45f, 0.85f, 0.3f, 1},
                              {0.25f, 0.7f, 0.95f, 1}};

GameObject* Trigger(GameObject* parent, const std::string& name, const std::string& tag, Vec3 pos,
                    Vec3 size) {
    GameObject* g = GameObject::Create(name, &parent->transform());
    g->tag = tag;
    g->transform().localPosition = pos;
    auto* box = g->AddComponent<rl::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    return g;
}

GameObject* BuildLevel(int number) {
    const float length = LevelLength(number);
    const float w = kLaneWidth - 0.3f;
    GameObject* level = GameObject::Create("Level" + std::to_string(number));
    auto* manager = level->AddComponent<LevelManiger>();
    GameObject* start = GameObject::Create("startpoint", &level->transform());
    GameObject* finish = GameObject::Create("finishpoint", &level->transform());
    finish->transform().localPosition = {0, 0, length};
    manager->startpoint = start;
    manager->finishpoint = finish;

    Mesh(level, "StartLine", Shape::Box, kWhite, {w, 0.02f, 0.5f}, {0, 0.106f, 0});
    auto* band = Mesh(level, "FinishLine", Shape::Box, kWhite, {w, 0.02f, 2.0f}, {0, 0.106f, length});
    band->pattern = Pattern::Checker;
    band->patternColor = {0.05f, 0.05f, 0.05f, 1};
    band->patternScale = 0.5f;
    for (float x : {-kLaneWidth / 2, kLaneWidth / 2})
        Mesh(level, "GantryPost", Shape::Box, {0.2f, 0.2f, 0.22f, 1}, {0.3f, 7.5f, 0.3f}, {x, 3.75f, length})
            ->castShadow = true;
    auto* gantry = Mesh(level, "Gantry", Shape::Box, kWhite, {kLaneWidth, 1.6f, 0.3f}, {0, 7.0f, length});
    gantry->pattern = Pattern::Checker;
    gantry->patternColor = {0.05f, 0.05f, 0.05f, 1};
    gantry->patternScale = 0.4f;
    gantry->castShadow = true;
    Label(level, "FinishSign", "FINISH", 1.1f, {1, 0.85f, 0.2f, 1}, {0, 8.6f, length - 0.2f});
    Trigger(level, "Finish", "Finish", {0, 1.5f, length}, {w, 3, 1});

    const float boster = length + 40;
    Mesh(level, "BosterStrip", Shape::Box, {0.2f, 0.9f, 1.0f, 1}, {w, 0.03f, 1.6f}, {0, 0.11f, boster})
        ->emissive = 1;
    Mesh(level, "BosterGlow", Shape::Box, {0.3f, 0.8f, 1.0f, 0.25f}, {w, 1.2f, 1.8f}, {0, 0.6f, boster})
        ->emissive = 1;
    Trigger(level, "Boster", "Boster", {0, 1.5f, boster}, {w, 3, 1.6f});

    // Reward zones: coloured bands with their values, 5 to 50 along the run-out. Each zone entered
    // brakes the car harder, by less the fuller the boost meter was, and the zones entered in the
    // 0.9 s after the first one count: the first zones are long and the later ones short, so that
    // an empty meter ends in the lowest zones and a full one reaches the top ones.
    float zoneStart = boster + 25;
    for (int i = 0; i < 10; ++i) {
        const float zoneLength = std::max(1.0f, 6.0f / static_cast<float>(1 << i));
        const float z = zoneStart + zoneLength / 2;
        zoneStart += zoneLength;
        const std::string value = std::to_string(5 * (i + 1));
        Color c = kZoneColors[i % 5];
        c.a = i % 2 == 0 ? 1.0f : 0.85f;
        Mesh(level, "RewardBand", Shape::Box, c, {w, 0.02f, zoneLength * 0.92f}, {0, 0.108f, z});
        Trigger(level, value, "Reward", {0, 1.5f, z}, {w, 3, zoneLength});
        rl::TextMesh* number = Label(level, "RewardValue", value, std::min(4.5f, zoneLength * 0.8f),
                                     {1, 1, 1, 0.95f}, {0, 0.13f, z});
        number->outlineColor = {0, 0, 0, 0.35f};
        // Painted on the road and drawn out along it as far as the zone allows, as road markings
        // are, so that the low follow camera reads it from well behind.
        rl::Transform& paint = number->gameObject().transform();
        paint.localRotation = rl::Quat::Euler(90, 0, 0);
        paint.localScale = {1, std::clamp(0.92f * zoneLength / number->size, 1.0f, 2.6f), 1};
    }
    return level;
}

// ---- roadside

void Tree(Vec3 at, float scale) {
    GameObject* t = GameObject::Create("Tree");
    t->transform().localPosition = at;
    t->transform().localScale = {scale, scale, scale};
    Mesh(t, "Trunk", Shape::Box, {0.36f, 0.25f, 0.16f, 1}, {0.28f, 2.2f, 0.28f}, {0, 1.1f, 0})->castShadow =
        true;
    Mesh(t, "Crown", Shape::Sphere, {0.22f, 0.42f, 0.18f, 1}, {2.6f, 3.0f, 2.6f}, {0, 3.3f, 0})->castShadow =
        true;
}

void Lamp(Vec3 at, float side) {
    GameObject* l = GameObject::Create("Lamp");
    l->transform().localPosition = at;
    const Color steel{0.55f, 0.57f, 0.6f, 1};
    Mesh(l, "Post", Shape::Box, steel, {0.16f, 6.5f, 0.16f}, {0, 3.25f, 0})->castShadow = true;
    Mesh(l, "Arm", Shape::Box, steel, {1.4f, 0.12f, 0.14f}, {-side * 0.65f, 6.45f, 0});
    Mesh(l, "Bulb", Shape::Box, {1, 0.92f, 0.7f, 1}, {0.5f, 0.1f, 0.28f}, {-side * 1.25f, 6.36f, 0})
        ->emissive = 1;
}

void Stand(Vec3 at, float length, float side) {
    GameObject* s = GameObject::Create("Stand");
    s->transform().localPosition = at;
    const Color concrete{0.66f, 0.66f, 0.68f, 1};
    const Color shirts[5] = {{0.85f, 0.2f, 0.2f, 1},
                             {0.2f, 0.45f, 0.85f, 1},
                             {0.95f, 0.8f, 0.2f, 1},
                             {0.95f, 0.95f, 0.95f, 1},
                             {0.2f, 0.7f, 0.4f, 1}};
    for (int step = 0; step < 4; ++step) {
        const float x = side * 1.2f * static_cast<float>(step);
        Mesh(s, "Step", Shape::Box, concrete, {1.2f, 0.5f + 0.5f * step, length}, {x, 0.25f * (step + 1), 0})
            ->castShadow = true;
        // The crowd: one band of colour per step, broken into groups.
        for (float z = -length / 2 + 2; z < length / 2 - 1; z += 4) {
            const int k = static_cast<int>(std::fabs(z * 7.3f + static_cast<float>(step) * 3.1f)) % 5;
            Mesh(s, "Fans", Shape::Box, shirts[k], {0.5f, 0.6f, 3.4f}, {x, 0.5f * (step + 1) + 0.3f, z});
        }
    }
    Mesh(s, "Roof", Shape::Box, {0.85f, 0.2f, 0.16f, 1}, {6, 0.15f, length + 1}, {side * 2.2f, 5.4f, 0})
        ->castShadow = true;
}

}  // namespace

float LevelLength(int level) {
    return 230 + 30.0f * static_cast<float>(level - 1);
}

void RegisterRaceTemplates() {
    rl::Engine::RegisterTemplate("WheelShape", BuildWheelShape);
    for (int n = 1; n <= kCarCount; ++n)
        rl::Engine::RegisterTemplate("Car" + std::to_string(n), [n] { return BuildCar(n); });
    for (int n = 1; n <= kLevelCount; ++n)
        rl::Engine::RegisterTemplate("Level" + std::to_string(n), [n] { return BuildLevel(n); });
}

void BuildStrip() {
    // One static box under the whole strip: the wheels' ground.
    GameObject* ground = GameObject::Create("Ground");
    ground->transform().localPosition = {0, -0.5f, kStripCentre};
    ground->AddComponent<rl::BoxCollider>()->size = {80, 1, kStripLength};
    auto* grass =
        Mesh(nullptr, "Grass", Shape::Plane, {0.40f, 0.58f, 0.26f, 1}, {3000, 1, 4000}, {0, 0, 900});
    grass->pattern = Pattern::Grass;
    grass->patternScale = 8;
    const float road = 3 * kLaneWidth + 1;
    auto* asphalt = Mesh(nullptr, "Road", Shape::Box, {0.25f, 0.25f, 0.27f, 1}, {road, 0.1f, kStripLength},
                         {0, 0.05f, kStripCentre});
    asphalt->pattern = Pattern::Asphalt;
    asphalt->shininess = 0.1f;
    for (float x : {-road / 2 + 0.3f, road / 2 - 0.3f})
        Mesh(nullptr, "EdgeLine", Shape::Box, kWhite, {0.18f, 0.02f, kStripLength},
             {x, 0.105f, kStripCentre});
    // Lane dividers, dashed.
    for (float x : {-kLaneWidth / 2, kLaneWidth / 2}) {
        auto* dash = Mesh(nullptr, "LaneLine", Shape::Box, kWhite, {0.15f, 0.02f, kStripLength},
                          {x, 0.105f, kStripCentre});
        dash->pattern = Pattern::Checker;
        dash->patternColor = {0.25f, 0.25f, 0.27f, 1};
        dash->patternScale = 4;
    }
    for (float x : {-road / 2 - 0.7f, road / 2 + 0.7f}) {
        auto* kerb = Mesh(nullptr, "Kerb", Shape::Box, {0.85f, 0.12f, 0.1f, 1}, {1.2f, 0.08f, kStripLength},
                          {x, 0.06f, kStripCentre});
        kerb->pattern = Pattern::Checker;
        kerb->patternColor = kWhite;
        kerb->patternScale = 2;
        auto* wall = Mesh(nullptr, "Barrier", Shape::Box, {0.9f, 0.9f, 0.9f, 1}, {0.4f, 0.9f, kStripLength},
                          {x + (x < 0 ? -1.0f : 1.0f), 0.45f, kStripCentre});
        wall->pattern = Pattern::Checker;
        wall->patternColor = {0.2f, 0.35f, 0.8f, 1};
        wall->patternScale = 3;
        wall->castShadow = true;
    }
    const float side = road / 2 + 3.5f;
    for (float z = -60; z < 1500; z += 30) {
        Lamp({-side, 0, z}, -1);
        Lamp({side, 0, z + 15}, 1);
    }
    for (int i = 0; i < 90; ++i) {
        const float z = -80 + 17.0f * static_cast<float>(i) + 5 * std::sin(static_cast<float>(i) * 1.7f);
        const float off = side + 8 + 6 * std::fabs(std::sin(static_cast<float>(i) * 2.3f));
        Tree({-off - 6 * static_cast<float>(i % 2), 0, z}, 0.9f + 0.35f * std::fabs(std::cos(i * 1.1f)));
        Tree({off + 6 * static_cast<float>((i + 1) % 2), 0, z + 7},
             0.9f + 0.35f * std::fabs(std::sin(i * 0.9f)));
    }
    for (float z : {60.0f, 160.0f, 330.0f, 520.0f}) {
        Stand({side + 2.5f, 0, z}, 40, 1);
        Stand({-side - 2.5f, 0, z + 50}, 40, -1);
    }
}

}  // namespace redline
