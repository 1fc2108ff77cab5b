#pragma once
// Column-major 4x4 matrices for the renderer (the layout OpenGL reads): GLM's, identity by default,
// with the constructors the renderer names.
#include <glm/mat4x4.hpp>

#include <array>

#include "platform/core/math.h"

namespace rl::gfx {

struct Mat4 : glm::mat4 {
    Mat4() : glm::mat4(1.0f) {}
    Mat4(const glm::mat4& m) : glm::mat4(m) {}

    float& operator()(int row, int col) { return (*this)[col][row]; }
    float operator()(int row, int col) const { return (*this)[col][row]; }
    const float* data() const { return &(*this)[0][0]; }

    friend Mat4 operator*(const Mat4& a, const Mat4& b) { return glm::mat4(a) * glm::mat4(b); }
    Vec3 TransformPoint(Vec3 p) const;  // with the perspective divide

    static Mat4 Translate(Vec3 t);
    static Mat4 Scale(Vec3 s);
    static Mat4 Rotate(Quat q);
    static Mat4 Pose(Vec3 position, Quat rotation, Vec3 scale);
    // A view looking along `forward` (the engine's +z) with `up` as the screen's up; the
    // engine's x stays the screen's right.
    static Mat4 View(Vec3 eye, Vec3 right, Vec3 up, Vec3 forward);
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    static Mat4 Ortho(float left, float right, float bottom, float top, float nearZ, float farZ);
    Mat4 Inverse() const;
};

// The upper 3x3 of a model matrix's inverse transpose, for normals (column-major).
std::array<float, 9> NormalMatrix(const Mat4& model);

}  // namespace rl::gfx
