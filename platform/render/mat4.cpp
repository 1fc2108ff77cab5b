/*
 * Builds and combines the renderer's transforms for column vectors, so in a product the right-hand
 * matrix acts first. The builders start from the identity that Mat4 defaults to and write only the
 * elements that differ. A point typically passes through Pose, then View, then Perspective or
 * Ortho, and TransformPoint does the final divide. NormalMatrix relies on Inverse, including its
 * fallback for singular matrices.
 */
#include "platform/render/mat4.h"

#include <cmath>

namespace rl::gfx {

// Element (row, c) is row `row` of a times column c of b. The sum goes into a separate matrix, so
// an operand may be the variable the result is assigned to.
Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, c);
            r(row, c) = s;
        }
    return r;
}

Vec3 Mat4::TransformPoint(Vec3 p) const {
    const Mat4& a = *this;
    float x = a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3);
    float y = a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3);
    float z = a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3);
    float w = a(3, 0) * p.x + a(3, 1) * p.y + a(3, 2) * p.z + a(3, 3);
    // For moves, turns and scales w is 1 and the divide changes nothing. With a perspective matrix
    // w is the depth in front of the eye; a point level with the eye has w near 0 and comes back
    // undivided instead of infinite.
    return std::fabs(w) > 1e-12f ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

Mat4 Mat4::Translate(Vec3 t) {
    Mat4 r;
    r(0, 3) = t.x;
    r(1, 3) = t.y;
    r(2, 3) = t.z;
    return r;
}

Mat4 Mat4::Scale(Vec3 s) {
    Mat4 r;
    r(0, 0) = s.x;
    r(1, 1) = s.y;
    r(2, 2) = s.z;
    return r;
}

// Each column is where the rotation sends one axis, which is all a linear map needs.
Mat4 Mat4::Rotate(Quat q) {
    Mat4 r;
    Vec3 cols[3] = {q * Vec3::right(), q * Vec3::up(), q * Vec3::forward()};
    for (int c = 0; c < 3; ++c) {
        r(0, c) = cols[c].x;
        r(1, c) = cols[c].y;
        r(2, c) = cols[c].z;
    }
    return r;
}

Mat4 Mat4::Pose(Vec3 position, Quat rotation, Vec3 scale) {
    // Scale acts first and the move last: at position x = 5 with scale 2 and no rotation, x = 1
    // lands on 7. Moving first would give 12.
    return Translate(position) * Rotate(rotation) * Scale(scale);
}

// Inverts a camera pose without a general inverse, which holds only if right, up and forward are
// unit length and at right angles. With the eye at (0, 0, -10) looking along +z, the origin gets z
// = -10, ten units in front.
Mat4 Mat4::View(Vec3 eye, Vec3 right, Vec3 up, Vec3 forward) {
    // Eye space looks down -z: the engine's forward becomes -z, right stays +x.
    Mat4 r;
    Vec3 rows[3] = {right, up, -forward};
    for (int i = 0; i < 3; ++i) {
        r(i, 0) = rows[i].x;
        r(i, 1) = rows[i].y;
        r(i, 2) = rows[i].z;
        r(i, 3) = -Dot(rows[i], eye);
    }
    return r;
}

// Maps z = -nearZ to -1 and z = -farZ to +1 after the divide. With near 1 and far 3 the z row is
// -2 and -3: z = -1 gives -1 over w = 1, and z = -3 gives 3 over w = 3. Near and far must differ,
// and aspect must not be 0.
Mat4 Mat4::Perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    Mat4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    r(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    r(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
    r(3, 2) = -1;
    // Clears the identity's 1, so that w is exactly -z.
    r(3, 3) = 0;
    return r;
}

// Maps the box to -1..1 on each axis and leaves w at 1. With left 0 and right 200, x is scaled by
// 0.01 and shifted by -1, so 200 lands on 1. Opposite bounds must differ.
Mat4 Mat4::Ortho(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat4 r;
    r(0, 0) = 2 / (right - left);
    r(1, 1) = 2 / (top - bottom);
    r(2, 2) = -2 / (farZ - nearZ);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Mat4 Mat4::Inverse() const {
    // Cofactor expansion (the classic 4x4 inverse).
    const float* a = m.data();
    // A separate result, since every cofactor reads the original elements.
    Mat4 out;
    float* inv = out.m.data();
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Row 0 of the cofactor result times column 0 of this matrix gives the determinant, reusing
    // work already done.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // A singular matrix, such as one with a zero scale on an axis, yields the identity instead of
    // infinities, and the caller is not told. The limit is absolute: a uniform scale of 1e-7 has
    // determinant 1e-21 and counts as singular too.
    if (std::fabs(det) < 1e-20f) return Mat4{};
    for (float& v : out.m) v /= det;
    return out;
}

// Keeps normals perpendicular under uneven scale. With scale (2, 1, 1), normal (1, 1, 0) becomes
// (0.5, 1, 0), still at right angles to the surface direction (1, -1, 0), now (2, -1, 0). The
// results are not unit length.
std::array<float, 9> NormalMatrix(const Mat4& model) {
    Mat4 inv = model.Inverse();
    std::array<float, 9> n{};
    // (M^-1)^T: element (r, c) of the result is inv(c, r).
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) n[static_cast<std::size_t>(c * 3 + r)] = inv(c, r);
    return n;
}

}  // namespace rl::gfx
