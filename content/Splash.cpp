/*
 * Builds the splash and the consent scene in code and registers both builders with the engine by
 * name. Each builder starts from the same camera and canvas, then adds its pictures and texts
 * under the canvas. The splash fades its content in and leaves the work of moving on to a
 * SplashLoader component. The consent scene creates its SignInPage component first, because the
 * buttons need a reference to it. It hands that component its three hidden panels last, once they
 * are complete.
 */
#include "content/Splash.h"

#include <algorithm>
#include <string>

#include "content/Palette.h"
#include "content/SceneParts.h"
#include "game/shell/SignInPage.h"
#include "game/shell/SplashLoader.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace redline {
namespace {

using namespace parts;
using rl::Color;
using namespace palette;
using rl::GameObject;
using rl::Vec2;
namespace pic = rl::ui_pictures;

// Passed to the part helpers as the anchor, so positions in these scenes are offsets from the
// parent's centre, with y growing upwards.
constexpr Vec2 kCentre{0.5f, 0.5f};

// A full-screen canvas over a dark backdrop, seen by a camera that draws no world.
GameObject* Screen() {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<rl::Camera>();
    // The camera clears to the same colour as the Backdrop picture below, which is why BuildSplash
    // can switch that picture off without the screen changing.
    camera->clearFlags = rl::CameraClearFlags::SolidColor;
    camera->backgroundColor = kBackdrop;
    GameObject* root = GameObject::Create("Canvas");
    root->AddComponent<rl::Canvas>()->fitReference = true;
    root->AddComponent<rl::RectTransform>()->Stretch();
    // The size given here is zero; the Stretch on the next line is what makes the picture cover
    // the canvas.
    rl::Image* back = Img(root, "Backdrop", kCentre, {0, 0}, {}, kBackdrop);
    back->gameObject().GetComponent<rl::RectTransform>()->Stretch();
    return root;
}

// Draws the stripe before the word, 52 units below the word's centre: a `y` of 250 puts the stripe
// at 198, above the consent panels, whose top edge is at 130.
void Logo(GameObject* root, float y) {
    Img(root, "LogoStripe", kCentre, {520, 8}, {0, y - 52}, kRed, pic::kPill);
    Txt(root, "Logo", kCentre, {700, 120}, {0, y}, 96, "REDLINE")->color = kBody;
}

// A pill button whose press calls `action` on the scene's page while it exists.
void Button(GameObject* parent, const std::string& name, Vec2 size, Vec2 pos, Color color,
            const std::string& caption, void (SignInPage::*action)(), rl::Ref<SignInPage> page) {
    rl::Image* img = Img(parent, name, kCentre, size, pos, color, pic::kPill);
    img->raycastTarget = true;
    // The listener keeps its own copies of the reference and the method pointer, since it runs
    // long after this function has returned. Once the page is gone, `get` gives null and a press
    // does nothing.
    img->gameObject().AddComponent<rl::Button>()->AddListener([page, action] {
        if (SignInPage* p = page.get()) (p->*action)();
    });
    Txt(&img->gameObject(), name + "Label", kCentre, size, {}, 26, caption);
}

// Fades its canvas group in over the first moments of the scene. The splash's first frame is its
// backdrop alone (the camera's clear): the window shows at once, and the logo's drawing, with
// what the driver prepares for it, falls on the frames after.
class FadeIn : public rl::Component {
public:
    static constexpr float kSeconds = 0.3f;
    void Update() override {
        auto* group = gameObject().GetComponent<rl::CanvasGroup>();
        if (!group) return;
        // Alpha is set before the time is added, so the first update still shows nothing. At 60
        // frames a second the updates give 0, 0.056, 0.111 and so on, reaching 1 after about 0.3
        // seconds; the clamp holds it there afterwards.
        group->alpha = std::clamp(elapsed_ / kSeconds, 0.0f, 1.0f);
        elapsed_ += static_cast<float>(rl::Time::deltaTime());
    }

private:
    float elapsed_ = 0;
};

void BuildSplash() {
    GameObject* root = Screen();
    // The camera clears to the backdrop's colour: the splash needs no backdrop picture.
    if (GameObject* backdrop = root->Find("Backdrop")) backdrop->SetActive(false);
    GameObject* content = GameObject::Create("SplashContent", &root->transform());
    content->AddComponent<rl::RectTransform>()->Stretch();
    // Starts at zero so that the content is invisible even before FadeIn's first update. The logo,
    // tagline and bar must be children of this object to fade with it.
    content->AddComponent<rl::CanvasGroup>()->alpha = 0;
    content->AddComponent<FadeIn>();
    Logo(content, 40);
    Txt(content, "Tagline", kCentre, {700, 40}, {0, -40}, 26, "Shift late. Stay out of the red.",
        rl::TextAlign::MiddleCenter, false)
        ->color = kMuted;
    Img(content, "LoadingBar", kCentre, {360, 10}, {0, -140}, kSlate, pic::kPill);
    GameObject* loader = GameObject::Create("SplashLoader");
    auto* splash = loader->AddComponent<SplashLoader>();
    // The lookup happens once, while the scene is being built, so an object of that name has to
    // exist by then for the loader to receive it.
    if (rl::Engine* e = rl::Engine::Current()) splash->adsParents = e->Find("JAdsFramework", true);
}

void BuildSignInPage() {
    GameObject* root = Screen();
    Logo(root, 250);
    // The page sits on an object of its own, outside the canvas, so hiding the panels does not
    // switch the component off with them.
    auto* page = GameObject::Create("SignInPage")->AddComponent<SignInPage>();
    rl::Ref<SignInPage> ref(page);

    // Both pages start hidden; the page shows them only to a player who has not accepted yet.
    GameObject* privacy =
        &Img(root, "privacyPage", kCentre, {600, 380}, {-250, -60}, kCard, pic::kPanel)->gameObject();
    Txt(privacy, "PrivacyTitle", kCentre, {540, 50}, {0, 140}, 34, "Before you race")->color = kTitle;
    Txt(privacy, "PrivacyText", kCentre, {520, 140}, {0, 50}, 22,
        "Redline shows ads and keeps your progress on this device. Read the terms of use and the privacy "
        "policy, then accept to play.",
        rl::TextAlign::MiddleCenter, false)
        ->color = kBody;
    // The two links share a row: 250 wide and centred at -135 and 135, they cover -260 to -10 and
    // 10 to 260, leaving a gap of 20 inside the 600 wide panel.
    Button(privacy, "TermsOfUse", {250, 56}, {-135, -50}, kSlate, "Terms of use", &SignInPage::TermsOfUse,
           ref);
    Button(privacy, "PrivacyPolicy", {250, 56}, {135, -50}, kSlate, "Privacy policy",
           &SignInPage::PrivacyPolicy, ref);
    Button(privacy, "Continue", {300, 64}, {-85, -135}, kGreen, "ACCEPT", &SignInPage::Continue, ref);
    Button(privacy, "Close", {150, 64}, {170, -135}, {0.62f, 0.20f, 0.20f, 1}, "Quit", &SignInPage::Close,
           ref);
    privacy->SetActive(false);

    // Stands beside the privacy panel so that both can be shown together. That one covers x from
    // -550 to 50 and this one from 90 to 550, which leaves 40 between them; widening either means
    // moving the other.
    GameObject* signIn =
        &Img(root, "signInPage", kCentre, {460, 380}, {320, -60}, kCard, pic::kPanel)->gameObject();
    Txt(signIn, "SignInTitle", kCentre, {420, 50}, {0, 140}, 34, "Your garage")->color = kTitle;
    Txt(signIn, "SignInText", kCentre, {400, 110}, {0, 60}, 22,
        "Accept the terms and sign in to keep achievements and the leaderboard, or race as a guest "
        "(asked again next time).",
        rl::TextAlign::MiddleCenter, false)
        ->color = kBody;
    Button(signIn, "onSigIn", {340, 64}, {0, -40}, kBlue, "ACCEPT & SIGN IN", &SignInPage::onSigIn, ref);
    Button(signIn, "OnGuest", {340, 64}, {0, -125}, kSlate, "PLAY AS GUEST", &SignInPage::OnGuest, ref);
    signIn->SetActive(false);

    GameObject* loading = Ui(root, "loadingObj", kCentre, {600, 80}, {0, -120});
    Txt(loading, "LoadingText", kCentre, {600, 60}, {0, 20}, 30, "Loading the garage...")->color = kBody;
    Img(loading, "LoadingBar", kCentre, {360, 10}, {0, -30}, kRed, pic::kPill);
    loading->SetActive(false);

    // Gives the page the panels it is to show and hide. A panel replaced above must be assigned
    // here too, or the page keeps no link to it.
    page->privacyPage = privacy;
    page->signInPage = signIn;
    page->loadingObj = loading;
}

}  // namespace

void RegisterSplashScenes() {
    rl::Engine::RegisterScene("Splash", BuildSplash);
    rl::Engine::RegisterScene("SignInPage", BuildSignInPage);
}

}  // namespace redline
