#include "platform/sdk/services/share.h"
#include "platform/sdk/services/analytics.h"

#include <SDL.h>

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

#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/sdk/services/services.h"

namespace rl::sdk {
namespace {

std::string Describe(const std::shared_ptr<const Picture>& p) {
    if (!p) return "";
    if (!p->name.empty()) return p->name;
    if (p->hasPixels()) return std::to_string(p->w) + "x" + std::to_string(p->h);
    return "";
}

// The desktop's side of a share: the clipboard, and the picture as a file beside the profile.
void ToDesktop(const ShareContent& content) {
    std::string note;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(content.text.c_str()) == 0)
        note = "the text is on the clipboard";
    else
        note = "the clipboard cannot be reached";
    const auto& dir = Services::SetUp().profileDir;
    if (content.picture && content.picture->hasPixels() && !dir.empty()) {
        const auto file = dir / "shared-picture.png";
        const Picture& p = *content.picture;
        if (stbi_write_png(file.c_str(), p.w, p.h, 4, p.rgba.data(), p.w * 4) != 0)
            note += "; the picture is " + file.string();
    }
    Debug::Log("share: " + note);
}

}  // namespace

std::optional<std::string> NativeShare::Share(const ShareContent& content) {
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
    if (Services::SetUp().desktop) ToDesktop(content);
    return std::nullopt;
}

}  // namespace rl::sdk
