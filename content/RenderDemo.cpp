/*
 * Builds a scene from the renderer's basic shapes and keeps it moving: a drag strip along +z, two
 * cars from the race data, a chase camera and a HUD. BuildScene sets up the camera, sun and track,
 * then the cars, then the HUD, and hands the moving objects to one DemoDrive as raw pointers.
 * DemoDrive::Update then runs the picture from the engine's clock alone, with no input. Many
 * positions are literals that have to agree between Track, Hud and Update, so moving one piece can
 * mean moving others.
 */
#include "content/RenderDemo.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/CarBuilder.h"
#include "content/Palette.h"
#include "content/SceneParts.h"
#include "content/deploy.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace redline {
namespace {

using parts::Img;
using parts::Label;
using parts::Mesh;
using parts::Txt;
using parts::Ui;

using rl::Color;
using namespace palette;
using rl::GameObject;
using rl::MeshRenderer;
using rl::Vec2;
using rl::Vec3;
using Shape = MeshRenderer::Shape;
using Pattern = MeshRenderer::Pattern;

constexpr float kLaneX = 2.2f;  // lane centres at -kLaneX (player) and +kLaneX
// The gantry, the finish band and the progress bar follow this value; the booster at 190 and the
// reward zones from 202 on are plain numbers and do not.
constexpr float kFinishZ = 160;
constexpr float kTopSpeed = 240;  // the dial's scale

// `at` is the foot of the tree: the trunk is 2.2 tall and centred at 1.1, so it starts at ground
// level. The scale sits on the root, so the parts' sizes and offsets grow together.
void Tree(Vec3 at, float scale) {
    GameObject* t = GameObject::Create("Tree");
    t->transform().localPosition = at;
    t->transform().localScale = {scale, scale, scale};
    auto* trunk = Mesh(t, "Trunk", Shape::Box, kTrunk, {0.28f, 2.2f, 0.28f}, {0, 1.1f, 0});
    trunk->castShadow = true;
    auto* crown = Mesh(t, "Crown", Shape::Sphere, kCrown, {2.6f, 3.0f, 2.6f}, {0, 3.3f, 0});
    crown->castShadow = true;
    auto* top =
        Mesh(t, "Crown", Shape::Sphere, {0.27f, 0.48f, 0.2f, 1}, {1.8f, 2.0f, 1.8f}, {0.3f, 4.4f, 0.2f});
    top->castShadow = true;
}

// `side` is the sign of the lamp's x; arm and bulb are offset against it to reach towards the
// road. At x -8.4 with side -1 the bulb lands at -8.4 + 1.25 = -7.15.
void Lamp(Vec3 at, float side) {
    GameObject* l = GameObject::Create("Lamp");
    l->transform().localPosition = at;
    auto* post = Mesh(l, "Post", Shape::Box, kSteel, {0.16f, 6.5f, 0.16f}, {0, 3.25f, 0});
    post->castShadow = true;
    Mesh(l, "Arm", Shape::Box, kSteel, {1.4f, 0.12f, 0.14f}, {-side * 0.65f, 6.45f, 0});
    auto* bulb = Mesh(l, "Bulb", Shape::Box, kBulb, {0.5f, 0.1f, 0.28f}, {-side * 1.25f, 6.36f, 0});
    bulb->emissive = 1;
}

// The steps climb along +x, so a stand faces the road only when it is placed on the strip's +x
// side.
void Stand(Vec3 at, float length) {
    GameObject* s = GameObject::Create("Stand");
    s->transform().localPosition = at;
    for (int step = 0; step < 5; ++step) {
        // Each box is lifted by half its own height, so all steps rest on the ground: step 4 is
        // 2.5 tall and centred at 1.25. The fans rely on the resulting top, 0.5 * (step + 1).
        auto* m = Mesh(s, "Step", Shape::Box, kConcrete, {1.2f, 0.5f + 0.5f * step, length},
                       {1.2f * step, 0.25f * (step + 1), 0});
        m->castShadow = true;
        // The crowd: a row of coloured heads and shirts on each step.
        for (float z = -length / 2 + 0.6f; z < length / 2; z += 0.9f) {
            // The shirt comes from the position, not from a random number, so the crowd repeats
            // exactly on each run. fabs is needed because z is negative for half the row and %
            // would then give a negative index. In a stand 36 long, the first fan of step 0 has z
            // -17.4, which gives 127 % 5 = 2.
            const int k = static_cast<int>(std::fabs(z * 7.3f + step * 3.1f)) % 5;
            Mesh(s, "Fan", Shape::Box, kFanShirts[k], {0.45f, 0.6f, 0.4f},
                 {1.2f * step, 0.5f * (step + 1) + 0.3f, z});
        }
    }
    auto* roof = Mesh(s, "Roof", Shape::Box, kRoof, {7, 0.15f, length + 1}, {2.6f, 5.6f, 0});
    roof->castShadow = true;
    for (float z : {-length / 2, length / 2})
        Mesh(s, "Column", Shape::Box, {0.3f, 0.3f, 0.32f, 1}, {0.2f, 3, 0.2f}, {5.6f, 4.1f, z});
}

void Track() {
    auto* ground = Mesh(nullptr, "Ground", Shape::Plane, kGrass, {3000, 1, 3000}, {0, 0, 600});
    ground->pattern = Pattern::Grass;
    ground->patternScale = 8;
    // Centred at 600 and 1400 long, the road runs from z -100 to 1300. The edge lines, kerbs and
    // barriers repeat those two numbers, and the lane dashes loop over the same range.
    auto* road =
        Mesh(nullptr, "Road", Shape::Box, {0.34f, 0.34f, 0.36f, 1}, {11, 0.1f, 1400}, {0, 0.05f, 600});
    road->pattern = Pattern::Asphalt;
    road->shininess = 0.1f;
    for (float x : {-5.1f, 5.1f})
        Mesh(nullptr, "EdgeLine", Shape::Box, kLine, {0.18f, 0.02f, 1400}, {x, 0.105f, 600});
    for (float z = -100; z < 1300; z += 10)
        Mesh(nullptr, "LaneLine", Shape::Box, kLine, {0.15f, 0.02f, 4}, {0, 0.105f, z});
    // Kerbs and barriers: red and white blocks along both sides.
    for (float x : {-5.9f, 5.9f}) {
        auto* kerb = Mesh(nullptr, "Kerb", Shape::Box, kKerb, {1.2f, 0.08f, 1400}, {x, 0.06f, 600});
        kerb->pattern = Pattern::Checker;
        kerb->patternColor = kLine;
        kerb->patternScale = 2;
        // The factor keeps the sign of x and puts the barrier at 6.96, outside the kerb's outer
        // edge at 6.5.
        auto* wall =
            Mesh(nullptr, "Barrier", Shape::Box, kBarrier, {0.4f, 0.9f, 1400}, {x * 1.18f, 0.45f, 600});
        wall->pattern = Pattern::Checker;
        wall->patternColor = kBarrierStripe;
        wall->patternScale = 3;
        wall->castShadow = true;
    }
    // Start line and the finish: a checkered band on the road under a gantry.
    Mesh(nullptr, "StartLine", Shape::Box, kLine, {10.2f, 0.02f, 0.5f}, {0, 0.106f, 2});
    auto* band = Mesh(nullptr, "FinishLine", Shape::Box, kLine, {10.2f, 0.02f, 2.0f}, {0, 0.106f, kFinishZ});
    band->pattern = Pattern::Checker;
    band->patternColor = kCheck;
    band->patternScale = 0.5f;
    for (float x : {-7.3f, 7.3f}) {
        auto* post =
            Mesh(nullptr, "GantryPost", Shape::Box, kGantry, {0.5f, 7.5f, 0.5f}, {x, 3.75f, kFinishZ});
        post->castShadow = true;
    }
    auto* banner = Mesh(nullptr, "Gantry", Shape::Box, kLine, {15, 1.6f, 0.3f}, {0, 7.0f, kFinishZ});
    banner->pattern = Pattern::Checker;
    banner->patternColor = kCheck;
    banner->patternScale = 0.4f;
    banner->castShadow = true;
    auto* sign = Label(nullptr, "Label", "FINISH", 1.2f, kGold, {0, 8.6f, kFinishZ - 0.2f});
    sign->outlineColor = {0.1f, 0.05f, 0, 0.9f};
    // The booster strip after the line, and the reward zones after that.
    auto* boost = Mesh(nullptr, "Boster", Shape::Box, kBoostStrip, {10.2f, 0.03f, 1.2f}, {0, 0.11f, 190});
    boost->emissive = 1;
    auto* boostGlow =
        Mesh(nullptr, "BosterGlow", Shape::Box, kBoostGlow, {10.4f, 1.2f, 1.4f}, {0, 0.6f, 190});
    boostGlow->emissive = 1;
    for (int i = 0; i < 6; ++i) {
        // Zones 26 long at a spacing of 30 leave 4 of bare road between them: the first covers z
        // 202 to 228, the last 352 to 378. kZones needs an entry for each pass of the loop.
        const float z = 215 + 30.0f * i;
        Mesh(nullptr, "Reward", Shape::Box, kZones[i], {10.2f, 0.02f, 26}, {0, 0.108f, z});
        // The zone's value stands at its start, big enough to read from the car.
        GameObject* num = GameObject::Create(std::to_string(5 * (i + 1) * (i + 1)));
        num->transform().localPosition = {0, 2.2f, z - 12};
        auto* t = num->AddComponent<rl::TextMesh>();
        t->text = std::to_string(5 * (i + 1) * (i + 1));
        t->size = 3.2f;
        t->color = {1, 1, 1, 0.92f};
        t->outlineColor = kZones[i] * Color{0.45f, 0.45f, 0.45f, 1};
    }
    // The roadside that shows speed: lamps, trees and the stands.
    for (float z = -40; z < 1200; z += 28) {
        // The right row is shifted by half the spacing of 28, so a lamp goes by every 14, on
        // alternating sides.
        Lamp({-8.4f, 0, z}, -1);
        Lamp({8.4f, 0, z + 14}, 1);
    }
    for (int i = 0; i < 80; ++i) {
        // Sines of the index make the rows look irregular yet identical on each run, which a
        // screenshot comparison needs. Tree 0 on the left stands at x -14, z -60 with scale 1.25.
        const float z = -60 + 16.0f * i + 5 * std::sin(i * 1.7f);
        const float off = 14 + 6 * std::fabs(std::sin(i * 2.3f));
        Tree({-off - 8 * (i % 2), 0, z}, 0.9f + 0.35f * std::fabs(std::cos(i * 1.1f)));
        // The extra 3 keeps the right-hand trunks beyond the stands, whose roofs end at 10.5 + 2.6
        // + 3.5 = 16.6.
        Tree({off + 3 + 8 * ((i + 1) % 2), 0, z + 7}, 0.9f + 0.35f * std::fabs(std::sin(i * 0.9f)));
    }
    Stand({10.5f, 0, 60}, 36);
    Stand({10.5f, 0, 130}, 36);
}

// Drives both cars down the strip, turns their wheels and keeps the camera and the HUD
// up to date.
class DemoDrive : public rl::Component {
public:
    // Entry i here and entry i of `wheels` belong to the same car, so add to both together. spin_
    // limits the number of cars to four.
    std::vector<GameObject*> cars;
    std::vector<std::vector<GameObject*>> wheels;
    // Update uses this and the three pointers below unchecked as soon as there is a car, so
    // BuildScene and Hud must fill them before the first frame.
    GameObject* camera = nullptr;
    GameObject* needle = nullptr;
    rl::Text* readout = nullptr;
    rl::Image* progress = nullptr;

