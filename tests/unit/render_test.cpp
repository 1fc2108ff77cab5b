/*
 * Checks the mesh, text-size and matrix helpers by calling them directly, and the key, mouse, pad
 * and typing rules through a fixture. The fixture joins an input mapper to a queue and to two
 * callbacks, one that says what the pointer hits and one that runs a command. A test sets the
 * callbacks' answers first, feeds raw input to the mapper, then reads the queue or the recorded
 * command words. Engine frames run only where a test asks for one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/render/camera.h"
#include "platform/render/color_effect.h"
#include "platform/render/input_mapper.h"
#include "platform/render/mat4.h"
#include "platform/render/meshes.h"
#include "platform/render/text_cache.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"

using namespace rl;
using Shape = MeshRenderer::Shape;
using Kind = InputEvent::Kind;

namespace {

// Every triangle of a closed (convex) shape must face away from a point inside it, or
// back-face culling drops the outside of the shape.
void ExpectOutward(Shape shape) {
    // A failed ASSERT leaves only this helper, so the caller's loop still goes on to its next
    // shape.
    auto v = gfx::BuildShape(shape);
    ASSERT_FALSE(v.empty());
    ASSERT_EQ(v.size() % 3, 0u);
    Vec3 inside;
    // A corner shared by several triangles is counted several times, which shifts the mean but
    // keeps it inside, because any weighted mean of a convex shape's corners lies within it.
    for (auto& x : v) inside += x.position / static_cast<float>(v.size());
    for (std::size_t i = 0; i < v.size(); i += 3) {
        Vec3 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        // The cross product is zero for a triangle without area, so a collapsed triangle fails the
        // strict comparison below as well as one wound the wrong way.
        Vec3 n = Cross(b - a, c - a);
        Vec3 out = (a + b + c) / 3 - inside;
        EXPECT_GT(Dot(n, out), 0) << "triangle " << i / 3 << " of shape " << static_cast<int>(shape);
        // Corner normals may differ from the face's own normal, as on a smooth sphere. They must
        // have unit length and point to the outer side.
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(v[i + k].normal.Length(), 1, 1e-4);
            EXPECT_GT(Dot(v[i + k].normal, out), 0) << "normal of triangle " << i / 3;
        }
    }
}

TEST(RenderMeshes, ClosedShapesFaceOutwards) {
    // Plane and Quad are left out because the mean of a flat shape's corners lies in its own
    // plane, so the outward distance would be 0 and the check could not pass.
    for (Shape s : {Shape::Box, Shape::Cylinder, Shape::Sphere, Shape::Cabin, Shape::Wedge}) ExpectOutward(s);
}

TEST(RenderMeshes, FlatShapesFaceTheirDocumentedSide) {
    // With no inside to measure from, a flat shape is held to a fixed direction: up for the plane,
    // and against forward for the quad.
    for (auto& v : gfx::BuildShape(Shape::Plane)) EXPECT_EQ(v.normal, Vec3::up());
    for (auto& v : gfx::BuildShape(Shape::Quad)) EXPECT_EQ(v.normal, -Vec3::forward());
}

TEST(RenderMeshes, CylinderRunsAlongX) {
    for (auto& v : gfx::BuildShape(Shape::Cylinder)) {
        // Length and diameter are both 1, centred on the origin. The radius gets a little more
        // slack than the length for rounding.
        EXPECT_LE(std::abs(v.position.x), 0.5f + 1e-6f);
        EXPECT_LE(std::hypot(v.position.y, v.position.z), 0.5f + 1e-5f);
    }
}

TEST(TextTextures, SidesAreNeverPowersOfTwoAndBarelyLarger) {
    for (int n = 0; n <= 5000; ++n) {
        const int p = gfx::TextCache::PaddedSize(n);
        // A power of two has a single bit set, so p & (p - 1) clears it to 0. For n = 0 the three
        // checks together allow 1 to 3 and rule out 1 and 2, which leaves 3; for n = 4 they leave
        // 5 or 6.
        EXPECT_NE(p & (p - 1), 0) << n;
        EXPECT_GE(p, std::max(n, 1)) << n;
        EXPECT_LE(p, std::max(n, 1) + 2) << n;
    }
}

TEST(RenderMath, ViewLooksAlongTheCamerasForward) {
    // A turn about two axes and an eye away from the origin make a swapped axis or a forgotten
    // translation show up.
    Quat rot = Quat::Euler(10, 30, 0);
    Vec3 eye{1, 2, 3};
    gfx::Mat4 view = gfx::Mat4::View(eye, rot * Vec3::right(), rot * Vec3::up(), rot * Vec3::forward());
    Vec3 ahead = view.TransformPoint(eye + rot * Vec3::forward() * 5);
    // View space looks down negative z, so a point 5 units ahead lands at z = -5, while 2 units to
    // the right stays x = 2.
    EXPECT_TRUE(Near(ahead, {0, 0, -5}));
    Vec3 right = view.TransformPoint(eye + rot * Vec3::right() * 2);
    EXPECT_TRUE(Near(right, {2, 0, 0}));
    // In front of a perspective camera a point lands inside clip space, the near one in front.
    gfx::Mat4 vp = gfx::Mat4::Perspective(60, 16.0f / 9, 0.3f, 1000) * view;
    // Distances 1 and 500 both lie between the near plane at 0.3 and the far plane at 1000, so
    // their depths must fall strictly between -1 and 1.
    Vec3 nearP = vp.TransformPoint(eye + rot * Vec3::forward() * 1);
    Vec3 farP = vp.TransformPoint(eye + rot * Vec3::forward() * 500);
    EXPECT_LT(nearP.z, farP.z);
    EXPECT_GT(nearP.z, -1);
    EXPECT_LT(farP.z, 1);
}

TEST(RenderMath, InverseUndoesAPose) {
    // Move, turn and uneven scale are combined, so an inverse that handles only some of them does
    // not give the identity.
    gfx::Mat4 m = gfx::Mat4::Pose({3, -2, 7}, Quat::Euler(20, 40, 60), {2, 0.5f, 3});
    gfx::Mat4 id = m * m.Inverse();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(id(r, c), r == c ? 1 : 0, 1e-4) << r << "," << c;
}

TEST(RenderMath, NormalMatrixKeepsNormalsUprightUnderStretch) {
    // A plane tilted in a stretched frame: the normal is the inverse transpose, not the model matrix.
    gfx::Mat4 m = gfx::Mat4::Scale({4, 1, 1}) * gfx::Mat4::Rotate(Quat::Euler(0, 0, 45));
    auto n = gfx::NormalMatrix(m);
    Vec3 normal{-0.70710678f, 0.70710678f, 0};  // of the surface x = y before the stretch
    Vec3 tangent{0.70710678f, 0.70710678f, 0};
    // The nine numbers are stored column by column, so n[0] and n[3] are the start of the first
    // row. The third column is skipped because the normal's z is 0.
    Vec3 mn{n[0] * normal.x + n[3] * normal.y, n[1] * normal.x + n[4] * normal.y, 0};
    // The matrix has no translation, so transforming the tangent as a point gives the same result
    // as transforming it as a direction.
    Vec3 mt = m.TransformPoint(tangent);
    EXPECT_NEAR(Dot(mn, mt), 0, 1e-4);
}

// Members are built in the order written, so the queue has to stand before the mapper that writes
// to it.
class RenderScene : public ::testing::Test {
protected:
    Engine engine;
    InputQueue queue;
    // The pick callback returns this for every point, and null means that the press hits nothing.
    GameObject* picked = nullptr;
    std::vector<std::vector<std::string>> commands;
    // When false, the command callback refuses the words and records nothing, as if the command
    // did not exist.
    bool autoshiftRegistered = true;
    InputMapper mapper{queue, [this](Vec2, Vec2) { return picked; },
                       [this](const std::vector<std::string>& w) {
                           if (!autoshiftRegistered) return false;
                           commands.push_back(w);
                           return true;
                       }};

    GameObject* Control(const std::string& name) {
        GameObject* g = engine.CreateObject(name);
        g->AddComponent<Button>();
        return g;
    }
    std::vector<Kind> Kinds() const {
        std::vector<Kind> k;
        for (auto& e : queue) k.push_back(e.kind);
        return k;
    }
    // Keeps only the clicks, in queue order. A click whose target is null shows as "?", so it
    // still counts in a comparison.
    std::vector<std::string> ClickedNames() const {
        std::vector<std::string> n;
        for (auto& e : queue)
            if (e.kind == Kind::Click) n.push_back(e.target.get() ? e.target->name : "?");
        return n;
    }
};

TEST_F(RenderScene, GearKeysClickTheirGearControls) {
    for (int g = 0; g <= 5; ++g) Control("ChangeGearTo" + std::to_string(g));
    mapper.KeyDown(Key::Num3);
    // N and 0 both ask for neutral, hence ChangeGearTo0 twice in the expected list.
    mapper.KeyDown(Key::N);
    mapper.KeyDown(Key::Num0);
    mapper.KeyDown(Key::Num5);
    EXPECT_EQ(ClickedNames(),
              (std::vector<std::string>{"ChangeGearTo3", "ChangeGearTo0", "ChangeGearTo0", "ChangeGearTo5"}));
    // Every key is also a key event, so components that poll keys see it.
    EXPECT_EQ(queue.front().kind, Kind::KeyDown);
    EXPECT_EQ(queue.front().key, Key::Num3);
}

TEST_F(RenderScene, GearKeysSkipHiddenAndLockedControls) {
    Control("ChangeGearTo1")->SetActive(false);
    Control("ChangeGearTo2")->GetComponent<Button>()->interactable = false;
    mapper.KeyDown(Key::Num1);
    mapper.KeyDown(Key::Num2);
    mapper.KeyDown(Key::Num4);  // no such control
    EXPECT_TRUE(ClickedNames().empty());
}

TEST_F(RenderScene, SpaceAndEnterTapNothingWhereNoControlIsInTheMiddle) {
    mapper.SetScreenSize({1280, 720});
    mapper.KeyDown(Key::Space);
    mapper.KeyUp(Key::Space);
    mapper.KeyDown(Key::Enter);
    // A tap puts its press and release into the queue at key down, so the later key up adds only
    // its own event. The pick callback returns null here, which is why a Press appears and not a
    // Click.
    EXPECT_EQ(Kinds(), (std::vector<Kind>{Kind::KeyDown, Kind::Press, Kind::Release, Kind::KeyUp,
                                          Kind::KeyDown, Kind::Press, Kind::Release}));
    for (auto& e : queue) EXPECT_FALSE(e.target.get());
}

TEST_F(RenderScene, SpaceEnterAndPadATapTheControlInTheMiddleOfTheScreen) {
    GameObject* page = Control("TapToPlay");
    std::vector<Vec2> asked;
    // This mapper has its own pick callback that notes each point asked for. The command callback
    // can be null because no key pressed here runs a command.
    InputMapper tapper{queue,
                       [&](Vec2 p, Vec2) {
                           asked.push_back(p);
                           return page;
                       },
                       nullptr};
    tapper.KeyDown(Key::Space);  // no screen yet: on nothing
    tapper.SetScreenSize({1280, 720});
    tapper.KeyDown(Key::Enter);
    tapper.Pad(InputMapper::PadButton::A);
    EXPECT_EQ(ClickedNames(), (std::vector<std::string>{"TapToPlay", "TapToPlay"}));
    // Two points for three taps show that the first one never asked. The middle of 1280 x 720 is
    // (640, 360).
    EXPECT_EQ(asked, (std::vector<Vec2>{{640, 360}, {640, 360}}));
}

TEST_F(RenderScene, APressOnAControlClicksItAndItsReleaseIsNotAnotherPress) {
    picked = Control("TapToPlay");
    mapper.MouseDown({10, 10}, {1280, 720});
    mapper.MouseMove({40, 0});
    mapper.MouseUp();
    // The click is sent at mouse down, and the move and the release that follow add nothing.
    ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::Click}));
    EXPECT_EQ(queue.front().target.get(), picked);
}

TEST_F(RenderScene, APressOnNothingHoldsMovesAndReleases) {
    mapper.MouseDown({10, 10}, {1280, 720});
    mapper.MouseMove({40, -20});
    mapper.MouseUp();
    mapper.MouseMove({40, 0});  // not held: no movement reaches the game
    ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::Press, Kind::Move, Kind::Release}));
    // Movement reaches the queue in axis units, pixels divided by the constant, with the sign of y
    // kept.
    EXPECT_EQ(queue[1].delta,
              (Vec2{40 / InputMapper::kPixelsPerAxisUnit, -20 / InputMapper::kPixelsPerAxisUnit}));
}

// Typed text goes to the field pressed last: the pieces of one poll add up, Backspace takes a whole
// character, a press elsewhere ends the typing.
TEST_F(RenderScene, TypedTextGoesToTheFocusedFieldUntilAPressElsewhere) {
    EXPECT_FALSE(mapper.TextInput("x")) << "no field has the focus";
    GameObject* g = engine.CreateObject("profilename");
    auto* field = g->AddComponent<InputField>();
    engine.Frame(1.0 / 60);
    field->OnPointerClick();
    // The focus is not held by one mapper: the field was clicked directly, and the static query
    // already sees it.
    ASSERT_TRUE(InputMapper::Typing());
    mapper.TextInput("Jo");
    // The two bytes are one accented letter in UTF-8, so Backspace has to remove both to leave
    // "Jos".
    mapper.TextInput("s\xC3\xA9");
    mapper.Backspace();
    mapper.EndPoll();
    std::vector<std::string> typed;
    for (auto& e : queue) typed.push_back(e.text);
    // Each event carries the whole text so far rather than the new piece, so the last event of a
    // poll is enough to set the field.
    EXPECT_EQ(typed, (std::vector<std::string>{"Jo", "Jos\xC3\xA9", "Jos"}));
    field->SetTypedText(queue.back().text);  // as the engine applies the poll's last type event
    queue.clear();
    mapper.TextInput("e");
    EXPECT_EQ(queue.back().text, "Jose") << "the next poll starts from the field's text";
    mapper.MouseDown({10, 10}, {1280, 720});
    EXPECT_FALSE(InputMapper::Typing());
}

TEST_F(RenderScene, LosingFocusWhileHeldReleasesFirst) {
    mapper.MouseDown({10, 10}, {1280, 720});
    mapper.Focus(false);
    mapper.Focus(true);
    // The release comes before the focus event, and regaining the focus does not bring the press
    // back.
    ASSERT_EQ(Kinds(), (std::vector<Kind>{Kind::Press, Kind::Release, Kind::Focus, Kind::Focus}));
    EXPECT_FALSE(queue[2].on);
    EXPECT_TRUE(queue[3].on);
}

TEST_F(RenderScene, TheAKeyTogglesAutoshift) {
    // Autoshift is taken to be off at first, so the first press asks for "on" and the later ones
    // alternate.
    mapper.KeyDown(Key::A);
    mapper.KeyDown(Key::A);
    mapper.KeyDown(Key::A);
    EXPECT_EQ(commands, (std::vector<std::vector<std::string>>{
                            {"autoshift", "on"}, {"autoshift", "off"}, {"autoshift", "on"}}));
}

TEST_F(RenderScene, TheAKeyDoesNothingWithoutTheCommand) {
    autoshiftRegistered = false;
    mapper.KeyDown(Key::A);
    autoshiftRegistered = true;
    mapper.KeyDown(Key::A);
    // A refused command does not flip the remembered state, so the next press asks for "on" again
    // instead of "off".
    EXPECT_EQ(commands, (std::vector<std::vector<std::string>>{{"autoshift", "on"}}));
}

TEST_F(RenderScene, ShouldersStepFromTheLastGearAskedFor) {
    for (int g = 0; g <= 5; ++g) Control("ChangeGearTo" + std::to_string(g));
    mapper.Pad(InputMapper::PadButton::RightShoulder);  // 0 -> 1
    mapper.KeyDown(Key::Num3);
    mapper.Pad(InputMapper::PadButton::RightShoulder);  // 3 -> 4
    mapper.Pad(InputMapper::PadButton::LeftShoulder);   // 4 -> 3
    mapper.KeyDown(Key::Num5);
    // At gear 5 the step is clamped, not dropped, so the control for gear 5 is clicked a second
    // time.
    mapper.Pad(InputMapper::PadButton::RightShoulder);  // stays in top gear
    EXPECT_EQ(ClickedNames(), (std::vector<std::string>{"ChangeGearTo1", "ChangeGearTo3", "ChangeGearTo4",
                                                        "ChangeGearTo3", "ChangeGearTo5", "ChangeGearTo5"}));
}

TEST_F(RenderScene, ShouldersStartFromNeutralOnceTheGearControlsAreGone) {
    std::vector<GameObject*> gears;
    for (int g = 0; g <= 5; ++g) gears.push_back(Control("ChangeGearTo" + std::to_string(g)));
    mapper.KeyDown(Key::Num4);
    for (GameObject* g : gears) engine.Destroy(g);
    engine.Frame(0.02);  // a new scene: the old controls are freed
    // Drops the key's own events and its click, so only the shoulder's click is compared below. A
    // gear remembered from the old controls would give ChangeGearTo5 there.
    queue.clear();
    for (int g = 0; g <= 5; ++g) Control("ChangeGearTo" + std::to_string(g));
    mapper.Pad(InputMapper::PadButton::RightShoulder);
    EXPECT_EQ(ClickedNames(), (std::vector<std::string>{"ChangeGearTo1"}));
}

TEST_F(RenderScene, TheMainCameraIsTheTaggedOneElseTheFirst) {
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* a = engine.CreateObject("A");
    auto* first = a->AddComponent<Camera>();
    GameObject* b = engine.CreateObject("B");
    auto* tagged = b->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), first);
    // The camera is looked up at each call, so a new tag or a hidden object counts at once,
    // without a frame in between.
    b->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), tagged);
    b->SetActive(false);
    EXPECT_EQ(Camera::main(), first);
}

TEST_F(RenderScene, TheColorEffectIsTheFirstActiveOne) {
    EXPECT_EQ(ColorEffect::Active(), nullptr);
    GameObject* g = engine.CreateObject("Grade");
    auto* fx = g->AddComponent<ColorEffect>();
    fx->saturation = -1;
    EXPECT_EQ(ColorEffect::Active(), fx);
    // Disabling the component is enough to take it out, even though its object stays active.
    fx->SetEnabled(false);
    EXPECT_EQ(ColorEffect::Active(), nullptr);
}

}  // namespace
