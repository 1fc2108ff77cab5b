/*
 * Checks the easing curves, the motions started by Tween and the sliding of an Animator, mostly by
 * running frames of 1/60 s and then reading the transform. A request registers a motion and the
 * frames carry it out, so what a check expects follows from the frames run before it. Beside that,
 * the fixture records trace events, which show what was asked for. The frame counts end half way,
 * at the end of a motion or slightly past it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/tween/animator.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"
#include "platform/ui/rect_transform.h"
#include "tests/support/test_world.h"

using namespace rl;

namespace {

constexpr double kDt = 1.0 / 60.0;

struct TweenTest : rl::test::WorldTest {
    // Keeps other kinds of event out, so a test can compare events.size() with an exact count.
    rl::test::TraceRecorder tweensAndLogs{
        [](const TraceEvent& e) { return e.ev == "tween" || e.ev == "log"; }};
    // A live view that grows as events arrive, not a copy. It has to stay below the recorder,
    // since members are initialised in declaration order.
    const std::vector<TraceEvent>& events = tweensAndLogs.all();
};

TEST(EaseTest, EachNameIsItsOwnCurveAndKnownPointsHold) {
    std::set<std::string_view> names;
    for (Ease e : AllEases()) {
        EXPECT_TRUE(names.insert(EaseName(e)).second) << EaseName(e);
        EXPECT_EQ(EaseFromName(EaseName(e)), e);
        // A bare exponential ease-in, 2^(10(t - 1)), gives about 0.00098 at 0. That is outside
        // this tolerance, so such a curve must be corrected at its ends.
        EXPECT_NEAR(EaseValue(e, 0), 0, 1e-4) << EaseName(e);
        EXPECT_NEAR(EaseValue(e, 1), 1, 1e-4) << EaseName(e);
    }
    EXPECT_EQ(names.size(), 31u);
    EXPECT_EQ(AllEases().front(), Ease::linear) << "the first curve is the default of page entries";
    EXPECT_FALSE(EaseFromName("easeoutsine"));

    struct Point {
        const char* name;
        float t, value;
    };
    for (Point p : {Point{"linear", 0.25f, 0.25f},
                    {"easeInQuad", 0.5f, 0.25f},
                    {"easeOutQuad", 0.5f, 0.75f},
                    {"easeInCubic", 0.5f, 0.125f},
                    {"easeInSine", 0.5f, 1 - std::sqrt(0.5f)},
                    {"easeOutSine", 0.5f, std::sqrt(0.5f)},
                    {"easeOutCirc", 0.5f, std::sqrt(0.75f)},
                    {"easeInExpo", 0.5f, 1.0f / 32}}) {
        auto e = EaseFromName(p.name);
        ASSERT_TRUE(e) << p.name;
        // Looser than the check at the ends, because correcting an exponential curve there can
        // shift its middle by a fraction of a thousandth.
        EXPECT_NEAR(EaseValue(*e, p.t), p.value, 2e-3) << p.name;
    }
}

TEST_F(TweenTest, ScaleLeavesUnnamedAxesAloneFollowsTheCurveAndLandsExactly) {
    GameObject* g = GameObject::Create("Box");
    g->transform().localScale = {0, 0, 5};
    Tween::ScaleTo(g, {{"x", 1}, {"y", 2}, {"time", 0.5}, {"easetype", "easeOutSine"}});
    Frames(15);  // 0.25 s: half way
    // easeOutSine at one half is sin(45 degrees) = 0.7071, so x has covered that share of the way
    // to 1 and y the same share of 2.
    EXPECT_NEAR(g->transform().localScale.x, std::sqrt(0.5f), 1e-3);
    EXPECT_NEAR(g->transform().localScale.y, 2 * std::sqrt(0.5f), 1e-3);
    EXPECT_EQ(g->transform().localScale.z, 5);
    Frames(15);
    // Compared exactly: the last step has to land on the target itself, not on a curve value close
    // to it.
    EXPECT_EQ(g->transform().localScale, (Vec3{1, 2, 5}));
    EXPECT_EQ(Tween::Count(g), 0);
}

TEST_F(TweenTest, DelayAndTimeRunOnTheGameClock) {
    GameObject* g = GameObject::Create("Box");
    Tween::MoveTo(g, {{"x", 10}, {"time", 1.0}, {"delay", 0.5}, {"islocal", true}});
    // 29 frames are 0.483 s, just short of the delay. The next 31 make 1.0 s, which is 0.5 s into
    // a linear motion from 0 to 10.
    Frames(29);
    EXPECT_EQ(g->transform().localPosition.x, 0) << "still waiting";
    Frames(31);
    EXPECT_NEAR(g->transform().localPosition.x, 5, 1e-3);
    Time::SetTimeScale(0);
    Frames(120);
    EXPECT_NEAR(g->transform().localPosition.x, 5, 1e-3) << "held while the game time stands";
    Time::SetTimeScale(1);
    Frames(30);
    EXPECT_EQ(g->transform().localPosition.x, 10);
}

TEST_F(TweenTest, UiObjectsMoveTheirAnchoredPositionAndOthersTheirWorldOrLocalPosition) {
    GameObject* parent = GameObject::Create("Parent");
    parent->transform().localPosition = {100, 0, 0};
    GameObject* world = GameObject::Create("World", &parent->transform());
    GameObject* local = GameObject::Create("Local", &parent->transform());
    GameObject* ui = GameObject::Create("Ui", &parent->transform());
    auto* rt = ui->AddComponent<RectTransform>();
    rt->anchoredPosition = {7, 8};
    Tween::MoveTo(world, {{"x", 3}, {"time", 0}});
    Tween::MoveTo(local, {{"x", 3}, {"islocal", true}, {"time", 0}});
    Tween::MoveTo(ui, {{"x", -40}, {"z", 2}, {"islocal", true}, {"time", 0}});
    Frames(1);
    // The parent stands at x = 100, so a world x of 3 is a local x of -97, while the local request
    // sets 3 as it is.
    EXPECT_EQ(world->transform().position().x, 3);
    EXPECT_EQ(local->transform().localPosition.x, 3);
    // y was not named and keeps its 8. The z of the same request goes to the transform, as an
    // anchored position has two axes.
    EXPECT_EQ(rt->anchoredPosition, (Vec2{-40, 8}));
    EXPECT_EQ(ui->transform().localPosition, (Vec3{0, 0, 2}));
}

TEST_F(TweenTest, TheLatestRequestWinsTheAxesItNames) {
    GameObject* g = GameObject::Create("Box");
    g->transform().localScale = {0, 0, 0};
    // Two requests on different axes both run.
    Tween::ScaleTo(g, {{"y", 1}, {"time", 0.2}});
    Tween::ScaleTo(g, {{"x", 1}, {"time", 0.2}});
    Frames(12);
    EXPECT_EQ(g->transform().localScale, (Vec3{1, 1, 0}));

    // A delayed request loses to a newer immediate one, whether it already runs or still waits.
    Tween::ScaleTo(g, {{"x", 3}, {"time", 0.2}, {"delay", 0.5}});
    Tween::ScaleTo(g, {{"x", 0}, {"time", 0.2}});
    // The delayed request would have ended after 0.7 s. One second has passed, so a 3 here would
    // mean it had survived.
    Frames(60);
    EXPECT_EQ(g->transform().localScale.x, 0);

    // A newer delayed request takes over from a running one when its delay is over.
    Tween::ScaleTo(g, {{"x", 4}, {"time", 1.0}});
    Tween::ScaleTo(g, {{"x", 2}, {"time", 0.1}, {"delay", 0.5}});
    // The second request ends at 0.6 s, the first would end at 1.0 s. Had both kept running, x
    // would be 4 after these 1.5 s.
    Frames(90);
    EXPECT_EQ(g->transform().localScale.x, 2);
    EXPECT_EQ(Tween::Count(g), 0);
}

TEST_F(TweenTest, RequestsAreTracedAsWrittenAndBadParametersFallBackToTheirDefaults) {
    GameObject* g = GameObject::Create("PopUp");
    Tween::ScaleTo(g, {{"x", 1.0f}, {"y", 1.0f}, {"time", 0.45f}, {"delay", 0}, {"easetype", "easeOutSine"}});
    Tween::MoveTo(g, {{"x", -3048}, {"time", "slow"}, {"easetype", "wobbly"}});
    std::vector<TraceEvent> tweens;
    // No frame has run yet: requests are traced as they are made.
    for (auto& e : events)
        if (e.ev == "tween") tweens.push_back(e);
    ASSERT_EQ(tweens.size(), 2u);
    EXPECT_EQ(Field(tweens[0], "obj"), "PopUp");
    EXPECT_EQ(Field(tweens[0], "kind"), "scale");
    EXPECT_EQ(Field(tweens[0], "to"), "x=1 y=1");
    EXPECT_EQ(Field(tweens[0], "time"), "0.45");
    EXPECT_EQ(Field(tweens[0], "delay"), "0.0");
    EXPECT_EQ(Field(tweens[0], "ease"), "easeOutSine");
    EXPECT_EQ(Field(tweens[1], "kind"), "move");
    EXPECT_EQ(Field(tweens[1], "to"), "x=-3048");
    EXPECT_EQ(Field(tweens[1], "time"), "1.0");
    EXPECT_EQ(Field(tweens[1], "ease"), "linear");
    EXPECT_EQ(events.size(), 4u) << "one log line for each bad parameter";
}

TEST_F(TweenTest, MotionsGoWithTheirObjectAndTheirEngine) {
    GameObject* g = GameObject::Create("Box");
    Tween::MoveTo(g, {{"x", 1}});
    EXPECT_EQ(Tween::Count(g), 1);
    // The motion has its whole second still to go, so the next frames run with its target
    // destroyed.
    Component::Destroy(g);
    Frames(2);
    {
        Engine next;  // a fresh engine gets a driver of its own
        GameObject* h = GameObject::Create("Box");
        Tween::MoveTo(h, {{"x", 1}, {"time", 0.1}, {"islocal", true}});
        // The inner engine is stepped directly. Six frames make 0.1 s, and the seventh leaves room
        // for rounding in the summed time.
        for (int i = 0; i < 7; ++i) next.Frame(kDt);
        EXPECT_EQ(h->transform().localPosition.x, 1);
    }
}

TEST_F(TweenTest, AnimatorInSlidesTheElementBetweenItsPlaceAndItsOutOffset) {
    GameObject* g = GameObject::Create("Panel");
    auto* rt = g->AddComponent<RectTransform>();
    rt->anchoredPosition = {50, 20};
    auto* a = g->AddComponent<Animator>();
    a->outOffset = {0, -900};
    a->slideTime = 0.25f;
    Frames(1);
    // The place held before the first frame is the base: 20 - 900 = -880.
    EXPECT_EQ(rt->anchoredPosition, (Vec2{50, -880})) << "starts out of view";
    EXPECT_FALSE(a->GetBool("In"));
    a->SetBool("In", true);
    Frames(16);
    EXPECT_EQ(rt->anchoredPosition, (Vec2{50, 20}));
    EXPECT_TRUE(a->GetBool("In"));
    a->SetBool("In", false);
    Frames(16);
    EXPECT_EQ(rt->anchoredPosition, (Vec2{50, -880}));
    // Being put out of view at the start is not traced, just the two changes of In.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(Field(events[0], "kind"), "animator");
    EXPECT_EQ(Field(events[0], "to"), "In=true");
    EXPECT_EQ(Field(events[0], "time"), "0.25");
    EXPECT_EQ(Field(events[1], "to"), "In=false");

    // Shown in the frame it is made: it still comes in from out of view.
    GameObject* late = GameObject::Create("Late");
    auto* lrt = late->AddComponent<RectTransform>();
    auto* la = late->AddComponent<Animator>();
    la->outOffset = {-1000, 0};
    la->slideTime = 0.5f;
    la->SetBool("In", true);
    Frames(15);
    // The bounds are wide on purpose of the check: x must be under way, whatever curve the slide
    // follows.
    EXPECT_LT(lrt->anchoredPosition.x, -1) << "half way along";
    EXPECT_GT(lrt->anchoredPosition.x, -999);
    Frames(16);
    EXPECT_EQ(lrt->anchoredPosition, (Vec2{0, 0}));
}

}  // namespace
