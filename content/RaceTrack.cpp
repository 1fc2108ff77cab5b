/*
 * Builds the race's ground, scenery, levels and ghost cars from simple shapes.
 * RegisterRaceTemplates files the builders under names such as "Level3" or "GhostCar2", while
 * BuildStrip puts the fixed scenery straight into the scene and needs the "RaceGround" template
 * registered first. All of it shares one set of axes: z runs along the road with the start line at
 * 0, x across it with the middle lane at 0, y up. A level sets its finish, booster and reward
 * zones one behind the other along z, each with a trigger box told apart by tag and name.
 */
#include "content/RaceTrack.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/CarBuilder.h"
#include "content/Palette.h"
#include "content/SceneParts.h"
#include "game/race/BoostSlab.h"
#include "game/race/GhostCar.h"
#include "game/race/LevelManiger.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/text_mesh.h"

namespace redline {
namespace {

using parts::Label;
using parts::Mesh;

using rl::Color;
using namespace palette;
using rl::GameObject;
using rl::MeshRenderer;
using rl::Vec3;
using Shape = MeshRenderer::Shape;
using Pattern = MeshRenderer::Pattern;

// The centre is 2400 / 2 - 100 = 1100, so the strip runs from z = -100 to 2300. A level's finish,
// booster, zones and the run-out behind them have to end before that.
constexpr float kStripLength = 2400;  // metres of ground from z = -100
constexpr float kStripCentre = kStripLength / 2 - 100;

// ---- levels

GameObject* Trigger(GameObject* parent, const std::string& name, const std::string& tag, Vec3 pos,
                    Vec3 size) {
    GameObject* g = GameObject::Create(name, &parent->transform());
    g->tag = tag;
    g->transform().localPosition = pos;
    auto* box = g->AddComponent<rl::BoxCollider>();
    // Cars pass through the box instead of hitting it. All the triggers of a level are 3 high and
    // centred at 1.5, so they reach from the ground to y = 3.
    box->isTrigger = true;
    box->size = size;
    return g;
}

GameObject* BuildLevel(const LevelLayout& layout, int number) {
    const float length = layout.length;
    // Leaves 0.15 free on each side, so that neither the markings nor the triggers reach into the
    // neighbouring lanes.
    const float w = kLaneWidth - 0.3f;
    GameObject* level = GameObject::Create("Level" + std::to_string(number));
    auto* manager = level->AddComponent<LevelManiger>();
    GameObject* start = GameObject::Create("startpoint", &level->transform());
    GameObject* finish = GameObject::Create("finishpoint", &level->transform());
    finish->transform().localPosition = {0, 0, length};
    manager->startpoint = start;
    manager->finishpoint = finish;

    // The road's top is at y = 0.1. The flat markings rise above it by slightly different heights
    // (this line to 0.116, the reward bands to 0.118, the booster strip to 0.125), so no two
    // surfaces lie in one plane and flicker.
    Mesh(level, "StartLine", Shape::Box, kLine, {w, 0.02f, 0.5f}, {0, 0.106f, 0});
    auto* band = Mesh(level, "FinishLine", Shape::Box, kLine, {w, 0.02f, 2.0f}, {0, 0.106f, length});
    band->pattern = Pattern::Checker;
    band->patternColor = kCheck;
    band->patternScale = 0.5f;
    for (float x : {-kLaneWidth / 2, kLaneWidth / 2})
        Mesh(level, "GantryPost", Shape::Box, kGantry, {0.3f, 7.5f, 0.3f}, {x, 3.75f, length})->castShadow =
            true;
    // The beam spans y = 6.2 to 7.8 and overlaps the tops of the posts at 7.5; the cars have 6.2
    // metres of headroom.
    auto* gantry = Mesh(level, "Gantry", Shape::Box, kLine, {kLaneWidth, 1.6f, 0.3f}, {0, 7.0f, length});
    gantry->pattern = Pattern::Checker;
    gantry->patternColor = kCheck;
    gantry->patternScale = 0.4f;
    gantry->castShadow = true;
    Label(level, "FinishSign", "FINISH", 1.1f, kGold, {0, 8.6f, length - 0.2f});
    Trigger(level, "Finish", "Finish", {0, 1.5f, length}, {w, 3, 1});

    // This is the strip's centre: a length of 230 and the default 40 give z = 270, and a strip 1.6
    // long covers 269.2 to 270.8.
    const float boster = length + layout.boosterAfter;
    const float bl = layout.boosterLength;
    GameObject* slab = GameObject::Create("BoostSlab", &level->transform());
    // The slab object stays at the level's origin and its two meshes carry the distance, so its
    // own position is not that of the strip.
    slab->AddComponent<BoostSlab>();
    Mesh(slab, "BosterStrip", Shape::Box, kBoostStrip, {w, 0.03f, bl}, {0, 0.11f, boster})->emissive = 1;
    Mesh(slab, "BosterGlow", Shape::Box, kBoostGlow, {w, 1.2f, bl + 0.2f}, {0, 0.6f, boster})->emissive = 1;
    Trigger(level, "Boster", "Boster", {0, 1.5f, boster}, {w, 3, bl});

    // Reward zones: coloured bands with their values along the run-out (Levels.json tells why the
    // first ones are long and the later ones short).
    float zoneStart = boster + layout.zonesAfter;
    // `zoneStart` counts from the booster's centre and moves on by each zone's length. With the
    // booster at 270 and 25 metres after it, a first zone of 6 metres starts at 295, is centred at
    // 298, and the next starts at 301.
    for (std::size_t i = 0; i < layout.zones.size(); ++i) {
        const float zoneLength = layout.zones[i].length;
        const float z = zoneStart + zoneLength / 2;
        zoneStart += zoneLength;
        const std::string value = std::to_string(layout.zones[i].value);
        // The five colours repeat, so a sixth zone looks like the first apart from its alpha,
        // which alternates from zone to zone.
        Color c = kZones[i % 5];
        c.a = i % 2 == 0 ? 1.0f : 0.85f;
        // The band covers 92% of the zone, which leaves a visible gap between colours. The trigger
        // below takes the full length, so triggers meet edge to edge and no stretch goes without a
        // reward.
        Mesh(level, "RewardBand", Shape::Box, c, {w, 0.02f, zoneLength * 0.92f}, {0, 0.108f, z});
        Trigger(level, value, "Reward", {0, 1.5f, z}, {w, 3, zoneLength});
        // The size follows the zone up to a cap: 1 metre gives 0.8, while 6 metres would give 4.8
        // and is held at 4.5.
        rl::TextMesh* number = Label(level, "RewardValue", value, std::min(4.5f, zoneLength * 0.8f),
                                     {1, 1, 1, 0.95f}, {0, 0.13f, z});
        number->outlineColor = {0, 0, 0, 0.35f};
        // Painted on the road and drawn out along it as far as the zone allows, as road markings
        // are, so that the low follow camera reads it from well behind.
        rl::Transform& paint = number->gameObject().transform();
        // Turned by 90 degrees the text lies flat, and its own y axis points along the road; that
        // is why the next line stretches y.
        paint.localRotation = rl::Quat::Euler(90, 0, 0);
        // A zone of 6 metres with text size 4.5 gives 0.92 * 6 / 4.5, about 1.23. A very long zone
        // stops at 2.6, so that the digits stay readable.
        paint.localScale = {1, std::clamp(0.92f * zoneLength / number->size, 1.0f, 2.6f), 1};
    }
    return level;
}

// ---- roadside

void Tree(Vec3 at, float scale) {
    // The trunk starts at y = 0 of the tree, so scaling the root keeps it standing on the ground.
    GameObject* t = GameObject::Create("Tree");
    t->transform().localPosition = at;
    t->transform().localScale = {scale, scale, scale};
    Mesh(t, "Trunk", Shape::Box, kTrunk, {0.28f, 2.2f, 0.28f}, {0, 1.1f, 0})->castShadow = true;
    Mesh(t, "Crown", Shape::Sphere, kCrown, {2.6f, 3.0f, 2.6f}, {0, 3.3f, 0})->castShadow = true;
}

// `side` is -1 for a lamp left of the road and 1 for one on the right; arm and bulb go to -side,
// which is over the road both times.
void Lamp(Vec3 at, float side) {
    GameObject* l = GameObject::Create("Lamp");
    l->transform().localPosition = at;
    Mesh(l, "Post", Shape::Box, kSteel, {0.16f, 6.5f, 0.16f}, {0, 3.25f, 0})->castShadow = true;
    Mesh(l, "Arm", Shape::Box, kSteel, {1.4f, 0.12f, 0.14f}, {-side * 0.65f, 6.45f, 0});
    Mesh(l, "Bulb", Shape::Box, kBulb, {0.5f, 0.1f, 0.28f}, {-side * 1.25f, 6.36f, 0})->emissive = 1;
}

void Stand(Vec3 at, float length, float side) {
    GameObject* s = GameObject::Create("Stand");
    s->transform().localPosition = at;
    for (int step = 0; step < 4; ++step) {
        // Steps move away from the road and grow by 0.5: the first is 0.5 high, the fourth 2.0.
        // Each is centred at half its height, so all of them stand on the ground.
        const float x = side * 1.2f * static_cast<float>(step);
        Mesh(s, "Step", Shape::Box, kConcrete, {1.2f, 0.5f + 0.5f * step, length}, {x, 0.25f * (step + 1), 0})
            ->castShadow = true;
        // The crowd: one band of colour per step, broken into groups.
        for (float z = -length / 2 + 2; z < length / 2 - 1; z += 4) {
            // Looks random but comes out the same in each run. `fabs` before the cast keeps the
            // index within 0 to 4: z = -18 on step 0 gives 131.4, then 131 % 5 = 1.
            const int k = static_cast<int>(std::fabs(z * 7.3f + static_cast<float>(step) * 3.1f)) % 5;
            Mesh(s, "Fans", Shape::Box, kFanShirts[k], {0.5f, 0.6f, 3.4f}, {x, 0.5f * (step + 1) + 0.3f, z});
        }
    }
    Mesh(s, "Roof", Shape::Box, kRoof, {6, 0.15f, length + 1}, {side * 2.2f, 5.4f, 0})->castShadow = true;
}

// The wheels' ground: one static box under the whole strip (a template, so that a ghost's replay
// runs on the very same ground).
GameObject* BuildGround() {
    GameObject* ground = GameObject::Create("Ground");
    // The box is 1 thick and centred at -0.5, which puts its top face at exactly y = 0.
    ground->transform().localPosition = {0, -0.5f, kStripCentre};
    ground->AddComponent<rl::BoxCollider>()->size = {80, 1, kStripLength};
    return ground;
}

// A best run's car, seen through: the show car's shapes, pale and translucent, without a shadow.
GameObject* BuildGhostCar(const CarLook& look, int number) {
    GameObject* car = BuildShowCar(look, "GhostCar" + std::to_string(number));
    for (MeshRenderer* m : car->GetComponentsInChildren<MeshRenderer>(true)) {
        // The blob is the car's soft shadow, so it is switched off instead of being tinted.
        if (m->shape == Shape::Blob) {
            m->SetEnabled(false);
            continue;
        }
        // Only the red channel of the old colour lives on, squeezed into 0.45 to 0.75, so light
        // and dark parts can still be told apart in the pale blue.
        m->color = {0.45f + 0.3f * m->color.r, 0.85f, 1.0f, 0.42f};
        m->emissive = 0.5f;
        m->castShadow = false;
    }
    GameObject* label = GameObject::Create("GhostLabel", &car->transform());
    label->transform().localPosition = {0, 2.0f, 0};
    auto* text = label->AddComponent<rl::TextMesh>();
    text->size = 0.5f;
    text->faceCamera = true;
    text->color = {0.7f, 0.95f, 1, 0.9f};
    text->outlineColor = {0, 0, 0, 0.5f};
    auto* ghost = car->AddComponent<GhostCar>();
    ghost->wheelRadius = kWheelRadius;
    ghost->beside = 0.45f * kLaneWidth;  // halfway to the next lane: clear of the player and of the AI cars
    return car;
}

}  // namespace

// Each builder holds its own share of `content`, which therefore lives as long as the templates
// do, and its own copy of `n`. The names end in the number from the data files, counted from 1.
void RegisterRaceTemplates(std::shared_ptr<const RaceContent> content) {
    rl::Engine::RegisterTemplate("WheelShape", BuildWheelShape);
    rl::Engine::RegisterTemplate("RaceGround", BuildGround);
    for (int n = 1; n <= content->CarCount(); ++n)
        rl::Engine::RegisterTemplate("GhostCar" + std::to_string(n),
                                     [content, n] { return BuildGhostCar(content->Car(n), n); });
    for (int n = 1; n <= content->CarCount(); ++n)
        rl::Engine::RegisterTemplate("Car" + std::to_string(n),
                                     [content, n] { return BuildRaceCar(content->Car(n), n); });
    // The loop's bounds keep `n` within `levels`, which is indexed without a check here; Car has a
    // fallback of its own.
    for (int n = 1; n <= content->LevelCount(); ++n)
        rl::Engine::RegisterTemplate("Level" + std::to_string(n), [content, n] {
            return BuildLevel(content->levels[static_cast<std::size_t>(n)], n);
        });
}

void BuildStrip() {
    rl::Engine::Current()->Instantiate("RaceGround");
    // The grass spans z = -1100 to 2900, well past both ends of the road, so its edge stays far
    // from view.
    auto* grass = Mesh(nullptr, "Grass", Shape::Plane, kGrass, {3000, 1, 4000}, {0, 0, 900});
    grass->pattern = Pattern::Grass;
    grass->patternScale = 8;
    // Three lanes and half a metre of shoulder on each side.
    const float road = 3 * kLaneWidth + 1;
    auto* asphalt = Mesh(nullptr, "Road", Shape::Box, {0.25f, 0.25f, 0.27f, 1}, {road, 0.1f, kStripLength},
                         {0, 0.05f, kStripCentre});
    asphalt->pattern = Pattern::Asphalt;
    asphalt->shininess = 0.1f;
    for (float x : {-road / 2 + 0.3f, road / 2 - 0.3f})
        Mesh(nullptr, "EdgeLine", Shape::Box, kLine, {0.18f, 0.02f, kStripLength}, {x, 0.105f, kStripCentre});
    // Lane dividers, dashed.
    for (float x : {-kLaneWidth / 2, kLaneWidth / 2}) {
        // One long box per divider: the checker's second colour equals the asphalt's, so every
        // other field vanishes into the road and dashes remain. Change the road's colour and this
        // one has to follow.
        auto* dash = Mesh(nullptr, "LaneLine", Shape::Box, kLine, {0.15f, 0.02f, kStripLength},
                          {x, 0.105f, kStripCentre});
        dash->pattern = Pattern::Checker;
        dash->patternColor = {0.25f, 0.25f, 0.27f, 1};
        dash->patternScale = 4;
    }
    for (float x : {-road / 2 - 0.7f, road / 2 + 0.7f}) {
        auto* kerb =
            Mesh(nullptr, "Kerb", Shape::Box, kKerb, {1.2f, 0.08f, kStripLength}, {x, 0.06f, kStripCentre});
        kerb->pattern = Pattern::Checker;
        kerb->patternColor = kLine;
        kerb->patternScale = 2;
        // The barrier stands 1 metre further out than the kerb's centre; the sign of x picks the
        // direction, so both walls move away from the road.
        auto* wall = Mesh(nullptr, "Barrier", Shape::Box, kBarrier, {0.4f, 0.9f, kStripLength},
                          {x + (x < 0 ? -1.0f : 1.0f), 0.45f, kStripCentre});
        wall->pattern = Pattern::Checker;
        wall->patternColor = kBarrierStripe;
        wall->patternScale = 3;
        wall->castShadow = true;
    }
    const float side = road / 2 + 3.5f;
    // The right-hand lamps stand 15 metres further on than the left-hand ones, half the spacing,
    // so the two rows alternate.
    for (float z = -60; z < 1500; z += 30) {
        Lamp({-side, 0, z}, -1);
        Lamp({side, 0, z + 15}, 1);
    }
    // Sines of the index scatter the trees, so the roadside is the same in each run. They stand at
    // least 8 metres beyond the lamps, behind the stands, whose roofs reach 7.7. The extra 6
    // metres alternate between the sides: tree 0 is set back on the right, tree 1 on the left.
    for (int i = 0; i < 90; ++i) {
        const float z = -80 + 17.0f * static_cast<float>(i) + 5 * std::sin(static_cast<float>(i) * 1.7f);
        const float off = side + 8 + 6 * std::fabs(std::sin(static_cast<float>(i) * 2.3f));
        Tree({-off - 6 * static_cast<float>(i % 2), 0, z}, 0.9f + 0.35f * std::fabs(std::cos(i * 1.1f)));
        Tree({off + 6 * static_cast<float>((i + 1) % 2), 0, z + 7},
             0.9f + 0.35f * std::fabs(std::sin(i * 0.9f)));
    }
    // The stands take turns: at 60 the right one covers z = 40 to 80 and the left one 90 to 130.
    // The last argument mirrors the steps so that they rise away from the road.
    for (float z : {60.0f, 160.0f, 330.0f, 520.0f}) {
        Stand({side + 2.5f, 0, z}, 40, 1);
        Stand({-side - 2.5f, 0, z + 50}, 40, -1);
    }
}

}  // namespace redline
