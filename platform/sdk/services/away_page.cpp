#include "platform/sdk/services/away_page.h"

#include <utility>

#include "platform/core/component.h"
#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/picture.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace rl::sdk {
namespace {

struct State {
    Ref<GameObject> page;
    bool away = false;  // this module took the focus and holds the game's clock
};

State& S() {
    return Context::Current().Service<State>();
}

// The game is back (the focus returned, or the page closed): the clock runs again.
void Release() {
    auto& s = S();
    if (!s.away) return;
    s.away = false;
    if (Engine* e = Engine::Current()) e->SetScreenTaken(false);
}

void Drop() {
    auto& s = S();
    if (GameObject* g = s.page.alive()) Component::Destroy(g);
    s.page.reset();
}

// On the page's root: a return to the game by any other way than the page's close ends the page.
class ReturnWatch : public Component {
public:
    void OnApplicationFocus(bool focus) override {
        if (!focus || S().page.get() != &gameObject()) return;
        Drop();
        Release();
    }
};

GameObject* UiObject(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos) {
    GameObject* g = GameObject::Create(name, parent ? &parent->transform() : nullptr);
    g->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, size, pos);
    return g;
}

}  // namespace

GameObject* AwayPage::Open(const std::string& name, Vec2 size) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    auto& s = S();
    Drop();
    if (!s.away) {
        s.away = true;
        e->SetScreenTaken(true);
        e->input().push_back({.kind = InputEvent::Kind::Focus, .on = false});
    }
    GameObject* root = GameObject::Create(name);
    Component::DontDestroyOnLoad(root);
    root->AddComponent<Canvas>()->sortingOrder = 9100;  // over the game's pages and the services' screens
    root->AddComponent<RectTransform>()->Stretch();
    // The dimmed screen takes the presses meant for the game: the player is somewhere else.
    root->AddComponent<Image>()->color = {0, 0, 0, 0.72f};
    root->AddComponent<ReturnWatch>();
    GameObject* panel = UiObject(root, name + "Panel", size, {});
    auto* back = panel->AddComponent<Image>();
    back->color = {0.11f, 0.13f, 0.19f, 0.98f};
    back->picture = Picture::Named("shape:panel");
    s.page = root;
    return panel;
}

void AwayPage::Close() {
    auto& s = S();
    if (!s.page.alive()) return;
    Drop();
    const bool wasAway = s.away;
    Release();
    if (wasAway)
        if (Engine* e = Engine::Current())
            e->input().push_back({.kind = InputEvent::Kind::Focus, .on = true});
}

std::string AwayPage::Showing() {
    GameObject* g = S().page.alive();
    return g ? g->name : std::string();
}

Text* AwayPage::Label(GameObject* panel, const std::string& name, Vec2 pos, Vec2 size, int px,
                      const std::string& text, Color color) {
    auto* t = UiObject(panel, name, size, pos)->AddComponent<Text>();
    t->fontSize = px;
    t->alignment = TextAlign::MiddleCenter;
    t->raycastTarget = false;
    t->color = color;
    t->SetText(text);
    return t;
}

GameObject* AwayPage::Button(GameObject* panel, const std::string& name, const std::string& caption, Vec2 pos,
                             Vec2 size, Color color, std::function<void()> action) {
    GameObject* g = UiObject(panel, name, size, pos);
    auto* face = g->AddComponent<Image>();
    face->color = color;
    face->picture = Picture::Named("shape:pill");
    auto* label = Label(g, name + "Label", {}, size, 24, caption);
    label->bold = true;
    g->AddComponent<rl::Button>()->AddListener(std::move(action));
    return g;
}

void AwayPage::Start() {
    auto& s = S();
    s.page.reset();
    s.away = false;
}

}  // namespace rl::sdk
