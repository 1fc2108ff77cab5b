#pragma once
// The game window: an SDL2 window with an OpenGL 3.3 core context. It turns the
// mouse, keyboard, gamepad and focus changes into the engine's input stream,
// draws the scene and the UI once a frame, and writes screenshots.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace rl {

class Engine;

struct WindowOptions {
    int width = 1280;
    int height = 720;
    std::string title = "Redline";
    bool vsync = true;
    // SDL falls back to drawing offscreen when there is no window system; that counts as
    // a display only when asked for (a screenshot run, or SDL_VIDEODRIVER naming it).
    bool allowOffscreen = false;
    // Runs a console command for a key (A: autoshift); false when it is not registered.
    std::function<bool(const std::vector<std::string>& words)> command;
};

class Window {
public:
    // Opens the window; without a display (no video driver, no GL context) returns
    // nullptr and says why in `error`.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands the events since the last call to the engine's input queue. False once
    // the player closed the window.
    bool PollEvents(Engine& engine);
    // Draws the scene and the UI and presents the frame (frame phase 7). Without
    // vsync that waits for the display the frame rate is held at 60 per second here. Each second traces
    // `frame` with the second's frame times, and the render scale follows them (graphics_quality.h).
    void Render(Engine& engine);
    // The run is over: traces `frames` with the figures of every frame after the first.
    void EndRun();
    // Draws the current state again, at the full render scale, and writes it as a PNG; an error
    // message on failure.
    std::optional<std::string> SaveScreenshot(Engine& engine, const std::string& path);

    // Drawable size in pixels.
    Vec2 size() const;
    // Fullscreen (the desktop's size) or windowed, kept in the profile under "Fullscreen" ("On" /
    // "Off") and taken up again at the next start; F11 and Alt+Enter switch it. Traced as
    // `fullscreen` {on}.
    void SetFullscreen(bool on);
    bool fullscreen() const;
    // F11 or Alt+Enter: the keys that switch fullscreen.
    static bool IsFullscreenKey(int keycode, int modifiers);

    // Where the frame-time overlay lies over the UI while it is shown (screen pixels, origin
    // bottom-left); nullopt while it is hidden.
    std::optional<Rect> OverlayRect();

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rl
