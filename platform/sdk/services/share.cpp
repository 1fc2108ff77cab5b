/*
 * Shows a share as a page inside the game instead of passing it to another app. Share first
 * applies the configured picture failure, then records the share and calls ShowSheet, which builds
 * the page on an AwayPage panel. The copy button runs Copy, which sets the clipboard and on a
 * desktop may write the picture to the profile directory, then reports on the page. Share returns
 * without waiting for the player to press anything.
 */
#include "platform/sdk/services/share.h"
#include "platform/sdk/services/analytics.h"

// The writer's functions stay private to this file, so another part may build its own copy.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <filesystem>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/sdk/services/away_page.h"
#include "platform/sdk/services/clipboard.h"
#include "platform/sdk/services/services.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace rl::sdk {
namespace {

// A name wins over the size. An unnamed picture of 256 by 128 pixels gives 256x128, and one with
// neither name nor pixels gives the same empty text as no picture.
std::string Describe(const std::shared_ptr<const Picture>& p) {
    if (!p) return "";
    if (!p->name.empty()) return p->name;
    if (p->hasPixels()) return std::to_string(p->w) + "x" + std::to_string(p->h);
    return "";
}

// COPY TEXT: the clipboard, and on a desktop the picture as a file beside the profile. Says whether
// the text reached the clipboard.
bool Copy(const ShareContent& content) {
    const bool copied = Clipboard::Set(content.text);
    std::string note = copied ? "the text is on the clipboard" : "the clipboard cannot be reached";
    const auto& dir = Services::SetUp().profileDir;
    // A picture known only by name has no pixels to write. The file name is fixed, so a later copy
    // replaces the earlier picture.
    if (Services::SetUp().desktop && content.picture && content.picture->hasPixels() && !dir.empty()) {
        const auto file = dir / "shared-picture.png";
        const Picture& p = *content.picture;
        // Four bytes per pixel, rows without padding: a width of 140 gives a stride of 560. The
        // call returns 0 on failure; the note then leaves the picture out, and the result still
        // tells only about the text.
        if (stbi_write_png(file.c_str(), p.w, p.h, 4, p.rgba.data(), p.w * 4) != 0)
            note += "; the picture is " + file.string();
    }
    Debug::Log("share: " + note);
    return copied;
}

void ShowSheet(const ShareContent& content) {
    GameObject* panel = AwayPage::Open("shareSheet", {720, 470});
    if (!panel) return;
    const Color muted{0.68f, 0.71f, 0.78f, 1};
    AwayPage::Label(panel, "shareTitle", {0, 190}, {660, 50}, 34, "Share " + content.caption,
                    {1, 0.78f, 0.25f, 1})
        ->bold = true;
    AwayPage::Label(panel, "shareHint", {0, 145}, {660, 30}, 19,
                    "Copy the text, send it to your friends, then come back", muted);
    // The message as the other app gets it, with the picture beside it (one made of pixels; a
    // named one is the app's to find).
    GameObject* box = GameObject::Create("shareMessage", &panel->transform());
    box->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {660, 190}, {0, 20});
    box->AddComponent<Image>()->color = {0.05f, 0.06f, 0.09f, 1};
    float textX = 0, textW = 620;
    // Measured from the box's middle, the picture covers -310 to -170 and the text, narrowed to
    // 460 around 80, covers -150 to 310, leaving a gap of 20. Without pixels the text takes -310
    // to 310.
    if (content.picture && content.picture->hasPixels()) {
        GameObject* pic = GameObject::Create("sharePicture", &box->transform());
        pic->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {140, 140}, {-240, 0});
        auto* img = pic->AddComponent<Image>();
        img->picture = content.picture;
        img->raycastTarget = false;
        textX = 80, textW = 460;
    }
    auto* text = AwayPage::Label(box, "shareText", {textX, 0}, {textW, 170}, 20, content.text);
    text->alignment = TextAlign::MiddleLeft;
    Ref<Text> copied(AwayPage::Label(panel, "shareCopied", {0, -105}, {660, 30}, 19, "", muted));
    // The content is captured by value, since the caller's object may be gone by the time of the
    // press. The label is held as a Ref and checked for the same reason.
    AwayPage::Button(panel, "CopyShareText", "COPY TEXT", {-150, -175}, {250, 64}, {0.2f, 0.62f, 0.36f, 1},
                     [content, copied] {
                         const bool ok = Copy(content);
                         if (Text* t = copied.alive())
                             t->SetText(ok ? "Copied: paste it where you share" : "No clipboard here");
                     });
    AwayPage::Button(panel, "CloseShareSheet", "CLOSE", {150, -175}, {250, 64}, {0.3f, 0.32f, 0.38f, 1},
                     [] { AwayPage::Close(); });
}

}  // namespace

std::optional<std::string> NativeShare::Share(const ShareContent& content) {
    // Returns before the trace, so a failed share leaves only a log line and an analytics event. A
    // text-only share passes even with sharePictureFails set.
    if (content.picture && Services::Config().sharePictureFails) {
        Debug::Log("share: the picture cannot be attached");
        analytics::Analytics::LogEvent("share", {{"kind", std::string("picture")}, {"ok", false}});
        return "the picture cannot be attached";
    }
    Trace::Emit(
        "share",
        {{"caption", content.caption}, {"text", content.text}, {"picture", Describe(content.picture)}});
    analytics::Analytics::LogEvent(
        "share", {{"kind", std::string(content.picture ? "picture" : "text")}, {"ok", true}});
    ShowSheet(content);
    return std::nullopt;
}

}  // namespace rl::sdk
