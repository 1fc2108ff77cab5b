#pragma once
// The 3D pass: the main camera's view of every MeshRenderer and TextMesh, lit by the
// sun with shadows, under a sky with distant hills, fogged with distance, graded by
// the active ColorEffect and drawn onto the window's framebuffer, at the graphics quality
// and render scale in use (platform/render/graphics_quality.h).
#include <memory>
#include <string>

namespace rl {
class Engine;
}

namespace rl::gfx {

class TextCache;

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Makes the meshes and the first program; `defaultFramebufferHasDepth` lets a level without a
    // grading pass draw straight into the window.
    bool Init(bool defaultFramebufferHasDepth, std::string& error);
    // Draws into the default framebuffer of width x height pixels.
    void Draw(Engine& engine, int width, int height, TextCache& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rl::gfx
