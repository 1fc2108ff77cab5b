#pragma once
// A procedural shape drawn at its object's pose. Content builds cars, roads and
// roadside props out of these; the renderer draws every one that is active and
// enabled, so hiding the object hides the shape.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/color.h"

namespace rl {

class MeshRenderer : public Component {
public:
    enum class Shape {
        Box,       // unit cube centred on the origin
        Cylinder,  // radius 0.5, length 1 along x (a wheel: its axle is x)
        Sphere,    // diameter 1
        Plane,     // 1 x 1 in x/z, facing up (+y)
        Quad,      // 1 x 1 in x/y, facing back (-z), towards a camera looking along +z
        Cabin,     // a car cabin: a box whose top narrows, with a slanted windscreen at +z
        Wedge,     // a ramp: full height at -z, nothing at +z
        Blob,      // a soft dark disc on the ground under its object (contact shadow), 1 x 1 in x/z
    };
    // Surface detail computed in the shader, in world units (patternScale metres per cell).
    enum class Pattern {
        None,
        Checker,  // two-tone squares (finish line, gantry); the second tone is patternColor
        Asphalt,  // fine speckle and wear
        Grass,    // mown stripes and noise
        Glass,    // side faces tinted like windows, the top keeps the body colour (cabins)
        Spokes,   // a rim with spokes on the end caps, so a turning wheel shows it turns
    };

    Shape shape = Shape::Box;
    Color color = Color::white();
    Vec3 size = Vec3::one();     // scales the unit shape (after the object's own scale)
    Vec3 offset = Vec3::zero();  // moves the shape in the object's space
    float emissive = 0;          // 0: lit; 1: glows in its own colour (booster strip, lamps)
    float shininess = 0.2f;      // 0 matte .. 1 glossy paint
    bool castShadow = false;
    Pattern pattern = Pattern::None;
    Color patternColor = Color::black();
    float patternScale = 1;
};

}  // namespace rl
