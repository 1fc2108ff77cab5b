/*
 * Checks which controls a press can reach, and whether a laid-out screen shows them whole and
 * uncovered. Two fixtures each build a small canvas and keep raw pointers into it; one asks
 * PressableControl after an engine frame, the other hands a screen size to CheckLayout and reads
 * its report. The table tests shut the engine down and build the canvas again before each row, so
 * a row starts from the same scene whatever the last one changed. The pointers are assigned anew
 * by that rebuild, so a row's change has to come after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/controls.h"
#include "platform/app/layout_check.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using namespace rl;

namespace {

// A canvas with a dialog panel (under a canvas group) holding the button "Go".
struct ControlsTest : ::testing::Test {
    void SetUp() override {
        Debug::SetEcho(false);
        Build();
    }
    // Kept apart from SetUp so that the table test can build the tree again after a shutdown.
    void Build() {
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        dialog = GameObject::Create("Dialog", &canvas->transform());
        dialog->AddComponent<RectTransform>()->Stretch();
        group = dialog->AddComponent<CanvasGroup>();
        go = MakeButton("Go", dialog);
    }
    // Static, so the row lambdas, which capture nothing, can call it to add further buttons.
    static GameObject* MakeButton(const std::string& name, GameObject* parent) {
        GameObject* g = GameObject::Create(name, &parent->transform());
        g->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {100, 40});
        g->AddComponent<Button>();
        return g;
    }
    // Folds both outcomes into one string to compare: a found control gives "pressed Go", a null
    // result gives the reason written to why. Nothing is clicked.
    std::string Tap(const std::string& name) {
        std::string why;
        GameObject* g = PressableControl(engine, name, why);
        return g ? "pressed " + g->name : why;
    }

    Engine engine;
    GameObject *canvas, *dialog, *go;
    CanvasGroup* group;
};

TEST_F(ControlsTest, ATapReachesOnlyAControlAPlayerCouldPressNow) {
    struct Row {
        const char* what;
        // Takes the fixture as an argument and reads its pointers when run, so it works on the
        // tree built for its own row.
        std::function<void(ControlsTest&)> change;
        std::string tapped;
    };
    const std::vector<Row> rows = {
        {"as built", [](ControlsTest&) {}, "pressed Go"},
        {"the dialog closed to scale 0",
         [](ControlsTest& t) {
             // The button's own scale stays 1; the zero is found on its ancestor, which the
             // message then names.
             t.dialog->transform().localScale = {0, 0, 0};
         },
         "the control 'Go' cannot be pressed now: it is scaled to zero by 'Dialog'"},
        {"the button itself flat",
         [](ControlsTest& t) {
             // One zero axis is enough to count as scaled to zero, and no 'by' part follows
             // because the control itself is flat.
             t.go->transform().localScale = {1, 0, 1};
         },
         "the control 'Go' cannot be pressed now: it is scaled to zero"},
        {"a faded-out group", [](ControlsTest& t) { t.group->alpha = 0; },
         "the control 'Go' cannot be pressed now: it is in a transparent group"},
        {"a locked group", [](ControlsTest& t) { t.group->interactable = false; },
         "the control 'Go' cannot be pressed now: it is in a non-interactable group"},
        {"a group presses pass through", [](ControlsTest& t) { t.group->blocksRaycasts = false; },
         "the control 'Go' cannot be pressed now: it is in a group that lets presses through"},
        {"the dialog hidden", [](ControlsTest& t) { t.dialog->SetActive(false); },
         "the control 'Go' cannot be pressed now: it is inactive"},
        {"the button switched off",
         [](ControlsTest& t) { t.go->GetComponent<Button>()->interactable = false; },
         "the control 'Go' cannot be pressed now: it is not interactable"},
        {"a second Go on the canvas", [](ControlsTest& t) { MakeButton("Go", t.canvas); },
         "2 controls that can be pressed now are named 'Go': the tap is ambiguous"},
        {"a second Go, closed",
         [](ControlsTest& t) {
             // A namesake that cannot be pressed does not make the tap ambiguous, unlike the open
             // one in the row before.
             MakeButton("Go", t.canvas)->transform().localScale = {0, 0, 0};
         },
         "pressed Go"},
        {"a plain object named Go", [](ControlsTest& t) { GameObject::Create("Go", &t.canvas->transform()); },
         "pressed Go"},
    };
    for (const Row& row : rows) {
        // Drops the last row's tree first; a leftover "Go" would turn the next tap into an
        // ambiguous one.
        engine.Shutdown();
        Build();
        row.change(*this);
        engine.Frame(1.0 / 60);
        EXPECT_EQ(Tap("Go"), row.tapped) << row.what;
    }
    // A name that no object has gets its own message, distinct from a control that was found but
    // is blocked.
    EXPECT_EQ(Tap("Nothing"), "no active, interactable control named 'Nothing'");
}

TEST_F(ControlsTest, TheListHoldsEachPressableNameOnce) {
    // Two open buttons of one name are ambiguous to a tap, yet the list gives the name once.
    MakeButton("Back", canvas);
    MakeButton("Back", canvas);
    MakeButton("Hidden", canvas)->SetActive(false);
    GameObject* faded = GameObject::Create("Faded", &canvas->transform());
    faded->AddComponent<RectTransform>();
    faded->AddComponent<CanvasGroup>()->alpha = 0;
    // Nothing is wrong with Ghost itself; only the zero alpha of its parent's group keeps it off
    // the list.
    MakeButton("Ghost", faded);
    engine.Frame(1.0 / 60);
    // The comparison is ordered: "Go", made by Build, stands before the later "Back".
    EXPECT_EQ(PressableControlNames(engine), (std::vector<std::string>{"Go", "Back"}));
}

}  // namespace

// ---- the layout check

// A 1280x720 canvas with the button "Go" (200 x 60 at the middle, caption "GO") on a panel.
struct LayoutTest : ::testing::Test {
    void SetUp() override {
        Debug::SetEcho(false);
        std::string error;
        ASSERT_TRUE(text.Init(error)) << error;
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>()->fitReference = true;
        canvas->AddComponent<RectTransform>()->Stretch();
        panel = Box("Panel", canvas, {600, 300}, {}, 0.9f);
        go = Box("Go", panel, {200, 60}, {}, 1);
        go->AddComponent<Button>();
        caption = Label("GoCaption", go, {200, 60}, {}, "GO");
    }
    // Size and offset are measured from the parent's centre, y upwards. Objects made later under
    // the same parent are drawn over earlier ones, which the covering rows rely on.
    static GameObject* Box(const std::string& name, GameObject* parent, Vec2 size, Vec2 at, float alpha) {
        GameObject* g = GameObject::Create(name, &parent->transform());
        g->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, size, at);
        g->AddComponent<Image>()->color = {0.2f, 0.3f, 0.4f, alpha};
        return g;
    }
    static Text* Label(const std::string& name, GameObject* parent, Vec2 size, Vec2 at,
                       const std::string& s) {
        GameObject* g = GameObject::Create(name, &parent->transform());
        g->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, size, at);
        auto* t = g->AddComponent<Text>();
        t->fontSize = 26;
        t->alignment = TextAlign::MiddleCenter;
        // Texts take no presses, so one lying over a button is reported as covering it but not as
        // stopping presses.
        t->raycastTarget = false;
        t->SetText(s);
        return t;
    }
    // covers are named screen areas given to the check beside the canvas's own objects.
    LayoutReport Check(Vec2 screen = {1280, 720}, std::vector<std::pair<std::string, Rect>> covers = {}) {
        return CheckLayout(engine, screen, text, covers);
    }

    Engine engine;
    gfx::TextCache text;
    GameObject *canvas, *panel, *go;
    Text* caption;
};

TEST_F(LayoutTest, AControlAPlayerCanReachIsWholeInViewAndFree) {
    struct Row {
        const char* what;
        std::function<void(LayoutTest&)> change;
        std::vector<std::string> problems;
        // Tells a button found without problems from one that was not checked at all, since both
        // leave problems empty.
        int checked = 1;
    };
    const std::vector<Row> rows = {
        {"as built", [](LayoutTest&) {}, {}},
        {"a panel over half of it",
         [](LayoutTest& t) {
             // Spans x from -300 to 0 while Go spans -100 to 100, so the left half of the button
             // is covered and takes no presses.
             Box("Upgrades", t.canvas, {300, 200}, {-150, 0}, 0.9f);
         },
         {"Go: presses on part of it reach no control", "Go: covered by 'Upgrades'"}},
        {"a text drawn over it",
         [](LayoutTest& t) {
             Label("Badge", t.canvas, {120, 40}, {60, 20}, "DRIVER");
         },
         {"Go: covered by 'Badge'"}},
        {"its caption too long for it",
         [](LayoutTest& t) { t.caption->SetText("WATCH A VIDEO TO CONTINUE"); },
         {"Go: its text \"WATCH A VIDEO TO CONTINUE\" runs out of it"}},
        {"a text that wraps onto a line its box has no room for (no control's)",
         [](LayoutTest& t) {
             // The text belongs to no control, yet its overflow is reported; checked stays 1
             // because it counts controls only.
             Label("Best", t.canvas, {160, 40}, {0, -200}, "NEW BEST  (was 99.99 s)");
         },
         {"Best: its text \"NEW BEST  (was 99.99 s)\" takes more lines than its box holds"}},
        {"a text on one line in its box, or on lines its box holds",
         [](LayoutTest& t) {
             Label("Best", t.canvas, {420, 40}, {0, -200}, "NEW BEST  (was 99.99 s)");
             Label("Hint", t.canvas, {160, 80}, {0, 250}, "NEW BEST  (was 99.99 s)");
         },
         {}},
        {"half off the screen's edge",
         [](LayoutTest& t) {
             // Go is 200 wide, so its left edge lands at -700, which is 60 past the canvas edge at
             // -640.
             t.go->GetComponent<RectTransform>()->anchoredPosition = {-600, 0};
         },
         {"Go: not all on the screen"}},
        {"lying over a title of the page under its panel",
         [](LayoutTest& t) {
             Label("Title", t.canvas, {200, 40}, {0, 10}, "UPGRADES");
             // The button on a panel drawn after the title: the panel lies over it as well.
             GameObject* badge = Box("Badge", t.canvas, {600, 300}, {}, 0.9f);
             // Badge has the size and centre of Panel, so Go stays in the middle, over the title,
             // which spans y from -10 to 30.
             t.go->transform().SetParent(&badge->transform(), false);
         },
         {"Go: lies over the text \"UPGRADES\""}},
        {"over a title under a page's shade",
         [](LayoutTest& t) {
             Label("Title", t.canvas, {200, 40}, {0, 10}, "UPGRADES");
             // The same overlap as in the row before, but a full-screen shade now lies between the
             // title and the button's panel, so it is no problem.
             GameObject* page = Box("Page", t.canvas, {0, 0}, {}, 0.6f);
             page->GetComponent<RectTransform>()->Stretch();
             t.panel->transform().SetParent(&page->transform(), false);
         },
         {}},
        {"the frame-time overlay over it", [](LayoutTest&) {}, {"Go: covered by the overlay"}},
        {"a page's shade over all of it (out of reach)",
         [](LayoutTest& t) {
             // Made last, so it lies on top and no part of Go can be pressed; such a button is
             // left out of the check rather than reported.
             Box("Shade", t.canvas, {0, 0}, {}, 0.6f)->GetComponent<RectTransform>()->Stretch();
         },
         {},
         0},
        {"a backdrop control filling the screen is not one to check",
         [](LayoutTest& t) {
             // Moved out of Panel first, since stretching inside it would fill only 600 x 300 and
             // not the screen.
             t.go->transform().SetParent(&t.canvas->transform(), false);
             t.go->GetComponent<RectTransform>()->Stretch();
             t.caption->SetText("");
         },
         {},
         0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        engine.Shutdown();
        // Called by hand for each row, in addition to the run before the test body, so the first
        // row also replaces a scene that was just built.
        SetUp();
        r.change(*this);
        std::vector<std::pair<std::string, Rect>> covers;
        // The covers are an argument of the check and not part of the scene, so this row is picked
        // by its text, which must match the table exactly. The area lies inside Go, which spans x
        // 540 to 740 and y 330 to 390 on this screen.
        if (std::string(r.what) == "the frame-time overlay over it")
            covers = {{"the overlay", {600, 340, 100, 40}}};
        const LayoutReport report = Check({1280, 720}, covers);
        EXPECT_EQ(report.problems, r.problems);
        EXPECT_EQ(report.checked, r.checked);
    }
}

// A layout made for 1280x720 on a canvas that fits it stays whole on a narrow and a wide screen:
// the panel at the left edge and the button in the middle keep apart.
TEST_F(LayoutTest, AFittingCanvasKeepsTheReferenceLayoutInViewOnScreensOfAnyShape) {
    // Go has to leave Panel before that is switched off, or it would become inactive with it.
    go->transform().SetParent(&canvas->transform(), false);
    go->GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {300, 90}, {0, -150});
    panel->SetActive(false);
    // The second Place replaces the centred one with an anchor on the left edge: the panel spans
    // 30 to 486 from there, or -610 to -154 about the centre of a 1280 canvas. Go begins at -150,
    // so the two are 4 units apart, and any narrowing of the canvas beyond that makes them
    // overlap.
    Box("Upgrades", canvas, {456, 380}, {}, 0.9f)
        ->GetComponent<RectTransform>()
        ->Place({0, 0.5f}, {456, 380}, {258, 10});
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{1920, 1080}, Vec2{800, 600}, Vec2{560, 700}, Vec2{1280, 420}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(screen.x)) + "x" +
                     std::to_string(static_cast<int>(screen.y)));
        EXPECT_EQ(Check(screen).problems, std::vector<std::string>{});
    }
    canvas->GetComponent<Canvas>()->fitReference = false;  // scaled by the blend alone, the two meet
    // The screen is one that passed in the loop, so the fit alone makes the difference. Upgrades
    // was made after Go moved to the canvas, so it is the one on top.
    EXPECT_EQ(Check({560, 700}).problems,
              (std::vector<std::string>{"Go: presses on part of it reach no control",
                                        "Go: covered by 'Upgrades'"}));
}
