/*
 * Asks by name which button a tap would press, and compares the answer as text. Each test builds a
 * small tree of canvas, dialog and button in a live engine, changes it, runs one frame and then
 * queries the lookup functions. A success and a refusal both come back as one string, so a table
 * row needs only a change and the expected text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/app/controls.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

using namespace rl;

namespace {

// A canvas with a dialog panel (under a canvas group) holding the button "Go".
struct ControlsTest : ::testing::Test {
    void SetUp() override {
        Debug::SetEcho(false);
        Build();
    }
    void Build() {
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<RectTransform>();
        dialog = GameObject::Create("Dialog", &canvas->transform());
        dialog->AddComponent<RectTransform>()->Stretch();
        group = dialog->AddComponent<CanvasGroup>();
        go = MakeButton("Go", dialog);
    }
    static GameObject* MakeButton(const std::string& name, GameObject* parent) {
        GameObject* g = GameObject::Create(name, &parent->transform());
        g->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {100, 40});
        g->AddComponent<Button>();
        return g;
    }
    // The reason is read only when the lookup returns null, so a hit never shows whatever is in
    // that string.
    std::string Tap(const std::string& name) {
        std::string why;
        GameObject* g = PressableControl(engine, name, why);
        return g ? "pressed " + g->name : why;
    }

    Engine engine;
    // Build assigns these again after a Shutdown, so a row must reach the tree through the fixture
    // and keep no pointer from an earlier row.
    GameObject *canvas, *dialog, *go;
    CanvasGroup* group;
};

TEST_F(ControlsTest, ATapReachesOnlyAControlAPlayerCouldPressNow) {
    struct Row {
        const char* what;
        std::function<void(ControlsTest&)> change;
        std::string tapped;
    };
    const std::vector<Row> rows = {
        {"as built", [](ControlsTest&) {}, "pressed Go"},
        {"the dialog closed to scale 0",
         [](ControlsTest& t) {
             // Scale is inherited: the button keeps its own scale, and the refusal names the
             // ancestor that flattened it.
             t.dialog->transform().localScale = {0, 0, 0};
         },
         "the control 'Go' cannot be pressed now: it is scaled to zero by 'Dialog'"},
        {"the button itself flat",
         [](ControlsTest& t) {
             // One zero axis is enough to refuse the press, and no ancestor is named because the
             // button itself is flat.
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
             // A control that cannot be pressed does not count as a rival, so the tap is not
             // ambiguous and reaches the first button.
             MakeButton("Go", t.canvas)->transform().localScale = {0, 0, 0};
         },
         "pressed Go"},
        {"a plain object named Go", [](ControlsTest& t) { GameObject::Create("Go", &t.canvas->transform()); },
         "pressed Go"},
    };
    for (const Row& row : rows) {
        // Drops the tree of SetUp or of the row before. Without this the first row would already
        // find two buttons named Go and report an ambiguous tap.
        engine.Shutdown();
        Build();
        row.change(*this);
        engine.Frame(1.0 / 60);
        EXPECT_EQ(Tap("Go"), row.tapped) << row.what;
    }
    EXPECT_EQ(Tap("Nothing"), "no active, interactable control named 'Nothing'");
}

TEST_F(ControlsTest, TheListHoldsEachPressableNameOnce) {
    // Two pressable buttons share this name, yet the list is expected to show it once, while a tap
    // on it would be ambiguous.
    MakeButton("Back", canvas);
    MakeButton("Back", canvas);
    MakeButton("Hidden", canvas)->SetActive(false);
    GameObject* faded = GameObject::Create("Faded", &canvas->transform());
    faded->AddComponent<RectTransform>();
    faded->AddComponent<CanvasGroup>()->alpha = 0;
    MakeButton("Ghost", faded);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(PressableControlNames(engine), (std::vector<std::string>{"Go", "Back"}));
}

}  // namespace
