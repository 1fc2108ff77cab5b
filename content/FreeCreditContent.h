#pragma once
// The free-credit page's content, on the hub's `freeCreditPage` (its "freeCreditContent" area): the
// page component `JFreeCredit` and its controls `signInG` (the game-services sign-in), `signInF`
// (hidden: the game has no social login), `subscribeYT` (the channel, judged by the page), `watchBtn`
// (one of the maker's videos), `WhatsAppGroupShareToGetCoins` and `WhatsAppNormalShareToGetCoins`
// (the facade's share rewards).
namespace rl {
class GameObject;
}

namespace redline {

void BuildFreeCreditContent(rl::GameObject* framework);

}  // namespace redline
