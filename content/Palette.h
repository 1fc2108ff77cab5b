#pragma once
// The game's colours in one place, named by their role: the pages and dialogs, the race HUD (which
// the render demo draws too) and the scenery of the track. The content builders take them from here.
#include "platform/ui/color.h"

namespace redline::palette {

using rl::Color;

// ---- pages and dialogs
inline constexpr Color kBackdrop{0.07f, 0.08f, 0.11f, 1};   // behind the splash
inline constexpr Color kShade{0, 0, 0, 0.55f};              // dims what is under a page
inline constexpr Color kPanel{0.06f, 0.08f, 0.13f, 0.94f};  // a page's panel
inline constexpr Color kDialog{0.09f, 0.10f, 0.13f, 1};     // an opaque dialog or promotion page
inline constexpr Color kCard{0.13f, 0.14f, 0.18f, 0.96f};   // a panel raised over the backdrop
inline constexpr Color kRow{0.12f, 0.15f, 0.23f, 0.95f};    // a row of a list on a panel
inline constexpr Color kFrame{0.02f, 0.03f, 0.05f, 1};      // around a picture
inline constexpr Color kNoPicture{1, 1, 1, 0};              // an image slot before its picture

// ---- text
inline constexpr Color kTitle{1.0f, 0.76f, 0.22f, 1};
inline constexpr Color kBody{0.93f, 0.94f, 0.96f, 1};
inline constexpr Color kMuted{0.70f, 0.73f, 0.78f, 1};

// ---- buttons and accents
inline constexpr Color kGreen{0.20f, 0.66f, 0.36f, 1};
inline constexpr Color kBlue{0.22f, 0.50f, 0.92f, 1};
inline constexpr Color kRed{0.85f, 0.22f, 0.2f, 1};
inline constexpr Color kAmber{0.90f, 0.58f, 0.12f, 1};
inline constexpr Color kSlate{0.30f, 0.32f, 0.37f, 1};
inline constexpr Color kPurple{0.55f, 0.3f, 0.9f, 1};
inline constexpr Color kTeal{0.12f, 0.6f, 0.55f, 1};
inline constexpr Color kGold{1, 0.85f, 0.2f, 1};      // rewards, prices, the countdown
inline constexpr Color kCoin{1.0f, 0.78f, 0.15f, 1};  // the coin

// ---- the race HUD
inline constexpr Color kHudPanel{0.05f, 0.07f, 0.12f, 0.72f};
inline constexpr Color kHudTrack{0.05f, 0.07f, 0.12f, 0.6f};  // behind a bar's fill
inline constexpr Color kHudFill{0.3f, 0.85f, 1.0f, 1};        // the progress and boost bars
inline constexpr Color kHudSlot{0.0f, 0.0f, 0.02f, 0.9f};     // the gear gate's channels
inline constexpr Color kDialGlow{0.3f, 0.8f, 1.0f, 0.18f};    // the speedometer's halo
inline constexpr Color kDialFace{0.04f, 0.06f, 0.1f, 0.82f};
inline constexpr Color kDialRim{0.75f, 0.8f, 0.9f, 0.9f};
inline constexpr Color kDialScale{0.92f, 0.95f, 1, 1};            // its ticks
inline constexpr Color kDialRedBand{0.95f, 0.15f, 0.12f, 0.95f};  // the engine's red zone
inline constexpr Color kNeedle{1, 0.3f, 0.15f, 1};
inline constexpr Color kDialHub{0.85f, 0.87f, 0.9f, 1};
inline constexpr Color kReadout{0.45f, 1.0f, 0.55f, 1};         // the speed in figures
inline constexpr Color kDialLabel{0.75f, 0.8f, 0.9f, 1};        // the dial's unit
inline constexpr Color kGatePanel{0.06f, 0.08f, 0.13f, 0.85f};  // behind the gear gate
inline constexpr Color kGearKnob{0.9f, 0.92f, 0.95f, 1};
inline constexpr Color kCoinRim{0.75f, 0.5f, 0.05f, 1};

// ---- the track and the cars
inline constexpr Color kLine{0.95f, 0.95f, 0.93f, 1};   // painted lines, gantries, kerb stripes
inline constexpr Color kCheck{0.05f, 0.05f, 0.05f, 1};  // the chequers of the finish
inline constexpr Color kSteel{0.55f, 0.57f, 0.6f, 1};
inline constexpr Color kConcrete{0.66f, 0.66f, 0.68f, 1};
inline constexpr Color kTrunk{0.36f, 0.25f, 0.16f, 1};
inline constexpr Color kCrown{0.22f, 0.42f, 0.18f, 1};
inline constexpr Color kRoof{0.85f, 0.2f, 0.16f, 1};
inline constexpr Color kTrim{0.08f, 0.08f, 0.09f, 1};  // a car's skirt and spoiler posts
inline constexpr Color kGantry{0.2f, 0.2f, 0.22f, 1};  // the gantries' posts
inline constexpr Color kBarrierStripe{0.2f, 0.35f, 0.8f, 1};
inline constexpr Color kBarrier{0.9f, 0.9f, 0.9f, 1};
inline constexpr Color kKerb{0.85f, 0.12f, 0.1f, 1};
inline constexpr Color kGrass{0.40f, 0.58f, 0.26f, 1};
inline constexpr Color kBulb{1, 0.92f, 0.7f, 1};          // the lamps' light
inline constexpr Color kBoostStrip{0.2f, 0.9f, 1.0f, 1};  // the boost slab
inline constexpr Color kBoostGlow{0.3f, 0.8f, 1.0f, 0.25f};
inline constexpr Color kFanShirts[5] = {{0.85f, 0.2f, 0.2f, 1},
                                        {0.2f, 0.45f, 0.85f, 1},
                                        {0.95f, 0.8f, 0.2f, 1},
                                        {0.95f, 0.95f, 0.95f, 1},
                                        {0.2f, 0.7f, 0.4f, 1}};
// The reward zones past the finish, nearest first (a level's track repeats the first five).
inline constexpr Color kZones[6] = {{0.95f, 0.3f, 0.25f, 1}, {0.98f, 0.6f, 0.2f, 1},  {0.98f, 0.85f, 0.2f, 1},
                                    {0.45f, 0.85f, 0.3f, 1}, {0.25f, 0.7f, 0.95f, 1}, {0.6f, 0.4f, 0.95f, 1}};

}  // namespace redline::palette
