/*
 * Checks the UI layer from rectangles up to clicks: layout on screens of several sizes, fills and
 * sliders, picking the control under a point, the order and tint of what is drawn, and the events
 * of texts and buttons. Helpers build small trees of canvases, rectangles and buttons in an engine
 * that belongs to the test. Layout, picking and drawing take the screen size as an argument and
 * read the tree as it stands, while presses, releases and queued clicks wait for an engine frame.
 * Many tests walk a table whose rows pair a setting or change with the result it must give.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/draw_list.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_hit.h"
#include "tests/support/trace_recorder.h"

namespace rl {
// googletest finds PrintTo through the namespace of its argument, so both overloads have to live
// in rl. Without them a failed EXPECT_PRED2 could show little more than the raw bytes of a
// rectangle or colour.
void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}
void PrintTo(const Color& c, std::ostream* os) {
    *os << "{" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << "}";
}
}  // namespace rl

using namespace rl;

namespace {

constexpr double kDt = 1.0 / 60.0;
constexpr Vec2 kScreen{1280, 720};
// Ordered comparisons with NaN are false, so a clamp built from plain less-than and greater-than
// tests would let it through. The fill and slider tables use it for that case.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The bound is absolute: a thousandth of a pixel for rectangles, a thousandth of the full range
// for texture and colour parts. A NaN on either side makes the result false.
bool Close(float x, float y) {
    return std::fabs(x - y) < 1e-3f;
}
bool Near(Rect a, Rect b) {
    return Close(a.x, b.x) && Close(a.y, b.y) && Close(a.w, b.w) && Close(a.h, b.h);
}
bool NearColor(Color a, Color b) {
    return Close(a.r, b.r) && Close(a.g, b.g) && Close(a.b, b.b) && Close(a.a, b.a);
}

struct UiTest : ::testing::Test {
    void SetUp() override { Debug::SetEcho(false); }

    // Makes a root object. A higher order puts the canvas in front, whichever canvas was created
    // first.
    static GameObject* MakeCanvas(const std::string& name, int order = 0) {
        GameObject* g = GameObject::Create(name);
        g->AddComponent<Canvas>()->sortingOrder = order;
        g->AddComponent<RectTransform>();
        return g;
    }
    // A fixed-size rectangle at an anchor point of its parent.
    static GameObject* MakeRect(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 size,
                                Vec2 pos = {}) {
        // The rectangle is centred on its anchor until a test moves the pivot: 200x100 at {0.5,
        // 0.5} covers 540..740 by 310..410 on kScreen.
        GameObject* g = GameObject::Create(name, &parent->transform());
        g->AddComponent<RectTransform>()->Place(anchor, size, pos);
        return g;
    }
    static GameObject* MakeButton(const std::string& name, GameObject* parent, Vec2 size) {
        GameObject* g = MakeRect(name, parent, {0.5f, 0.5f}, size);
        // The image gives a press something to hit and the draw list something to show; the button
        // is the control that the press is then passed to.
        g->AddComponent<Image>();
        g->AddComponent<Button>();
        return g;
    }

    // Built before SetUp runs and destroyed with the fixture, so each test starts with an engine
    // of its own. GameObject::Create takes no engine argument, so one has to exist before anything
    // is made.
    Engine engine;
};

// ---- layout

TEST_F(UiTest, CanvasScaleFollowsWidthHeightOrTheirBlend) {
    // 2560x720 is 2 times the reference width and 1 times its height. Match 0 takes the first, 1
    // the second, and 0.5 their geometric mean, sqrt(2 * 1) = 1.414, not the average 1.5. For
    // 640x1440 the ratios 0.5 and 2 cancel out to 1.
    struct Row {
        Canvas::ScaleMode mode;
        Vec2 screen;
        float match;
        float want;
    } rows[] = {
        {Canvas::ScaleMode::ScaleWithScreenSize, {2560, 720}, 0.0f, 2.0f},
        {Canvas::ScaleMode::ScaleWithScreenSize, {2560, 720}, 1.0f, 1.0f},
        {Canvas::ScaleMode::ScaleWithScreenSize, {2560, 720}, 0.5f, std::sqrt(2.0f)},
        {Canvas::ScaleMode::ScaleWithScreenSize, {640, 1440}, 0.5f, 1.0f},
        {Canvas::ScaleMode::ScaleWithScreenSize, {0, 720}, 0.5f, 1.0f},  // a minimised window
        {Canvas::ScaleMode::ConstantPixelSize, {2560, 1440}, 0.5f, 1.5f},
    };
    Canvas* c = MakeCanvas("hud")->GetComponent<Canvas>();
    // Counts in the constant mode alone. It stays set for the other rows, which must not be
    // multiplied by it.
    c->scaleFactor = 1.5f;
    for (const Row& r : rows) {
        c->scaleMode = r.mode;
        c->matchWidthOrHeight = r.match;
        EXPECT_NEAR(c->ScaleFactor(r.screen), r.want, 1e-4f)
            << r.screen.x << "x" << r.screen.y << " m" << r.match;
    }
}

TEST_F(UiTest, AnchoredLayoutKeepsItsPlaceWhenTheScreenIsResized) {
    GameObject* canvas = MakeCanvas("hud");
    canvas->GetComponent<Canvas>()->matchWidthOrHeight = 1;  // follow the height
    canvas->GetComponent<RectTransform>()->Place({0, 0}, {10, 10},
                                                 {300, 300});  // ignored: a root covers the screen
    GameObject* center = MakeRect("center", canvas, {0.5f, 0.5f}, {200, 100});
    GameObject* corner = MakeRect("corner", canvas, {1, 1}, {100, 50}, {-10, -20});
    // With the pivot at the top right, the offset places that corner: on kScreen it is at 1280 -
    // 10 and 720 - 20, so the rectangle starts at 1170, 650. y grows upwards.
    corner->GetComponent<RectTransform>()->pivot = {1, 1};
    GameObject* stretch = GameObject::Create("stretch", &canvas->transform());
    // The margin is in canvas units, so it is 20 pixels at scale 1 and 40 at scale 2.
    stretch->AddComponent<RectTransform>()->Stretch(20);
    // A half-size panel at the bottom-left; its child fills the panel's right half.
    GameObject* panel = MakeRect("panel", canvas, {0, 0}, {400, 200}, {100, 100});
    panel->GetComponent<RectTransform>()->pivot = {0, 0};
    // Scaling works about the pivot, here the bottom-left corner, so that corner stays at 100, 100
    // while 400x200 shrinks to 200x100. The children shrink with it.
    panel->transform().localScale = {0.5f, 0.5f, 1};
    GameObject* half = GameObject::Create("half", &panel->transform());
    auto* halfRt = half->AddComponent<RectTransform>();
    halfRt->anchorMin = {0.5f, 0};
    halfRt->anchorMax = {1, 1};
    // Where the anchors lie apart, the size is added to the span between them. Zero leaves the
    // bare span, x 200..300 on kScreen.
    halfRt->sizeDelta = {};
    // Between two UI objects, one without a rectangle passes its parent's through.
    GameObject* plain = GameObject::Create("plain", &panel->transform());
    GameObject* inPlain = GameObject::Create("inPlain", &plain->transform());
    inPlain->AddComponent<RectTransform>()->Stretch();

    struct Row {
        Vec2 screen;
        Rect canvas, center, corner, stretch, half, inPlain;
    } rows[] = {
        {{1280, 720},
         {0, 0, 1280, 720},
         {540, 310, 200, 100},
         {1170, 650, 100, 50},
         {20, 20, 1240, 680},
         {200, 100, 100, 100},
         {100, 100, 200, 100}},
        // Twice the size: everything doubles.
        {{2560, 1440},
         {0, 0, 2560, 1440},
         {1080, 620, 400, 200},
         {2340, 1300, 200, 100},
         {40, 40, 2480, 1360},
         {400, 200, 200, 200},
         {200, 200, 400, 200}},
        // Wider at the same height: edges stay on their edges, sizes stay.
        {{1920, 720},
         {0, 0, 1920, 720},
         {860, 310, 200, 100},
         {1810, 650, 100, 50},
         {20, 20, 1880, 680},
         {200, 100, 100, 100},
         {100, 100, 200, 100}},
        // Narrow and tall: scaled by the height, the width follows the anchors.
        {{1280, 1440},
         {0, 0, 1280, 1440},
         {440, 620, 400, 200},
         {1060, 1300, 200, 100},
         {40, 40, 1200, 1360},
         {400, 200, 200, 200},
         {200, 200, 400, 200}},
    };
    // No frame runs between rows; the new size reaches the layout as an argument. In the last row
    // the scale is 1440 / 720 = 2, so the canvas is 640 units wide and the centre box starts at
    // (320 - 100) * 2 = 440.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.screen.x) + "x" + std::to_string(r.screen.y));
        auto world = [&](GameObject* g) { return g->GetComponent<RectTransform>()->WorldRect(r.screen); };
        EXPECT_PRED2(Near, world(canvas), r.canvas);
        EXPECT_PRED2(Near, world(center), r.center);
        EXPECT_PRED2(Near, world(corner), r.corner);
        EXPECT_PRED2(Near, world(stretch), r.stretch);
        EXPECT_PRED2(Near, world(half), r.half);
        EXPECT_PRED2(Near, world(inPlain), r.inPlain);
    }
}

// ---- fill, slider, toggle

TEST_F(UiTest, FillAmountIsClampedAndCutsTheDrawnRectangle) {
    // rect and uv lose the same share at the same end, so the picture is cropped and not squeezed.
    // For 0.25 from the right, x is 540 + 150 = 690 and u starts at 0.75. A radial fill leaves
    // both whole and sets a flag, so the wedge is still to be cut by whoever draws the item.
    struct Row {
        float set;
        FillMethod method;
        int origin;
        float amount;
        std::optional<Rect> rect, uv;  // none: nothing is drawn
        bool radial = false;
    } rows[] = {
        {-0.5f, FillMethod::Horizontal, FillOrigin::Left, 0, std::nullopt, std::nullopt},
        {kNaN, FillMethod::Horizontal, FillOrigin::Left, 0, std::nullopt, std::nullopt},
        {0.25f, FillMethod::Horizontal, FillOrigin::Left, 0.25f, Rect{540, 310, 50, 100},
         Rect{0, 0, 0.25f, 1}},
        {0.25f, FillMethod::Horizontal, FillOrigin::Right, 0.25f, Rect{690, 310, 50, 100},
         Rect{0.75f, 0, 0.25f, 1}},
        {0.5f, FillMethod::Vertical, FillOrigin::Top, 0.5f, Rect{540, 360, 200, 50}, Rect{0, 0.5f, 1, 0.5f}},
        {7.0f, FillMethod::Vertical, FillOrigin::Bottom, 1, Rect{540, 310, 200, 100}, Rect{0, 0, 1, 1}},
        {0.3f, FillMethod::Radial360, FillOrigin::RadialTop, 0.3f, Rect{540, 310, 200, 100}, Rect{0, 0, 1, 1},
         true},
    };
    GameObject* bar = MakeRect("bar", MakeCanvas("hud"), {0.5f, 0.5f}, {200, 100});
    auto* img = bar->AddComponent<Image>();
    img->type = ImageType::Filled;
    // With a picture the item is of Kind::Image; the buttons of the scene tests have none and come
    // out as Kind::Rect.
    img->picture = Picture::Named("bar.png");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set);
        img->fillMethod = r.method;
        img->fillOrigin = r.origin;
        img->SetFillAmount(r.set);
        EXPECT_EQ(img->fillAmount(), r.amount);
        UiDrawList list = UiDrawList::Collect(kScreen);
        ASSERT_EQ(list.items.size(), r.rect ? 1u : 0u);
        // An amount of 0 leaves no item at all, not an empty one, so items[0] must not be read.
        if (!r.rect) continue;
        const UiDrawItem& item = list.items[0];
        EXPECT_EQ(item.kind, UiDrawItem::Kind::Image);
        EXPECT_PRED2(Near, item.rect, *r.rect);
        EXPECT_PRED2(Near, item.uv, *r.uv);
        EXPECT_EQ(item.radial, r.radial);
        // The origin is passed on for radial items alone. The others report 0, since their cut is
        // already in rect and uv.
        EXPECT_EQ(item.fillOrigin, r.radial ? FillOrigin::RadialTop : 0);
    }
}

TEST_F(UiTest, SliderKeepsItsValueInRangeAndNotifiesOnlyRealChanges) {
    // notified holds the values the listener must get, in order. What counts is the value after
    // clamping: -1 becomes 0, which the slider already holds, so nothing is sent.
    struct Row {
        const char* name;
        float min, max;
        bool whole;
        std::function<void(Slider&)> act;
        float value;
        std::vector<float> notified;
    } rows[] = {
        {"inside", 0, 1, false, [](Slider& s) { s.SetValue(0.5f); }, 0.5f, {0.5f}},
        {"above", 0, 1, false, [](Slider& s) { s.SetValue(2); }, 1, {1}},
        {"below, already at min", 0, 1, false, [](Slider& s) { s.SetValue(-1); }, 0, {}},
        {"not a number", 10, 20, false, [](Slider& s) { s.SetValue(kNaN); }, 10, {}},
        {"whole numbers round", 10, 20, true, [](Slider& s) { s.SetValue(14.6f); }, 15, {15}},
        {"rounding switched on",
         0,
         10,
         false,
         [](Slider& s) {
             // 2.4 is stored and reported first. Switching rounding on then brings it to 2, which
             // is a change of its own and is reported too.
             s.SetValue(2.4f);
             s.SetWholeNumbers(true);
         },
         2,
         {2.4f, 2}},
        {"range shrinks under it",
         0,
         1,
         false,
         [](Slider& s) {
             s.SetValue(0.8f);
             // The new maximum pulls the value from 0.8 down to 0.5, and this is reported just
             // like a change made through SetValue.
             s.SetMaxValue(0.5f);
         },
         0.5f,
         {0.8f, 0.5f}},
        {"without notify", 0, 1, false, [](Slider& s) { s.SetValueWithoutNotify(0.7f); }, 0.7f, {}},
        {"normalized", 10, 20, false, [](Slider& s) { s.SetNormalizedValue(1.5f); }, 20, {20}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto* s = GameObject::Create(r.name)->AddComponent<Slider>();
        // The range is set before the listener is added, so a value moved by the limits, such as
        // up to 10 for 10..20, is not recorded.
        s->SetMinValue(r.min);
        s->SetMaxValue(r.max);
        s->SetWholeNumbers(r.whole);
        std::vector<float> seen;
        // The listener refers to a local of this turn of the loop, while the slider is not
        // destroyed here. Nothing may change the slider once the turn is over.
        s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
        r.act(*s);
        EXPECT_FLOAT_EQ(s->value(), r.value);
        EXPECT_EQ(seen, r.notified);
    }
}

TEST_F(UiTest, SliderFollowsThePointerAndMovesItsFill) {
    struct Row {
        Slider::Direction dir;
        Vec2 point;
        float value;
        Rect fill;
    } rows[] = {
        {Slider::Direction::LeftToRight, {690, 360}, 0.75f, {540, 350, 150, 20}},
        {Slider::Direction::RightToLeft, {690, 360}, 0.25f, {690, 350, 50, 20}},
        {Slider::Direction::LeftToRight, {900, 360}, 1.0f, {540, 350, 200, 20}},  // past the end
    };
    // The track spans x 540..740, so a point at 690 is 150 / 200 = 0.75 along it. From right to
    // left that is 0.25, and the fill then keeps to the right end, 690..740.
    GameObject* g = MakeRect("volume", MakeCanvas("hud"), {0.5f, 0.5f}, {200, 20});
    auto* slider = g->AddComponent<Slider>();
    GameObject* fill = GameObject::Create("fill", &g->transform());
    fill->AddComponent<RectTransform>()->Stretch();
    // The second visual may be null; the fill is moved without it.
    slider->SetVisuals(fill->GetComponent<RectTransform>(), nullptr);
    for (const Row& r : rows) {
        slider->direction = r.dir;
        // Each row starts from 0.5, which none of them expects, so a call that did nothing would
        // show.
        slider->SetValueWithoutNotify(0.5f);
        slider->SetValueFromScreenPoint(r.point, kScreen);
        EXPECT_FLOAT_EQ(slider->value(), r.value);
        EXPECT_PRED2(Near, fill->GetComponent<RectTransform>()->WorldRect(kScreen), r.fill);
    }
    slider->interactable = false;
    // This point is the left end of the track and would give 0. The 1.0 left by the last row has
    // to stay.
    slider->SetValueFromScreenPoint({540, 360}, kScreen);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f) << "a locked slider ignores the pointer";
}

TEST_F(UiTest, ToggleFlipsOnClickAndShowsItsMarkWhileOn) {
    GameObject* g = GameObject::Create("SoundOn");
    auto* toggle = g->AddComponent<Toggle>();
    auto* mark = GameObject::Create("mark", &g->transform())->AddComponent<Image>();
    // Handing over the mark brings it in line with the toggle at once: the toggle is off, so the
    // mark is hidden before the first click.
    toggle->SetGraphic(mark);
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    EXPECT_FALSE(mark->enabled());
    toggle->OnPointerClick();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(mark->enabled());
    // The silent call already switches the toggle off and hides the mark. SetIsOn(false) then
    // finds nothing to change, so the list keeps the single true from the click.
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetIsOn(false);
    EXPECT_FALSE(mark->enabled());
    EXPECT_EQ(seen, (std::vector<bool>{true}));
}

// ---- hit testing and drawing

// Two canvases: "High" (in front, made first) holds a group panel with the button Front
// and its wide label; "Low" behind holds Behind and, on top of it, the smaller Later.
struct UiSceneTest : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        Build();
    }
    // A frame is run after Destroy so that the old scene is gone before the new one is built;
    // leftovers could be picked or drawn beside it.
    void Rebuild() {
        Component::Destroy(high);
        Component::Destroy(low);
        engine.Frame(kDt);
        Build();
    }
    void Build() {
        high = MakeCanvas("High", 1);
        panel = GameObject::Create("Panel", &high->transform());
        panel->AddComponent<RectTransform>()->Stretch();
        group = panel->AddComponent<CanvasGroup>();
        front = MakeButton("Front", panel, {200, 100});             // 540..740 x 310..410
        label = MakeRect("Label", front, {0.5f, 0.5f}, {300, 40});  // 490..790 x 340..380
        label->AddComponent<Text>()->SetText("GO");
        low = MakeCanvas("Low", 0);
        behind = MakeButton("Behind", low, {200, 100});
        later = MakeButton("Later", low, {100, 50});  // 590..690 x 335..385
    }
    // Unset until Build has run. Rebuild leaves the old objects behind and points all of these at
    // new ones, so a copy taken before it must not be used afterwards.
    GameObject *high, *panel, *front, *label, *low, *behind, *later;
    CanvasGroup* group;
};

TEST_F(UiSceneTest, PressesReachTheFrontMostInteractableControl) {
    // center lies in Front, its label, Behind and Later at once. onLabelOnly is left of Front,
    // which starts at 540, but inside the label. behindOnly is inside Behind, yet left of and
    // below Later, which starts at 590, 335.
    const Vec2 center{640, 360}, onLabelOnly{500, 360}, behindOnly{560, 320};
    struct Row {
        const char* name;
        std::function<void(UiSceneTest&)> change;
        Vec2 point;
        // A null stands for two cases: nothing lies under the point, or something there stops the
        // press without being able to act on it. A locked Front is of the second kind, so Later
        // beneath it must not get the press.
        const char* want;  // nullptr: no control
    } rows[] = {
        {"front canvas wins", [](UiSceneTest&) {}, center, "Front"},
        {"label goes to its button", [](UiSceneTest&) {}, onLabelOnly, "Front"},
        {"nothing there", [](UiSceneTest&) {}, {10, 10}, nullptr},
        {"label not a target", [](UiSceneTest& t) { t.label->GetComponent<Text>()->raycastTarget = false; },
         onLabelOnly, nullptr},
        {"through the group, later sibling on top", [](UiSceneTest& t) { t.group->blocksRaycasts = false; },
         center, "Later"},
        {"beside the later sibling", [](UiSceneTest& t) { t.group->blocksRaycasts = false; }, behindOnly,
         "Behind"},
        {"inactive parent", [](UiSceneTest& t) { t.panel->SetActive(false); }, center, "Later"},
        {"disabled canvas", [](UiSceneTest& t) { t.high->GetComponent<Canvas>()->SetEnabled(false); }, center,
         "Later"},
        {"disabled nested canvas", [](UiSceneTest& t) { t.panel->AddComponent<Canvas>()->SetEnabled(false); },
         center, "Later"},
        {"sorting order beats creation",
         [](UiSceneTest& t) { t.high->GetComponent<Canvas>()->sortingOrder = -1; }, center, "Later"},
        {"locked button blocks",
         [](UiSceneTest& t) { t.front->GetComponent<Button>()->interactable = false; }, center, nullptr},
        {"locked group blocks", [](UiSceneTest& t) { t.group->interactable = false; }, center, nullptr},
        {"shade over the button",
         [](UiSceneTest& t) {
             // Made after the panel in the same canvas, so it lies on top. Neither it nor its
             // parent is a control, so the press ends here instead of reaching the button below.
             GameObject* shade = GameObject::Create("Shade", &t.high->transform());
             shade->AddComponent<RectTransform>()->Stretch();
             shade->AddComponent<Image>();
         },
         center, nullptr},
        {"shade that takes no presses",
         [](UiSceneTest& t) {
             GameObject* shade = GameObject::Create("Shade", &t.high->transform());
             shade->AddComponent<RectTransform>()->Stretch();
             // The image still covers the button, but the press goes on to what lies beneath.
             shade->AddComponent<Image>()->raycastTarget = false;
         },
         center, "Front"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Rows switch things off or add objects and do not undo it, so each gets a fresh scene.
        // The change has to come after this call, as it works through the members that Rebuild
        // replaces.
        Rebuild();
        r.change(*this);
        GameObject* got = UiHit::Pick(r.point, kScreen);
        // A null object has no name to compare, so both sides use the same word for it.
        EXPECT_EQ(got ? got->name : "(none)", r.want ? r.want : "(none)");
    }
}

TEST_F(UiSceneTest, APressOnNoControlIsStillAPressOfThePointer) {
    struct Row {
        Vec2 point;
        GameObject* control;
    } rows[] = {{{10, 10}, nullptr}, {UiHit::FromWindow({640, 360}, kScreen), front}};
    for (const Row& r : rows) {
        // The control is returned at once, while the press itself shows in Input after the next
        // frame.
        EXPECT_EQ(UiHit::PressAt(r.point, kScreen), r.control);
        engine.Frame(kDt);
        // Holds for both rows: a press on empty screen has no control, yet code that asks for the
        // pointer alone still sees it.
        EXPECT_TRUE(Input::GetMouseButtonDown());
        EXPECT_EQ(Input::PressedControl(), r.control);
        // The press is ended before the next row, so that its press starts from a released
        // pointer.
        engine.input().push_back({.kind = InputEvent::Kind::Release});
        engine.Frame(kDt);
    }
}

TEST_F(UiSceneTest, ALockedGroupAlsoStopsScriptedClicks) {
    int clicks = 0;
    front->GetComponent<Button>()->AddListener([&] { ++clicks; });
    group->interactable = false;
    // The event names its target, so no point is picked and hit testing cannot stop it. The lock
    // of the group has to be checked when the click is handled.
    engine.input().push_back({.kind = InputEvent::Kind::Click, .target = Ref<GameObject>(front)});
    engine.Frame(kDt);
    // Unlocked after the frame that handled the first click; any earlier and both clicks would get
    // through. The one click counted is the second.
    group->interactable = true;
    engine.input().push_back({.kind = InputEvent::Kind::Click, .target = Ref<GameObject>(front)});
    engine.Frame(kDt);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiSceneTest, DrawListIsBackToFrontWithGroupAlphaAndTints) {
    struct Item {
        std::string name;
        UiDrawItem::Kind kind;
        float alpha;
    };
    using K = UiDrawItem::Kind;
    // Low is listed first because its sorting order is lower, although it was made second. Within
    // a canvas a parent comes before its child and an older sibling before a younger one.
    struct Row {
        const char* name;
        std::function<void(UiSceneTest&)> change;
        std::vector<Item> want;
    } rows[] = {
        {"as built",
         [](UiSceneTest&) {},
         {{"Behind", K::Rect, 1}, {"Later", K::Rect, 1}, {"Front", K::Rect, 1}, {"Label", K::Text, 1}}},
        {"half-faded group",
         [](UiSceneTest& t) { t.group->alpha = 0.5f; },
         {{"Behind", K::Rect, 1}, {"Later", K::Rect, 1}, {"Front", K::Rect, 0.5f}, {"Label", K::Text, 0.5f}}},
        {"invisible group and a locked button",
         [](UiSceneTest& t) {
             // At alpha 0 the items of the group are left out, not listed as transparent. Later is
             // in the other canvas, so its 0.5 comes from being locked and not from the group.
             t.group->alpha = 0;
             t.later->GetComponent<Button>()->interactable = false;
         },
         {{"Behind", K::Rect, 1}, {"Later", K::Rect, 0.5f}}},
        {"front canvas off",
         [](UiSceneTest& t) { t.high->GetComponent<Canvas>()->SetEnabled(false); },
         {{"Behind", K::Rect, 1}, {"Later", K::Rect, 1}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The scene is kept from row to row, so what a row changes is put back here. A row that
        // touches anything else needs a reset of its own.
        group->alpha = 1;
        later->GetComponent<Button>()->interactable = true;
        high->GetComponent<Canvas>()->SetEnabled(true);
        r.change(*this);
        std::vector<std::string> got, want;
        // The loop reads the items member of a temporary list directly, which keeps the whole list
        // alive until the loop ends.
        for (const UiDrawItem& i : UiDrawList::Collect(kScreen).items)
            got.push_back(i.object->name + "/" + std::to_string(static_cast<int>(i.kind)) + "/" +
                          std::to_string(i.color.a));
        // Both lists are written with the same calls, so equal alphas give equal text, and
        // comparing whole lists checks the order and the count as well.
        for (const Item& i : r.want)
            want.push_back(i.name + "/" + std::to_string(static_cast<int>(i.kind)) + "/" +
                           std::to_string(i.alpha));
        EXPECT_EQ(got, want);
    }
}

TEST_F(UiSceneTest, PressedButtonIsTintedAndTextScalesWithTheScreen) {
    front->GetComponent<Image>()->color = {1, 0.5f, 0, 1};
    label->GetComponent<Text>()->fontSize = 20;
    // Returns a copy, so the result outlives a list made just for the call. If no item has the
    // name, the caller gets a default item and not a null to follow.
    auto find = [](const UiDrawList& l, const std::string& name) {
        for (const UiDrawItem& i : l.items)
            if (i.object->name == name) return i;
        return UiDrawItem{};
    };
    UiHit::PressAt({640, 360}, kScreen);
    engine.Frame(kDt);
    // Twice kScreen in both directions, so the scale is 2 whatever the match, and a font size of
    // 20 becomes 40 pixels. The press was handled by the frame before, so the list shows it held.
    UiDrawList held = UiDrawList::Collect({2560, 1440});
    // The held tint multiplies red, green and blue by 0.78: 1 gives 0.78 and 0.5 gives 0.39. The
    // alpha stays at 1.
    EXPECT_PRED2(NearColor, find(held, "Front").color, (Color{0.78f, 0.39f, 0, 1}));
    EXPECT_FLOAT_EQ(find(held, "Label").fontPx, 40);
    EXPECT_EQ(find(held, "Label").text, "GO");
    engine.input().push_back({.kind = InputEvent::Kind::Release});
    engine.Frame(kDt);
    EXPECT_PRED2(NearColor, find(UiDrawList::Collect(kScreen), "Front").color, (Color{1, 0.5f, 0, 1}));
}

// ---- text and button events

TEST_F(UiTest, TextIsTracedOnlyWhenItsContentChanges) {
    auto* text = GameObject::Create("carspeedtext")->AddComponent<Text>();
    std::vector<std::string> traced;
    rl::test::Subscription listen([&](const TraceEvent& e) {
        if (e.ev == "text")
            traced.push_back(TraceValueText(*e.Find("obj")) + "=" + TraceValueText(*e.Find("text")));
    });
    text->SetText("120");
    // The same text again is not traced, nor are the new colour and size below. Clearing the text
    // is a change and is traced once, with an empty value.
    text->SetText("120");
    text->color = Color::red();
    text->fontSize = 30;
    text->SetText("");
    text->SetText("");
    EXPECT_EQ(traced, (std::vector<std::string>{"carspeedtext=120", "carspeedtext="}));
}

TEST_F(UiTest, ButtonListenersComeAndGoIncludingDuringAClick) {
    auto* b = GameObject::Create("TapToPlay")->AddComponent<Button>();
    std::string log;
    int self = 0, later = 0;
    b->AddListener([&] { log += "a"; });
    // The id is captured by reference because it is known only once AddListener has returned. By
    // the first click self holds it.
    self = b->AddListener([&] {
        log += "s";
        // The function goes on after removing itself and still uses its captures, so the button
        // has to keep it alive until it returns.
        b->RemoveListener(self);
        b->AddListener([&] { log += "n"; });  // joins from the next click
    });
    later = b->AddListener([&] { log += "l"; });
    // The first click runs a, s and l, although s changes the list half way. By the second, s and
    // l are gone and n has joined, which gives "an" and a count of 2.
    b->OnPointerClick();
    log += "|";
    b->RemoveListener(later);
    b->RemoveListener(12345);  // unknown: nothing happens
    b->OnPointerClick();
    log += "|";
    EXPECT_EQ(b->listenerCount(), 2u);
    b->RemoveAllListeners();
    // With no listener left this click adds nothing, so the log still ends with the second bar.
    b->OnPointerClick();
    EXPECT_EQ(log, "asl|an|");
    EXPECT_EQ(b->listenerCount(), 0u);
}

}  // namespace
