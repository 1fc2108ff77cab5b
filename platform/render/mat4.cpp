/*
 * Builds the renderer's matrices by handing the engine's vectors and quaternions to GLM, whose
 * column vectors make the rightmost factor of a product act first.
 */
#include "platform/render/mat4.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>

#include <cmath>
#include <cstring>

namespace rl::gfx {

Vec3 Mat4::TransformPoint(Vec3 p) const {
    const glm::vec4 v = glm::mat4(*this) * glm::vec4(p, 1.0f);
    // With w near zero the divide has no finite result, so xyz comes back undivided; for affine
    // matrices w is 1 and the divide changes nothing.
    return std::fabs(v.w) > 1e-12f ? Vec3{v.x / v.w, v.y / v.w, v.z / v.w} : Vec3{v.x, v.y, v.z};
}

Mat4 Mat4::Translate(Vec3 t) {
    return glm::translate(glm::mat4(1.0f), glm::vec3(t));
}

Mat4 Mat4::Scale(Vec3 s) {
    return glm::scale(glm::mat4(1.0f), glm::vec3(s));
}

Mat4 Mat4::Rotate(Quat q) {
    return glm::mat4_cast(glm::quat(q));
}

Mat4 Mat4::Pose(Vec3 position, Quat rotation, Vec3 scale) {
    return Translate(position) * Rotate(rotation) * Scale(scale);
}

Mat4 Mat4::View(Vec3 eye, Vec3 right, Vec3 up, Vec3 forward) {
    // Eye space looks down -z: the engine's forward becomes -z, right stays +x. The three are
    // the rows of the rotation.
    const glm::mat4 rotation(glm::transpose(glm::mat3(glm::vec3(right), glm::vec3(up), -glm::vec3(forward))));
    // The translation multiplies on the right, so the eye moves to the origin before the axes
    // turn.
    return glm::translate(rotation, -glm::vec3(eye));
}

Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    return glm::perspective(fovYDegrees * kDeg2Rad, aspect, nearZ, farZ);
}

Mat4 Mat4::Ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
    return glm::ortho(left, right, bottom, top, nearZ, farZ);
}

Mat4 Mat4::Inverse() const {
    return glm::inverse(glm::mat4(*this));
}

std::array<float, 9> NormalMatrix(const Mat4& model) {
    // A model scaled by (2, 1, 1) needs its normals scaled by (0.5, 1, 1) to stay perpendicular;
    // the results are not unit length.
    const glm::mat3 n = glm::inverseTranspose(glm::mat3(glm::mat4(model)));
    std::array<float, 9> out;
    std::memcpy(out.data(), &n[0][0], sizeof out);
    return out;
}

}  // namespace rl::gfx
