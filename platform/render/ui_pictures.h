#pragma once
// Pictures the renderer draws from shapes: give an Image `Picture::Named(name)` with
// one of these names. Each is tinted by the image's colour, antialiased at any size and
// can be filled like any picture (a radial fill of kRing makes a gauge band).
// Any other name is looked for as a PNG file under content/pictures/ (NAME or NAME.png).
namespace rl::ui_pictures {

inline constexpr const char* kCircle = "shape:circle";       // a filled disc
inline constexpr const char* kRing = "shape:ring";           // a ring, 14% of the radius thick
inline constexpr const char* kThinRing = "shape:thin-ring";  // a ring, 5% thick
inline constexpr const char* kRounded = "shape:rounded";     // a rectangle with rounded corners
inline constexpr const char* kPill = "shape:pill";           // fully rounded ends
inline constexpr const char* kPanel = "shape:panel";         // rounded, shaded top to bottom, lit top edge
inline constexpr const char* kGlow = "shape:glow";           // a soft round glow
inline constexpr const char* kKnob = "shape:knob";           // a chrome ball
// A dial needle: broad at the right edge, a point at the left. With its pivot on the right
// edge it points left when not turned, and a clockwise turn (negative z) sweeps it over the top.
inline constexpr const char* kNeedle = "shape:needle";
inline constexpr const char* kTicks = "shape:ticks";         // 48 scale ticks round a circle, every 4th long
inline constexpr const char* kVerticalFade = "shape:vfade";  // opaque at the bottom, clear at the top
inline constexpr const char* kFlame = "shape:flame";         // a flickering flame pointing up
inline constexpr const char* kStar = "shape:star";           // a five-pointed star, a point up

}  // namespace rl::ui_pictures
