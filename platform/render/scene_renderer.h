#pragma once
// The 3D pass: the main camera's view of every MeshRenderer and TextMesh, lit by the
// sun with shadows, under a sky with distant hills, fogged with distance, graded by
// the active ColorEffect and drawn onto the window's framebuffer.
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

    bool Init(std::string& error);
    // Draws into the default framebuffer of width x height pixels.
    void Draw(Engine& engine, int width, int height, TextCache& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rl::gfx
