/*
 * Traces toasts and, when on-screen display is switched on, shows them one at a time in a panel
 * over the game. Show gets the overlay from Overlay(), which builds it on first use, and queues
 * the message there. ToastOverlay counts the current toast down in Update and fetches the
 * following one in Next. Start must be called with true before anything is drawn, as onScreen
 * begins false.
 */
#include "platform/sdk/services/toast.h"

#include <deque>
#include <utility>

#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace rl::sdk {
namespace {

// The toast's panel in the window, on a canvas in front of the game's. It lets presses through.
class ToastOverlay : public Component {
public:
    void Queue(std::string msg, double seconds) {
        queue_.emplace_back(std::move(msg), seconds);
        // A left_ of 0 or below means no toast is running. Queueing one message for 2 seconds and
        // another for 3 shows the first at once; the second waits until Update has used up the 2
        // seconds.
        if (left_ <= 0) Next();
    }
    void Update() override {
        if (left_ <= 0) return;
        left_ -= Time::unscaledDeltaTime();
        if (left_ <= 0) Next();
    }

    Ref<GameObject> panel;
    Ref<Text> text;

private:
    void Next() {
        GameObject* p = panel.get();
        Text* t = text.get();
        if (!p || !t) return;
        if (queue_.empty()) {
            p->SetActive(false);
            left_ = 0;
            return;
        }
        // The text is moved out and the duration read before pop_front destroys the pair.
        t->SetText(std::move(queue_.front().first));
        left_ = queue_.front().second;
        queue_.pop_front();
        p->SetActive(true);
    }

    std::deque<std::pair<std::string, double>> queue_;
    double left_ = 0;
};

struct ToastState {
    bool onScreen = false;
    Ref<ToastOverlay> overlay;
};

ToastState& S() {
    return Context::Current().Service<ToastState>();
}

ToastOverlay* Overlay() {
    auto& s = S();
    // Once Start has reset the reference, or the overlay object is gone, this finds nothing and a
    // new canvas is built below.
    if (ToastOverlay* o = s.overlay.alive()) return o;
    if (!Engine::Current()) return nullptr;
    GameObject* root = GameObject::Create("toastCanvas");
    Component::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = 10000;
    canvas->fitReference = true;
    root->AddComponent<RectTransform>()->Stretch();
    GameObject* panel = GameObject::Create("toastPanel", &root->transform());
    panel->AddComponent<RectTransform>()->Place({0.5f, 0.12f}, {760, 64});
    auto* back = panel->AddComponent<Image>();
    back->color = {0.12f, 0.12f, 0.12f, 0.88f};
    back->picture = Picture::Named("shape:pill");
    back->raycastTarget = false;
    GameObject* label = GameObject::Create("toastText", &panel->transform());
    label->AddComponent<RectTransform>()->Stretch(12);
    auto* text = label->AddComponent<Text>();
    text->fontSize = 24;
    text->alignment = TextAlign::MiddleCenter;
    text->raycastTarget = false;
    panel->SetActive(false);
    // The component sits on the root, not on the panel, so hiding the panel between toasts does
    // not deactivate the object that has to show it again.
    auto* overlay = root->AddComponent<ToastOverlay>();
    overlay->panel = panel;
    overlay->text = text;
    s.overlay = overlay;
    return overlay;
}

}  // namespace

void Toast::Show(const std::string& msg, Length length) {
    Trace::Emit("toast", {{"msg", msg}});
    // Checked after the trace, so a run without on-screen toasts still records the message but
    // builds no canvas.
    if (!S().onScreen) return;
    if (ToastOverlay* o = Overlay()) o->Queue(msg, length == Length::Long ? kLongSeconds : kShortSeconds);
}

void Toast::Start(bool onScreen) {
    auto& s = S();
    s.onScreen = onScreen;
    s.overlay.reset();
}

}  // namespace rl::sdk
