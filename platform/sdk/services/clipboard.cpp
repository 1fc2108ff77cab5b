/*
 * Routes text either to SDL's clipboard or to a string kept in the current context. Desktop()
 * decides afresh on each call, so Set and Text agree only while SDL's video state stays the same.
 */
#include "platform/sdk/services/clipboard.h"

#include <SDL.h>

#include "platform/core/context.h"
#include "platform/core/trace.h"
#include "platform/sdk/services/services.h"

namespace rl::sdk {
namespace {

struct ClipboardState {
    std::string text;
};

ClipboardState& S() {
    return Context::Current().Service<ClipboardState>();
}

bool Desktop() {
    return Services::SetUp().desktop && SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

bool Clipboard::Set(const std::string& text) {
    const bool ok = Desktop() ? SDL_SetClipboardText(text.c_str()) == 0 : true;
    if (ok) S().text = text;
    Trace::Emit("clipboard", {{"text", text}, {"ok", ok}});
    return ok;
}

std::string Clipboard::Text() {
    if (!Desktop()) return S().text;
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL allocates the returned text, so it is copied first and then released here.
    SDL_free(text);
    return out;
}

}  // namespace rl::sdk
