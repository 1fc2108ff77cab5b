/*
 * Checks the timing of page elements moving in and out and of an image fading, by stepping the
 * clock and reading the state between steps. A page runs its tweeContents entries, each with its
 * own motion, delays and on/off switching, and the tests look shortly before and after the due
 * times. The fade uses two clocks: a request waits in game time, and the fade it starts runs in
 * real time.
 */
#include "game/shell/PageTween.h"
#include "game/shell/TweenFade.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/tween/animator.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "tests/unit/shell_world.h"

using namespace redline;
using rl::GameObject;
using rl::Vec2;
using rl::Vec3;

namespace {

using PageTest = shelltest::ShellWorld;

TEST(TweenComponentDetailTest, ElementsLeaveToTheirSideByTheirDistance) {
    struct Case {
        TweenDirection side;
        bool custom;
        Vec3 to;
    };
    // Elements travel 3048 by default and 2048 with useCustomDirection, along the axis and sign of
    // their side. The last case casts 7, which is none of the sides above it, and gets 2048 on all
    // three axes.
    for (Case c : {Case{TweenDirection::down, false, {0, -3048, 0}},
                   {TweenDirection::left, false, {-3048, 0, 0}},
                   {TweenDirection::right, true, {2048, 0, 0}},
                   {TweenDirection::up, true, {0, 2048, 0}},
                   {static_cast<TweenDirection>(7), true, {2048, 2048, 2048}}}) {
        TweenComponentDetail d;
        d.tweenDirection = c.side;
        d.useCustomDirection = c.custom;
        EXPECT_EQ(d.GetDirection(), c.to) << static_cast<int>(c.side) << " " << c.custom;
    }
}

TEST_F(PageTest, HidingSwitchesTheElementOffFromTheCallNotAfterItsOutDelay) {
    GameObject* page = GameObject::Create("Page");
    GameObject* el = GameObject::Create("coinbar", &page->transform());
    auto* rt = el->AddComponent<rl::RectTransform>();
    auto* pt = page->AddComponent<PageTween>();
    // The motion runs from 1.0 s to 1.3 s after the call, while the switch-off comes at 0.8 s. The
    // checks at 0.75, 0.85 and 1.35 s fall on either side of those times.
    pt->tweeContents.push_back({.tweenObj = el,
                                .tweenDirection = TweenDirection::up,
                                .enableOnTween = true,
                                .outDelay = 1.0f,
                                .time = 0.3f});
    Frames(1);
    pt->DeTweenPage();
    Seconds(0.75);
    EXPECT_TRUE(el->activeSelf());
    Seconds(0.1);
    EXPECT_FALSE(el->activeSelf()) << "off 0.8 s after the call";
    EXPECT_EQ(rt->anchoredPosition, (Vec2{0, 0})) << "its out-motion has not started yet";
    Seconds(0.5);
    EXPECT_EQ(rt->anchoredPosition, (Vec2{0, 3048})) << "the motion still runs on the switched-off element";
    EXPECT_TRUE(page->activeSelf()) << "the page itself stays on";
}

TEST_F(PageTest, ShowingSwitchesThePageOnAndRunsEachEntrysInMotion) {
    GameObject* page = GameObject::Create("Page");
    auto* pt = page->AddComponent<PageTween>();
    GameObject* bar = GameObject::Create("bar", &page->transform());
    bar->transform().localScale = {0.5f, 0, 0.5f};
    GameObject* badge = GameObject::Create("badge", &page->transform());
    badge->AddComponent<rl::RectTransform>()->anchoredPosition = {-3048, 0};
    badge->SetActive(false);
    GameObject* slider = GameObject::Create("slider", &page->transform());
    auto* anim = slider->AddComponent<rl::Animator>();
    // Due times after TweenPage: the bar is at full height at 0.2 s, the badge comes on at 0.5 s
    // and arrives at 0.75 s, and the animator entry sets "In" within the call. The checks follow
    // at 0.3, 0.55 and 0.85 s.
    pt->tweeContents = {
        {.tweenObj = bar, .tweenType = TweenType::scaleToY, .time = 0.2f},
        {.tweenObj = badge,
         .easeType = rl::Ease::easeOutBack,
         .enableOnTween = true,
         .inDelay = 0.5f,
         .time = 0.25f},
        {.tweenObj = slider, .tweenType = TweenType::animator},
    };
    page->SetActive(false);
    pt->TweenPage();
    EXPECT_TRUE(page->activeSelf());
    EXPECT_TRUE(anim->GetBool("In"));
    Seconds(0.3);
    EXPECT_EQ(bar->transform().localScale, (Vec3{0.5f, 1, 0.5f})) << "only the height";
    EXPECT_FALSE(badge->activeSelf());
    Seconds(0.25);
    EXPECT_TRUE(badge->activeSelf()) << "switched on after its in-delay";
    Seconds(0.3);
    EXPECT_EQ(badge->GetComponent<rl::RectTransform>()->anchoredPosition, (Vec2{0, 0}));

    auto tweens = Events("tween");
    ASSERT_EQ(tweens.size(), 3u);
    EXPECT_EQ(rl::TraceValueText(*tweens[1].Find("ease")), "easeOutBack");
    EXPECT_EQ(rl::TraceValueText(*tweens[1].Find("delay")), "0.5");
    EXPECT_EQ(rl::TraceValueText(*tweens[2].Find("kind")), "animator");
}

struct FadeTest : PageTest {
    void SetUp() override {
        PageTest::SetUp();
        GameObject* g = GameObject::Create("fadeImage");
        image = g->AddComponent<rl::Image>();
        // Starts transparent, with three different colour channels so that a change to them would
        // show.
        image->color = {0.2f, 0.4f, 0.6f, 0};
        group = g->AddComponent<rl::CanvasGroup>();
        fade = g->AddComponent<TweenFade>();
        Frames(1);
    }
    rl::Image* image = nullptr;
    rl::CanvasGroup* group = nullptr;
    TweenFade* fade = nullptr;
};

TEST_F(FadeTest, AFadeInRunsOnTheRealClockButItsRequestWaitsOnTheGameClock) {
    rl::Time::SetTimeScale(0);
    fade->SetDetail(true, 0.5f, 0.2f, 0);
    Seconds(1);
    EXPECT_FALSE(fade->fade) << "the request waits in game time";
    EXPECT_EQ(image->color.a, 0);
    EXPECT_FALSE(group->blocksRaycasts) << "not faded in: presses pass through";

    rl::Time::SetTimeScale(1);
    // The request fires at 0.2 s and leaves 0.05 s of fading at 2 per second, which makes 0.1. The
    // next 0.2 s add 0.4, so alpha is about 0.5, and 0.3 s more would pass 1 and stop there.
    Seconds(0.25);
    ASSERT_TRUE(fade->fade);
    rl::Time::SetTimeScale(0);
    Seconds(0.2);  // rising from about 0.1 at 2 per second of real time
    EXPECT_NEAR(image->color.a, 0.5f, 0.05f);
    EXPECT_FALSE(group->blocksRaycasts);
    Seconds(0.3);
    EXPECT_EQ(image->color.a, 1);
    EXPECT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->blocksRaycasts) << "takes presses again at full opacity";
    EXPECT_EQ(image->color.r, 0.2f) << "the colour keeps its own channels";