    void Update() override {
        const float t = static_cast<float>(rl::Time::time());
        for (std::size_t i = 0; i < cars.size(); ++i) {
            // The speed grows with the clock and is not reset when a car wraps: at t = 10 the
            // first car does 40, the second 46.
            const float speed = 20 + 6 * static_cast<float>(i) + 2 * t;  // metres per second
            Vec3 p = cars[i]->transform().localPosition;
            p.z += speed * static_cast<float>(rl::Time::deltaTime());
            if (p.z > 600) p.z = 0;
            cars[i]->transform().localPosition = p;
            // Speed over radius is the rolling rate in radians per second. The angle is summed up
            // because the speed changes, then written as the whole local rotation, which replaces
            // any other turn a wheel object had.
            spin_[i] += speed / kWheelRadius * static_cast<float>(rl::Time::deltaTime()) * rl::kRad2Deg;
            for (GameObject* w : wheels[i]) w->transform().localRotation = rl::Quat::Euler(spin_[i], 0, 0);
        }
        if (cars.empty()) return;
        const Vec3 c = cars[0]->transform().localPosition;
        camera->transform().localPosition = {c.x + 1.4f, c.y + 2.5f, c.z - 7.2f};
        camera->transform().localRotation = rl::Quat::Euler(11, -6, 0);
        // The dial runs a show value of its own, unrelated to the car's speed: it starts at 130,
        // climbs 40 a second and falls back to 0 at 240, first at t = 2.75.
        const float shown = std::fmod(130 + 40 * t, kTopSpeed);
        needle->transform().localRotation = rl::Quat::Euler(0, 0, -180 * shown / kTopSpeed);
        readout->SetText(std::to_string(static_cast<int>(shown)));
        // The bar empties as the car crosses the finish and then fills again every 160; at the
        // starting z of 105 it shows about 0.66.
        progress->SetFillAmount(std::fmod(c.z, kFinishZ) / kFinishZ);
    }

private:
    float spin_[4] = {};
};

// Stores the needle, the readout and the progress fill in `drive`, whose Update moves them; level,
// coins and gear are fixed. Overlapping pieces are created back to front.
void Hud(DemoDrive& drive) {
    namespace pic = rl::ui_pictures;
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<rl::Canvas>()->fitReference = true;
    root->AddComponent<rl::RectTransform>()->Stretch();
    const Vec2 topLeft{0, 1}, top{0.5f, 1}, topRight{1, 1}, bottomLeft{0, 0}, bottomRight{1, 0};

    // Top: level, progress, coins.
    Img(root, "LevelPanel", topLeft, {190, 54}, {120, -44}, kHudPanel, pic::kPill);
    Txt(root, "levelnotext", topLeft, {190, 54}, {120, -44}, 26, "LEVEL 7");
    Img(root, "ProgressBack", top, {420, 18}, {0, -44}, kHudTrack, pic::kPill);
    rl::Image* fill = Img(root, "distancebvar", top, {412, 12}, {0, -44}, kHudFill, pic::kPill);
    fill->type = rl::ImageType::Filled;
    fill->fillMethod = rl::FillMethod::Horizontal;
    drive.progress = fill;
    Img(root, "FinishMark", top, {30, 30}, {226, -44}, {1, 1, 1, 1}, pic::kCircle);
    Img(root, "FinishDot", top, {14, 14}, {226, -44}, {0.05f, 0.07f, 0.12f, 1}, pic::kCircle);
    Img(root, "CoinPanel", topRight, {210, 54}, {-125, -44}, kHudPanel, pic::kPill);
    Img(root, "Coin", topRight, {40, 40}, {-205, -44}, kCoin, pic::kCircle);
    Img(root, "CoinRim", topRight, {40, 40}, {-205, -44}, kCoinRim, pic::kRing);
    Txt(root, "CoinMark", topRight, {40, 40}, {-205, -44}, 22, "$");
    Txt(root, "coinstext", topRight, {140, 54}, {-100, -44}, 26, "12,450", rl::TextAlign::MiddleRight);

    // Bottom left: the speedometer.
    GameObject* dial = Ui(root, "Speedometer", bottomLeft, {300, 300}, {190, 150});
    Img(dial, "DialGlow", {0.5f, 0.5f}, {330, 330}, {}, kDialGlow, pic::kGlow);
    Img(dial, "DialFace", {0.5f, 0.5f}, {280, 280}, {}, kDialFace, pic::kCircle);
    Img(dial, "DialRim", {0.5f, 0.5f}, {280, 280}, {}, kDialRim, pic::kThinRing);
    rl::Image* ticks = Img(dial, "Scale", {0.5f, 0.5f}, {250, 250}, {}, kDialScale, pic::kTicks);
    ticks->type = rl::ImageType::Filled;
    ticks->fillMethod = rl::FillMethod::Radial360;
    ticks->fillOrigin = rl::FillOrigin::RadialLeft;
    // Half a circle from the left, to match the needle's 180 degrees, plus 0.7 of a degree so that
    // the fill ends just past the end of the scale.
    ticks->SetFillAmount(0.502f);
    rl::Image* red = Img(dial, "RedBand", {0.5f, 0.5f}, {258, 258}, {}, kDialRedBand, pic::kRing);
    red->type = rl::ImageType::Filled;
    red->fillMethod = rl::FillMethod::Radial360;
    red->fillOrigin = rl::FillOrigin::RadialRight;
    red->fillClockwise = false;
    // A tenth of the circle, counted back from the right end, is 36 of the scale's 180 degrees, so
    // the red starts at 192 of 240.
    red->SetFillAmount(0.1f);
    GameObject* needle = Ui(dial, "meterneedle", {0.5f, 0.5f}, {118, 16}, {0, 0});
    // With the pivot at its right end, the needle is pinned to the dial's centre and points left
    // at 0.
    needle->GetComponent<rl::RectTransform>()->pivot = {1, 0.5f};
    auto* ni = needle->AddComponent<rl::Image>();
    ni->color = kNeedle;
    ni->picture = rl::Picture::Named(pic::kNeedle);
    drive.needle = needle;
    Img(dial, "Hub", {0.5f, 0.5f}, {34, 34}, {}, kDialHub, pic::kKnob);
    drive.readout = Txt(dial, "carspeedtext", {0.5f, 0.5f}, {200, 60}, {0, -62}, 46, "0");
    drive.readout->color = kReadout;
    Txt(dial, "Unit", {0.5f, 0.5f}, {200, 30}, {0, -100}, 17, "KM/H", rl::TextAlign::MiddleCenter, false)
        ->color = kDialLabel;

    // Bottom right: the gear gate, an H with the neutral channel across its middle.
    GameObject* gate = Ui(root, "GearGate", bottomRight, {300, 250}, {-190, 150});
    Img(gate, "GatePanel", {0.5f, 0.5f}, {300, 250}, {}, kGatePanel, pic::kPanel);
    Img(gate, "Channel", {0.5f, 0.5f}, {210, 22}, {0, 0}, kHudSlot, pic::kPill);
    const char* names[6] = {"1", "2", "3", "4", "5", "N"};
    for (int col = 0; col < 3; ++col) {
        const float x = -80.0f + 80.0f * col;
        Img(gate, "Slot", {0.5f, 0.5f}, {22, 170}, {x, 0}, kHudSlot, pic::kPill);
        for (int row = 0; row < 2; ++row) {
            // Goes column by column, top before bottom: 1 over 2, 3 over 4, 5 over N. Entry 2, the
            // "3", is highlighted because the knob below is placed in that slot.
            const int k = col * 2 + row;
            const float y = row == 0 ? 104.0f : -104.0f;
            Txt(gate, std::string("Label") + names[k], {0.5f, 0.5f}, {40, 30}, {x, y}, 20, names[k])->color =
                k == 2 ? Color{1, 0.8f, 0.2f, 1} : Color{0.8f, 0.85f, 0.95f, 1};
        }
    }
    Img(gate, "KnobShadow", {0.5f, 0.5f}, {64, 64}, {3, 80}, {0, 0, 0, 0.45f}, pic::kGlow);
    Img(gate, "gearPoint", {0.5f, 0.5f}, {50, 50}, {0, 76}, kGearKnob, pic::kKnob);
}

void BuildScene(const RaceContent& content) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* c = cam->AddComponent<rl::Camera>();
    c->fieldOfView = 55;
    GameObject* sun = GameObject::Create("Sun");
    sun->transform().localRotation = rl::Quat::Euler(28, 320, 0);  // low, behind on the right
    sun->AddComponent<rl::Light>();
    Track();
    auto* drive = GameObject::Create("Demo")->AddComponent<DemoDrive>();
    drive->camera = cam;
    // The rival starts 6 ahead and is 6 m/s faster, so it pulls away until it wraps.
    const Vec3 starts[2] = {{-kLaneX, 0, 105}, {kLaneX, 0, 111}};
    const char* names[2] = {"You", "Rival"};
    for (int i = 0; i < 2; ++i) {
        // Cars 1 and 2 of the race's data, in their own colours.
        GameObject* car = BuildShowCar(content.Car(i + 1), names[i]);
        car->transform().localPosition = starts[i];
        std::vector<GameObject*> wheels;
        // Only direct children named exactly "Wheel" are collected; under another name or deeper
        // in the tree they would not turn.
        for (rl::Transform* child : car->transform().children())
            if (child->gameObject().name == "Wheel") wheels.push_back(&child->gameObject());
        drive->cars.push_back(car);
        drive->wheels.push_back(wheels);
    }
    auto* you = Label(drive->cars[0], "Label", "You", 0.42f, {1, 1, 1, 1}, {0, 1.95f, 0});
    you->faceCamera = true;
    auto* rival = Label(drive->cars[1], "Label", "Rival", 0.42f, {1, 1, 1, 1}, {0, 1.95f, 0});
    rival->faceCamera = true;
    Hud(*drive);
}

}  // namespace

// The content is loaded once, here; the scene's lambda shares ownership, so the data outlives this
// call and each build of the scene reuses it.
void RegisterRenderDemo() {
    std::shared_ptr<const RaceContent> content = RaceContent::Load(ContentDir().string());
    rl::Engine::RegisterScene("RenderDemo", [content] { BuildScene(*content); });
}

}  // namespace redline
