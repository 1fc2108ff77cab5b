/*
 * Builds a card from UI objects on the panel that AwayPage::Open returns: a title, a mock player
 * screen, the page's address, its hint and a button. The objects hang off that panel and no
 * pointer to them is kept after the call, so closing goes through AwayPage alone, from the button.
 */
#include "platform/sdk/services/video_site.h"

#include "platform/core/gameobject.h"
#include "platform/sdk/services/away_page.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace rl::sdk {

void VideoSite::Show(const VideoPage& page) {
    GameObject* panel = AwayPage::Open("videoSite", {720, 470});
    // Everything below needs the panel as its parent, so a null one ends the call before anything
    // is built.
    if (!panel) return;
    AwayPage::Label(panel, "videoSiteTitle", {0, 190}, {660, 50}, 34, page.title, {1, 0.78f, 0.25f, 1})
        ->bold = true;
    // The player's screen of the video app: a dark frame with a play mark.
    GameObject* screen = GameObject::Create("videoSiteScreen", &panel->transform());
    screen->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {420, 200}, {0, 45});
    screen->AddComponent<Image>()->color = {0.02f, 0.02f, 0.03f, 1};
    GameObject* play = GameObject::Create("videoSitePlay", &screen->transform());
    play->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {84, 84}, {});
    auto* mark = play->AddComponent<Image>();
    mark->color = {0.85f, 0.16f, 0.16f, 1};
    mark->picture = Picture::Named("shape:circle");
    // The circle is decoration and takes no pointer hits of its own.
    mark->raycastTarget = false;
    AwayPage::Label(play, "videoSitePlayMark", {4, 0}, {84, 84}, 40, "\u25B6");
    AwayPage::Label(panel, "videoSiteUrl", {0, -78}, {660, 30}, 18, page.url, {0.55f, 0.7f, 0.95f, 1});
    AwayPage::Label(panel, "videoSiteHint", {0, -112}, {660, 30}, 20, page.hint, {0.68f, 0.71f, 0.78f, 1});
    AwayPage::Button(panel, "CloseVideoSite", "BACK TO THE GAME", {0, -180}, {320, 64},
                     {0.3f, 0.32f, 0.38f, 1}, [] { AwayPage::Close(); });
}

}  // namespace rl::sdk
