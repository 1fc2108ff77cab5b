/*
 * Offers a text with the store link to the native share sheet, first with the icon and then alone,
 * so a share fails only after both attempts return an error.
 */
#include "services/JFacebook.h"

#include "platform/core/log.h"
#include "platform/sdk/services/share.h"
#include "services/StoreLinks.h"

namespace rl {

void JFacebook::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

std::string JFacebook::ShareText() {
    return StoreWebLink() + "\n" +
           "Try this awesome game,  I am Enjoying a lot playing this game with friends ";
}

bool JFacebook::OnShareNative() {
    const std::string text = ShareText();
    auto error = sdk::NativeShare::Share({.caption = gameName, .text = text, .picture = icon});
    if (!error) return true;
    // Without the picture, the link still goes out.
    error = sdk::NativeShare::Share({.caption = gameName, .text = text});
    if (!error) return true;
    // Only the second attempt's error is logged; it has overwritten the first.
    Debug::Log("share: " + *error);
    return false;
}

}  // namespace rl
