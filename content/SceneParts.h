#pragma once
// Building blocks of the scenes' object trees: UI elements placed at an anchor of their parent's
// rect, and shapes placed in their parent's space.
#include <string>

#include "platform/core/gameobject.h"
#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/text_mesh.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace redline::parts {

// An object with a rect transform: `size` at `pos` from `anchor`.
rl::GameObject* Ui(rl::GameObject* parent, const std::string& name, rl::Vec2 anchor, rl::Vec2 size,
                   rl::Vec2 pos);

// A picture (or a plain rectangle) that lets presses through.
rl::Image* Img(rl::GameObject* parent, const std::string& name, rl::Vec2 anchor, rl::Vec2 size, rl::Vec2 pos,
               rl::Color color, const char* picture = nullptr);

// A text of `px` pixels that lets presses through.
rl::Text* Txt(rl::GameObject* parent, const std::string& name, rl::Vec2 anchor, rl::Vec2 size, rl::Vec2 pos,
              int px, const std::string& text, rl::TextAlign align = rl::TextAlign::MiddleCenter,
              bool bold = true);

// A shape of `size` at `pos`; no parent places it in the world.
rl::MeshRenderer* Mesh(rl::GameObject* parent, const std::string& name, rl::MeshRenderer::Shape shape,
                       rl::Color color, rl::Vec3 size, rl::Vec3 pos);

// A text standing in the world, outlined so it reads against the scenery.
rl::TextMesh* Label(rl::GameObject* parent, const std::string& name, const std::string& text, float size,
                    rl::Color color, rl::Vec3 pos);

}  // namespace redline::parts
