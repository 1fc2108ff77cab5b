#pragma once
// The layout check behind `call layoutcheck`: whether every control a player can reach on the screen is
// whole, in view and free. For each control a player could press now (controls.h) that lies on a
// canvas and does not fill the whole screen (a tap-anywhere backdrop), as the UI draws at one screen
// size:
//  - a control that no press within it reaches (all of it lies under a page's shade, a lock, another
//    page) is out of the player's reach and not looked at further;
//  - its rectangle lies on the screen;
//  - a press anywhere within it reaches it, and nothing that is not part of it is drawn over it
//    (a full-screen tint aside), the frame-time overlay and the other `covers` included;
//  - it lies over no text drawn under it (a panel's title, say), but for its own ancestors' and
//    those under a page's shade over the whole screen (the page the control is on is over them);
//  - the texts that belong to it (its caption) lie within it, as the renderer lays them out.
// And every text drawn, a control's or not, takes no more lines than its box holds (a line wrapped
// onto a second that runs into what lies under the box).
// Each fault is one line: "NAME: what is wrong".
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/text_cache.h"
#include "platform/ui/rect_transform.h"

namespace rl {

class Engine;

struct LayoutReport {
    int checked = 0;  // controls within the player's reach that were looked at
    std::vector<std::string> problems;
};

// `covers` are drawn over the UI by the window itself (name and screen rectangle).
LayoutReport CheckLayout(const Engine& engine, Vec2 screen, gfx::TextCache& text,
                         const std::vector<std::pair<std::string, Rect>>& covers);

}  // namespace rl