    fade->SetDetail(false, 0.5f, 0, 0);
    Frames(1);
    EXPECT_FALSE(group->blocksRaycasts) << "a fade-out lets presses through at once";
}

TEST_F(FadeTest, ARepeatedRequestReplacesThePendingOneOfItsKindOnly) {
    fade->SetDetail(true, 1, 1.0f, 0);
    Seconds(0.5);
    fade->SetDetail(true, 1, 1.0f, 0);  // due at 1.5 s now, not 1.0 s
    Seconds(0.6);
    EXPECT_FALSE(fade->fade);
    Seconds(0.5);
    EXPECT_TRUE(fade->fade);
    // Put back by hand, so a second start from the replaced request would show in the next second.
    fade->fade = false;
    Seconds(1);
    EXPECT_FALSE(fade->fade) << "scheduled once";

    // Both kinds pending: each runs at its own time.
    fade->SetDetail(true, 1, 0.2f, 0.5f);
    // The third argument delays a fade-in and the fourth a fade-out: this pair is due at 0.2 s and
    // 0.5 s, and the checks come at 0.3 and 0.6 s.
    fade->SetDetail(false, 1, 0.2f, 0.5f);
    Seconds(0.3);
    EXPECT_TRUE(fade->fade);
    Seconds(0.3);
    EXPECT_FALSE(fade->fade);
}

}  // namespace
