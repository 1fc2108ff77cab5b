/*
 * Fills the hub's free-credit page with its offers and ties each button to what a press runs. The
 * page is reached through the JAdsHandler on the framework object, and the JFreeCredit component
 * is added to it here. Sign-in and share buttons call the JAllCalls facade, while subscribing and
 * watching go to the page component through a reference checked at each press. Four of the buttons
 * are also stored in that component's fields.
 */
#include "content/FreeCreditContent.h"

#include <functional>
#include <string>

#include "content/Palette.h"
#include "content/SceneParts.h"
#include "hub/JAdsHandler.h"
#include "hub/JAllCalls.h"
#include "platform/core/gameobject.h"
#include "platform/render/ui_pictures.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "services/JFreeCredit.h"

namespace redline {
namespace {

using rl::Color;
using namespace palette;
using rl::GameObject;
using rl::Vec2;

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec2 kButton{360, 78};

// The maker's videos that the watch button picks from.
constexpr const char* kVideos[6] = {
    "https://video.invalid/watch?v=redline-launch", "https://video.invalid/watch?v=redline-gears",
    "https://video.invalid/watch?v=redline-boost",  "https://video.invalid/watch?v=redline-garage",
    "https://video.invalid/watch?v=redline-night",  "https://video.invalid/watch?v=redline-finals",
};

// A control named after what it runs, with its caption and the coins it offers.
rl::Button* Offer(GameObject* parent, const std::string& name, Vec2 pos, Color color,
                  const std::string& caption, const std::string& coins, std::function<void()> action) {
    // On a face that runs from -180 to 180, the caption's box covers -170 to 70 and the coins' box
    // 63 to 173, so a wider caption needs both changed.
    rl::Image* face = parts::Img(parent, name, kCentre, kButton, pos, color, rl::ui_pictures::kPill);
    face->raycastTarget = true;
    GameObject* g = &face->gameObject();
    parts::Txt(g, name + "Label", kCentre, {kButton.x - 120, kButton.y}, {-50, 0}, 24, caption);
    parts::Txt(g, name + "Coins", kCentre, {110, kButton.y}, {kButton.x / 2 - 62, 0}, 24, coins)->color = {
        1.0f, 0.82f, 0.25f, 1};
    auto* b = g->AddComponent<rl::Button>();
    b->AddListener(std::move(action));
    return b;
}

}  // namespace

// Nothing is built when the framework, its JAdsHandler or the page is absent, so the hub must have
// its page first. Each call adds another JFreeCredit and another set of buttons, so one call per
// page is enough.
void BuildFreeCreditContent(GameObject* framework) {
    auto* hub = framework ? framework->GetComponent<rl::JAdsHandler>() : nullptr;
    GameObject* page = hub ? hub->freeCreditPage.get() : nullptr;
    if (!page) return;
    rl::Transform* area = page->transform().Find("freeCreditPagePanel/freeCreditContent");
    GameObject* content = area ? &area->gameObject() : page;

    auto* credit = page->AddComponent<rl::JFreeCredit>();
    // The component's own list sets the number of rounds, so it must not hold more than the six
    // entries of kVideos.
    for (std::size_t i = 0; i < credit->youTubeVideoUrl.size(); ++i) credit->youTubeVideoUrl[i] = kVideos[i];
    rl::Ref<rl::JFreeCredit> self(credit);
    // Wraps a method of the page component as a button action. The reference is checked at the
    // press, so a press after the component is gone does nothing.
    auto onPage = [self](void (rl::JFreeCredit::*op)()) {
        return [self, op] {
            if (rl::JFreeCredit* c = self.alive()) (c->*op)();
        };
    };

    const float left = -200, right = 200;
    credit->signInG = Offer(content, "signInG", {left, 120}, kBlue, "SIGN IN", "+250",
                            [] { rl::JAllCalls::SignInGoogle(); });
    credit->signInF =
        Offer(content, "signInF", {right, 120}, kBlue, "LOG IN", "", [] { rl::JAllCalls::SignInFacebook(); });
    // It has the same place as the subscribe button below, so showing it again means moving one of
    // them.
    credit->signInF->gameObject().SetActive(false);  // there is no social login
    credit->subscribeYT = Offer(content, "subscribeYT", {right, 120}, kRed, "SUBSCRIBE", "+1000",
                                onPage(&rl::JFreeCredit::OnYoutubeSubscribeBy));
    credit->watchBtn = Offer(content, "watchBtn", {left, 0}, kRed, "WATCH A VIDEO", "+50",
                             onPage(&rl::JFreeCredit::WatchYouTubeVideo));
    Offer(content, "WhatsAppGroupShareToGetCoins", {right, 0}, kGreen, "SHARE TO A GROUP", "+1000",
          [] { rl::JAllCalls::WhatsAppGroupShareToGetCoins(); });
    Offer(content, "WhatsAppNormalShareToGetCoins", {left, -120}, kTeal, "SHARE TO A FRIEND", "+200",
          [] { rl::JAllCalls::WhatsAppNormalShareToGetCoins(); });
    parts::Txt(content, "freeCreditNote", kCentre, {360, 78}, {right, -120}, 20,
               "Come back to the game to collect", rl::TextAlign::MiddleCenter, false)
        ->color = kMuted;
}

}  // namespace redline
