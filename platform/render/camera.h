#pragma once
// The view the renderer draws from. The main camera is the active camera on an
// object tagged "MainCamera", else the first active one.
#include "platform/core/component.h"
#include "platform/ui/color.h"

namespace rl {

// What the camera shows where no shape is drawn: the sky (and its sun), or a plain colour (a camera
// under full-screen pages, which draws no world).
enum class CameraClearFlags { Skybox, SolidColor };

class Camera : public Component {
public:
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor = {0.08f, 0.09f, 0.12f, 1};  // with SolidColor
    float fieldOfView = 60;                            // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000;
    Color skyTop = {0.30f, 0.48f, 0.78f, 1};
    Color skyHorizon = {0.98f, 0.80f, 0.62f, 1};  // also the fog colour
    float fogStart = 60;                          // metres where the fog begins, and where it is complete
    float fogEnd = 420;

    static Camera* main();
};

}  // namespace rl
