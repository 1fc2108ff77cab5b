#pragma once
// The social SDK's component: the native share sheet with the game's store link. The social login,
// friends and invitations are not part of the game: those operations are empty and the player is
// never logged in.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/ui/picture.h"

namespace rl {

class JFacebook : public Component {
public:
    static inline Ref<JFacebook> instance;

    std::shared_ptr<const Picture> icon;               // the picture attached to shares
    std::shared_ptr<const Picture> _UserProfileImage;  // handed out as the player's profile picture
    std::string gameName = "Redline";                  // the share sheet's caption

    void Awake() override { instance = this; }
    void OnDestroy() override;

    // Opens the share sheet (text only when the picture cannot be attached); false when no sheet
    // opened.
    bool OnShareNative();
    bool PostMsg() { return OnShareNative(); }
    bool IsLoggedIn() const { return false; }
    void SignIn() {}
    void SignOut() {}
    void GetUserData() {}
    void GetFriendList() {}

    // The share text: the game's page in the store on the web, a line break, and the invitation.
    static std::string ShareText();
};

}  // namespace rl
