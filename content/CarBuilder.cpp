/*
 * Assembles cars from simple meshes after a CarLook, either as a physics car for the race or as a
 * plain model to look at. Both builders share Body for the shell and ForEachWheel for the wheel
 * places, so a look keeps its proportions in the garage and on the track. The race car then gains
 * colliders, suspension, camera points and a label, and its drive component is handed the rigid
 * body, the label and the wheel template. Places are in the car's own space, with the front at
 * positive z and heights taken from the car's origin.
 */
#include "content/CarBuilder.h"

#include "content/Palette.h"
#include "content/SceneParts.h"
#include "game/race/EasySuspension.h"
#include "game/race/RearWheelDrive.h"
#include "platform/core/gameobject.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/text_mesh.h"

namespace redline {
namespace {

using parts::Mesh;
using rl::Color;
using namespace palette;
using rl::GameObject;
using rl::MeshRenderer;
using rl::Vec3;
using Shape = MeshRenderer::Shape;
using Pattern = MeshRenderer::Pattern;

constexpr float kWheelMountY = 0.35f;

// The body's centre height over the car's origin.
float BodyY(const CarLook& look) {
    // The underside stays 0.43 above the origin whatever the body's height, because half the
    // height is added to reach the centre. A body 0.5 high has its centre at 0.68 and its top at
    // 0.93.
    return 0.35f + look.body.y / 2 + 0.08f;
}

// The painted body, cabin, stripe, lights, spoiler and the shadow under it.
void Body(GameObject* car, const CarLook& look) {
    const float bodyY = BodyY(look);
    auto* paint = Mesh(car, "Body", Shape::Box, look.paint, look.body, {0, bodyY, 0});
    paint->shininess = 0.85f;
    paint->castShadow = true;
    // The nose is 0.22 high and its centre stands 0.1 over the body's top, so its base sinks 0.01
    // into the body and leaves no gap.
    auto* nose = Mesh(car, "Nose", Shape::Wedge, look.paint, {look.body.x - 0.02f, 0.22f, 0.8f},
                      {0, bodyY + look.body.y / 2 + 0.1f, look.body.z / 2 - 0.5f});
    nose->shininess = 0.85f;
    Mesh(car, "Skirt", Shape::Box, kTrim, {look.body.x + 0.05f, 0.16f, look.body.z - 0.2f}, {0, 0.36f, 0});
    auto* cabin = Mesh(car, "Cabin", Shape::Cabin, look.paint, look.cabin,
                       {0, bodyY + look.body.y / 2 + look.cabin.y / 2, look.cabinZ});
    cabin->pattern = Pattern::Glass;
    cabin->shininess = 0.85f;
    cabin->castShadow = true;
    Mesh(car, "Stripe", Shape::Box, look.stripe, {0.32f, 0.02f, look.body.z + 0.02f},
         {0, bodyY + look.body.y / 2 + 0.01f, 0})
        ->shininess = 0.6f;
    // Only the sign of x counts; the lamps' distance from the middle follows the body's width,
    // such as 0.6 to each side for a body 1.8 wide.
    for (float x : {-0.34f, 0.34f}) {
        const float side = x < 0 ? -1.0f : 1.0f;
        Mesh(car, "Headlight", Shape::Box, {1, 0.97f, 0.85f, 1}, {0.4f, 0.12f, 0.05f},
             {side * (look.body.x / 2 - 0.3f), bodyY + 0.08f, look.body.z / 2 + 0.01f})
            ->emissive = 1;
        Mesh(car, "Taillight", Shape::Box, {1, 0.12f, 0.08f, 1}, {0.48f, 0.12f, 0.05f},
             {side * (look.body.x / 2 - 0.3f), bodyY + 0.12f, -look.body.z / 2 - 0.01f})
            ->emissive = 1;
        if (look.spoiler)
            Mesh(car, "SpoilerPost", Shape::Box, kTrim, {0.08f, 0.3f, 0.12f},
                 {side * 0.6f, bodyY + look.body.y / 2 + 0.15f, -look.body.z / 2 + 0.3f});
    }
    if (look.spoiler)
        Mesh(car, "Spoiler", Shape::Box, look.paint, {look.body.x - 0.1f, 0.06f, 0.42f},
             {0, bodyY + look.body.y / 2 + 0.32f, -look.body.z / 2 + 0.28f})
            ->castShadow = true;
    Mesh(car, "Shadow", Shape::Blob, {0, 0, 0, 0.75f}, {look.body.x + 0.7f, 1, look.body.z + 0.9f},
         {0, 0.02f, 0});
}

// The wheels' places: front pair first, left before right.
template <class F>
void ForEachWheel(const CarLook& look, F f) {
    // A body 1.8 wide and 4.2 long gives wx 0.85 and wz 1.35. Callers tell front from rear by the
    // sign of z, which needs a body longer than 1.5.
    const float wx = look.body.x / 2 - 0.05f, wz = look.body.z / 2 - 0.75f;
    for (float z : {wz, -wz})
        for (float x : {-wx, wx}) f(x, z);
}

// The cylinder's axis runs along x, so the first size is the tyre's width and the other two its
// diameter. The race template and the show car's wheels both come through here and look alike.
void DressWheel(MeshRenderer* tyre) {
    tyre->shape = Shape::Cylinder;
    tyre->size = {0.3f, kWheelRadius * 2, kWheelRadius * 2};
    tyre->color = {0.07f, 0.07f, 0.08f, 1};
    tyre->pattern = Pattern::Spokes;
    tyre->patternColor = {0.82f, 0.84f, 0.88f, 1};
    tyre->castShadow = true;
}

}  // namespace

GameObject* BuildWheelShape() {
    GameObject* w = GameObject::Create("WheelShape");
    DressWheel(w->AddComponent<MeshRenderer>());
    return w;
}

GameObject* BuildRaceCar(const CarLook& look, int number) {
    GameObject* car = GameObject::Create("Car" + std::to_string(number));
    car->tag = "Player";
    auto* body = car->AddComponent<rl::Rigidbody>();
    // A template's body and tyres as the AI cars race them; the player's car gets its own from the
    // tuning (CarsData.json, RearWheelDrive::ApplyPhysics).
    const CarPhysics physics;
    body->mass = physics.mass;
    body->drag = physics.drag;
    body->angularDrag = 0.5f;
    auto* shell = car->AddComponent<rl::BoxCollider>();
    shell->center = {0, 0.62f, 0};
    // The centre is fixed while the height follows the body, so a higher body also lowers the
    // collider's underside. With a body 0.5 high the box runs from 0.245 to 0.995 over the origin.
    shell->size = {look.body.x, look.body.y + 0.25f, look.body.z};
    Body(car, look);
    // Capturing physics by reference works because ForEachWheel makes all its calls before it
    // returns; the lambda must not be kept for later.
    ForEachWheel(look, [car, &physics](float x, float z) {
        GameObject* w = GameObject::Create(z > 0 ? "FrontWheel" : "RearWheel", &car->transform());
        w->transform().localPosition = {x, kWheelMountY, z};
        auto* wc = w->AddComponent<rl::WheelCollider>();
        wc->radius = kWheelRadius;
        wc->suspensionDistance = 0.2f;
        wc->forwardFriction = physics.grip;
        wc->sidewaysFriction = 1.4f;
    });
    car->AddComponent<EasySuspension>();
    // The camera's fixed views (key C): on the bonnet, and ahead at the front quarter looking back.
    const float bodyY = BodyY(look);
    GameObject* bonnet = GameObject::Create("CameraView1", &car->transform());
    bonnet->transform().localPosition = {0, bodyY + look.body.y / 2 + 0.35f, look.body.z / 2 - 1.1f};
    bonnet->transform().localRotation = rl::Quat::Euler(4, 0, 0);
    GameObject* quarter = GameObject::Create("CameraView2", &car->transform());
    quarter->transform().localPosition = {-3.2f, 1.3f, look.body.z / 2 + 3.5f};
    // The yaw of 148 degrees points the view towards positive x and negative z, back at the car
    // from a place ahead of it on the negative x side.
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

GameObject* BuildShowCar(const CarLook& look, const std::string& name) {
    GameObject* car = GameObject::Create(name);
    Body(car, look);
    ForEachWheel(look, [car](float x, float z) {
        GameObject* w = GameObject::Create("Wheel", &car->transform());
        // The centre is one radius up, so the tyres touch the ground at the car's origin; no
        // collider or suspension holds this car up.
        w->transform().localPosition = {x, kWheelRadius, z};
        DressWheel(w->AddComponent<MeshRenderer>());
    });
    return car;
}

}  // namespace redline
