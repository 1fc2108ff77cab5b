#pragma once
// What the sandbox networks show, as their SDKs' test ads look: each full-screen ad a card over the
// whole screen (the network's name, "TEST AD", the kind of ad, the seconds until it ends and a
// close button `CloseTestAd`), the network banner a strip at its place at the top of the screen.
// Closing a card before its countdown has run out closes the ad not watched to its end (a video
// closed early earns nothing); at the end the sandbox closes it by itself. The game's frames run on
// underneath (its clock stands still while an ad has the screen, as the sandbox has it).
//
// The views are the SDKs' own, on a canvas in front of every other, kept across scene changes, made
// in the window and headless alike; their texts are not traced as the game's are. Each view traces
// `adview` {network, kind: interstitial | rewarded | banner, on} as it shows and goes (a skippable
// video is an interstitial).
namespace rl {
class Engine;
}

namespace rl::sdk {

class TestAdView {
public:
    // Starts presenting the sandbox's ads on `engine` (AdSandbox::Install does), afresh.
    static void Install(Engine& engine);
    // The views brought in line with the sandbox at once: the sandbox calls it as an ad takes the
    // screen or leaves it and as the banner comes or goes, so a view shows in the frame its ad does.
    static void Refresh();
};

}  // namespace rl::sdk
