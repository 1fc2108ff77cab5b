#pragma once
// The UI pass: the UI draw list over the 3D view, in screen pixels. Rectangles,
// pictures (tinted, cut by their fill, radial fills swept here), texts, and a few
// pictures drawn from shapes rather than files (see ui_pictures.h), so a HUD can
// have round dials and soft panels without shipped art. Objects turned about the
// screen axis (a speedometer needle) are drawn turned about their pivots.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/rect_transform.h"

namespace rl::gfx {

class TextCache;

class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    bool Init(std::string& error);
    // Draws the running engine's UI onto the window's framebuffer of this size. Pictures with
    // pixels are uploaded at most 4 ms a frame (a picture is drawn once it is all there).
    void Draw(Vec2 screen, TextCache& text);
    // The milliseconds the last Draw spent uploading pictures.
    double UploadMs() const;
    // A screenshot's draw waits for every picture.
    void SetUploadsUnbounded(bool unbounded);
    // A small dark panel of text lines over everything, at the top in the middle under the HUD's
    // top rows, scaled with the screen as the game's canvases are (the frame-time overlay).
    void DrawPanel(Vec2 screen, TextCache& text, const std::vector<std::string>& lines);
    // Where DrawPanel puts that panel (screen pixels, origin bottom-left); empty without lines.
    static Rect PanelRect(Vec2 screen, TextCache& text, const std::vector<std::string>& lines);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rl::gfx
