#pragma once
// The unit shapes MeshRenderer draws, as triangle lists with normals. Triangles wind
// counter-clockwise seen from outside (their cross product points out of the shape).
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

namespace rl::gfx {

struct Vertex {
    Vec3 position;
    Vec3 normal;
};

std::vector<Vertex> BuildShape(MeshRenderer::Shape shape);

}  // namespace rl::gfx
