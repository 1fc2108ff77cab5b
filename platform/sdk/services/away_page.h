#pragma once
// Another app on the screen. On a phone a share sheet or the video app puts the game in the
// background, and the game's return to the foreground is what it measures a share or a watch by.
// On a desktop nothing leaves the game, so a page over it stands in for the other app: while one
// shows, the game has lost the focus and its clock holds (as under a full-screen ad), and the
// page's close is the return: the game regains the focus. A return by other means (the window's
// focus coming back, after the player went to another program, or a script's `focus gained`)
// ends the page too. One page shows at a time: a new one replaces the one showing, and the game
// stays away. The pages are kept across scene changes, over every canvas of the game.
#include <functional>
#include <string>

#include "platform/core/math.h"
#include "platform/ui/color.h"

namespace rl {
class GameObject;
class Text;
}  // namespace rl

namespace rl::sdk {

class AwayPage {
public:
    // Shows a page named `name` (the game loses the focus, unless a page already took it) and
    // returns its panel of `size` canvas units, centred on the screen, for the caller to fill.
    // nullptr without a running engine.
    static GameObject* Open(const std::string& name, Vec2 size);
    // Closes the page showing: the game regains the focus. Nothing without one.
    static void Close();
    // The name of the page showing, empty for none.
    static std::string Showing();

    // A line of text on a panel, centred at `pos` from the panel's centre.
    static Text* Label(GameObject* panel, const std::string& name, Vec2 pos, Vec2 size, int px,
                       const std::string& text, Color color = Color::white());
    // A button named after what it does, with its caption.
    static GameObject* Button(GameObject* panel, const std::string& name, const std::string& caption,
                              Vec2 pos, Vec2 size, Color color, std::function<void()> action);

    // Services side: forgets the page of an earlier run.
    static void Start();
};

}  // namespace rl::sdk
