/*
 * Draws the card of a shown full-screen ad and the banner strip by comparing what the sandbox
 * reports with the objects that exist, then building or dropping the difference. Present does this
 * once a frame, and Refresh does it at once when the sandbox shows or closes an ad or the banner
 * changes. State flows one way, except that the close button calls AdSandbox::CloseShowing and so
 * comes back through Refresh. Install must run before Refresh has any effect.
 */
#include "platform/sdk/ads/test_ad_view.h"

#include <cmath>
#include <optional>
#include <string>

#include "platform/core/context.h"
#include "platform/core/engine.h"
#include "platform/core/gameobject.h"
#include "platform/core/trace.h"
#include "platform/sdk/ads/sandbox.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace rl::sdk {
namespace {

constexpr int kSortingOrder = 20000;  // in front of the game, the promotion pages, the toasts
constexpr Color kBody{0.93f, 0.94f, 0.96f, 1};
constexpr Color kMuted{0.66f, 0.69f, 0.75f, 1};
constexpr Color kAmber{1.0f, 0.76f, 0.22f, 1};

// Objects are asked for through alive() at each use, so a destroyed card or strip reads as missing
// and Present builds it again while its ad is up. `network` and `kind` describe the card, which
// may lag behind the sandbox.
struct ViewState {
    Engine* engine = nullptr;
    int system = 0;
    Ref<GameObject> canvas;
    // The card of the ad on the screen, and which ad it shows.
    Ref<GameObject> card;
    std::string network, kind;
    Ref<Text> countdown;
    Ref<Image> elapsed;
    double duration = 0;
    int shownSeconds = -1;
    // The banner's strip.
    Ref<GameObject> strip;
};

ViewState& S() {
    return Context::Current().Service<ViewState>();
}

// The kind as the trace names it: a skippable video is an interstitial.
const char* TracedKind(const std::string& kind) {
    return kind == "rewarded" ? "rewarded" : kind == "banner" ? "banner" : "interstitial";
}

const char* Caption(const std::string& kind) {
    return kind == "rewarded" ? "REWARDED VIDEO" : kind == "skip" ? "VIDEO" : "INTERSTITIAL";
}

// For 3 seconds, "rewarded" gives "Reward in 3 s", "skip" gives "Video ends in 3 s" and other
// kinds give "Closes in 3 s".
std::string CountdownText(const std::string& kind, int seconds) {
    const std::string s = std::to_string(seconds) + " s";
    if (kind == "rewarded") return "Reward in " + s;
    return (kind == "skip" ? "Video ends in " : "Closes in ") + s;
}

void Emit(const std::string& network, const std::string& kind, bool on) {
    Trace::Emit("adview", {{"network", network}, {"kind", TracedKind(kind)}, {"on", on}});
}

GameObject* Node(const std::string& name, GameObject* parent, Vec2 anchor, Vec2 size, Vec2 pos) {
    GameObject* g = GameObject::Create(name, &parent->transform());
    g->AddComponent<RectTransform>()->Place(anchor, size, pos);
    return g;
}

Image* Fill(GameObject* g, Color color, const char* picture, bool takesPresses) {
    auto* img = g->AddComponent<Image>();
    img->color = color;
    if (picture) img->picture = Picture::Named(picture);
    img->raycastTarget = takesPresses;
    return img;
}

Text* Label(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, int px, const std::string& text,
            Color color, bool bold = true) {
    GameObject* g = Node(name, parent, {0.5f, 0.5f}, size, pos);
    auto* t = g->AddComponent<Text>();
    t->traced = false;
    t->fontSize = px;
    t->bold = bold;
    t->color = color;
    t->alignment = TextAlign::MiddleCenter;
    // Keeps a label from taking the press meant for what it lies on, such as the "X" over the
    // close button.
    t->raycastTarget = false;
    t->SetText(text);
    return t;
}

// Made on first need, and again if it was destroyed. Card and strip both hang under it, so Install
// can clear the view by destroying this one object.
GameObject* Root() {
    auto& s = S();
    if (GameObject* c = s.canvas.alive()) return c;
    GameObject* root = GameObject::Create("TestAdCanvas");
    Component::DontDestroyOnLoad(root);
    auto* canvas = root->AddComponent<rl::Canvas>();
    canvas->sortingOrder = kSortingOrder;
    canvas->fitReference = true;
    root->AddComponent<RectTransform>()->Stretch();
    s.canvas = root;
    return root;
}

// Expects an ad to be on the screen, since the first countdown comes from ShowingLeft. The names
// stored at the end are what Present compares and DropCard reports.
void BuildCard(const ShownAd& ad) {
    auto& s = S();
    GameObject* card = GameObject::Create("TestAdCard", &Root()->transform());
    card->AddComponent<RectTransform>()->Stretch();
    Fill(card, {0.02f, 0.02f, 0.03f, 0.92f}, nullptr, true);  // the whole screen is the ad's
    GameObject* panel = Node("TestAdPanel", card, {0.5f, 0.5f}, {820, 460}, {});
    Fill(panel, {0.11f, 0.12f, 0.16f, 1}, "shape:panel", true);
    Label(panel, "TestAdNetwork", {360, 48}, {-190, 178}, 30, ad.network, kBody);
    GameObject* badge = Node("TestAdBadge", panel, {0.5f, 0.5f}, {170, 44}, {40, 178});
    Fill(badge, kAmber, "shape:pill", false);
    Label(badge, "TestAdBadgeText", {170, 44}, {}, 22, "TEST AD", {0.12f, 0.08f, 0, 1});
    Label(panel, "TestAdKind", {760, 80}, {0, 60}, 54, Caption(ad.kind), kBody);
    s.duration = AdSandbox::Config().duration;
    // Rounded up, so 2.4 seconds left reads as 3 and 0 appears only when the time is over.
    s.shownSeconds = static_cast<int>(std::ceil(AdSandbox::ShowingLeft()));
    s.countdown = Label(panel, "TestAdCountdown", {760, 48}, {0, -30}, 30,
                        CountdownText(ad.kind, s.shownSeconds), kAmber);
    GameObject* bar = Node("TestAdBar", panel, {0.5f, 0.5f}, {600, 16}, {0, -90});
    Fill(bar, {0.03f, 0.03f, 0.05f, 1}, "shape:pill", false);
    GameObject* fill = Node("TestAdElapsed", bar, {0.5f, 0.5f}, {600, 16}, {});
    Image* elapsed = Fill(fill, kAmber, "shape:pill", false);
    elapsed->type = ImageType::Filled;
    elapsed->fillMethod = FillMethod::Horizontal;
    elapsed->SetFillAmount(0);
    s.elapsed = elapsed;
    Label(panel, "TestAdHint", {760, 40}, {0, -150}, 20,
          ad.kind == "rewarded" ? "Closing it before its end earns nothing"
                                : "A test ad of the sandbox network",
          kMuted, false);
    // The close button in the panel's corner: the ad ends now, not watched to its end.
    GameObject* close = Node("CloseTestAd", panel, {0.5f, 0.5f}, {64, 64}, {366, 186});
    Fill(close, {0.42f, 0.45f, 0.52f, 1}, "shape:circle", true);
    Label(close, "CloseTestAdLabel", {64, 64}, {}, 30, "X", kBody);
    // Passing false means a rewarded video earns nothing. The call reaches Refresh, so this card
    // is dropped while its own listener is still running.
    close->AddComponent<Button>()->AddListener([] { AdSandbox::CloseShowing(false); });
    s.card = card;
    s.network = ad.network;
    s.kind = ad.kind;
    Emit(ad.network, ad.kind, true);
}

// Traces the stored names, because the sandbox may already show another ad. Resetting the handle
// at once lets Present build the next card in the same call.
void DropCard() {
    auto& s = S();
    if (GameObject* c = s.card.alive()) Component::Destroy(c);
    s.card.reset();
    Emit(s.network, s.kind, false);
}

// The text is set only when the whole second changes, while the bar moves on each call. With a
// duration of 3 and 0.75 left it stands at 1 - 0.25 = 0.75; a duration of 0 gives a full bar
// instead of a division by zero.
void CountDown() {
    auto& s = S();
    const double left = AdSandbox::ShowingLeft();
    const int seconds = static_cast<int>(std::ceil(left));
    if (seconds != s.shownSeconds) {
        s.shownSeconds = seconds;
        if (Text* t = s.countdown.alive()) t->SetText(CountdownText(s.kind, std::max(seconds, 0)));
    }
    if (Image* bar = s.elapsed.alive())
        bar->SetFillAmount(s.duration > 0 ? static_cast<float>(1 - left / s.duration) : 1.0f);
}

// The network banner's strip, the standard banner's size (320 x 50) at the top in the middle.
void BuildStrip() {
    auto& s = S();
    // The offset of -25 is half the strip's height of 50, counted from the top anchor.
    GameObject* strip = Node("TestAdBanner", Root(), {0.5f, 1}, {320, 50}, {0, -25});
    Fill(strip, {0.08f, 0.09f, 0.12f, 0.96f}, nullptr, true);
    // The name is fixed here, as BannerVisible tells only whether a banner is up, not whose it is.
    Label(strip, "TestAdBannerNetwork", {110, 50}, {-100, 0}, 18, "Google", kBody);
    GameObject* badge = Node("TestAdBannerBadge", strip, {0.5f, 0.5f}, {100, 30}, {10, 0});
    Fill(badge, kAmber, "shape:pill", false);
    Label(badge, "TestAdBannerBadgeText", {100, 30}, {}, 15, "TEST AD", {0.12f, 0.08f, 0, 1});
    Label(strip, "TestAdBannerKind", {90, 50}, {110, 0}, 16, "banner", kMuted, false);
    s.strip = strip;
    Emit("Google", "banner", true);
}

void DropStrip() {
    auto& s = S();
    if (GameObject* g = s.strip.alive()) Component::Destroy(g);
    s.strip.reset();
    Emit("Google", "banner", false);
}

// Builds and drops only on a difference, so Refresh and the frame's system may both run it in one
// frame. The old card goes before the new one is built: when a Google interstitial gives way to a
// Unity rewarded video, the names differ and both steps happen in one call.
void Present() {
    auto& s = S();
    const std::optional<ShownAd> ad = AdSandbox::Showing();
    const bool carded = static_cast<bool>(s.card.alive());
    if (carded && (!ad || ad->network != s.network || ad->kind != s.kind)) DropCard();
    if (ad && !s.card.alive()) BuildCard(*ad);
    if (ad) CountDown();
    const bool banner = AdSandbox::BannerVisible();
    if (banner != static_cast<bool>(s.strip.alive())) banner ? BuildStrip() : DropStrip();
}

}  // namespace

void TestAdView::Refresh() {
    if (S().engine) Present();
}

// The old system id and canvas are used before ViewState is overwritten; afterwards nothing would
// know them, and the old system would go on drawing beside the new one. Card and strip go with the
// canvas, without an "off" trace.
void TestAdView::Install(Engine& engine) {
    auto& s = S();
    if (s.engine == &engine && s.system) engine.RemoveSystem(s.system);
    if (GameObject* c = s.canvas.alive()) Component::Destroy(c);
    s = ViewState{};
    s.engine = &engine;
    // After the waiting routines and delayed calls, where the ads are asked for: an ad shown in a
    // frame has its card in that frame.
    s.system = engine.AddSystem(Phase::AfterWaits, Present);
}

}  // namespace rl::sdk
