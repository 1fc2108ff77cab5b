/*
 * Each promotion entry hands its own name to Stub and does nothing more; the two that return a
 * value answer false, so a caller learns that no big ad was shown and no news ad is available.
 */
#include "ads/JAdsHandler.h"

#include "ads/Stub.h"

namespace rl {

void JAdsHandler::ShowExitPage() {
    Stub("JAdsHandler.ShowExitPage");
}
void JAdsHandler::ShowExitPage2() {
    Stub("JAdsHandler.ShowExitPage2");
}
bool JAdsHandler::ShowCBigAds() {
    Stub("JAdsHandler.ShowCBigAds");
    return false;
}
bool JAdsHandler::IsNewsAdsAvailable() {
    Stub("JAdsHandler.IsNewsAdsAvailable");
    return false;
}
void JAdsHandler::ShowNewsAds() {
    Stub("JAdsHandler.ShowNewsAds");
}
void JAdsHandler::ShowCBannerAds() {
    Stub("JAdsHandler.ShowCBannerAds");
}
void JAdsHandler::ShowMoreGame() {
    Stub("JAdsHandler.ShowMoreGame");
}
void JAdsHandler::HideAll() {
    Stub("JAdsHandler.HideAll");
}

}  // namespace rl
