#pragma once
// Vector and rotation types for transforms, physics and rendering: GLM's vectors and quaternion
// under the engine's names (x, y, z and w fields, zero vectors and the identity rotation by
// default, the named directions, degrees for angles).
#include <glm/ext/quaternion_float.hpp>
#include <glm/ext/quaternion_trigonometric.hpp>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>

namespace rl {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 : glm::vec2 {
    constexpr Vec2() : glm::vec2(0.0f) {}
    constexpr Vec2(float x, float y) : glm::vec2(x, y) {}
    constexpr Vec2(const glm::vec2& v) : glm::vec2(v) {}

    friend Vec2 operator+(Vec2 a, Vec2 b) { return glm::vec2(a) + glm::vec2(b); }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return glm::vec2(a) - glm::vec2(b); }
    friend Vec2 operator*(Vec2 a, float s) { return glm::vec2(a) * s; }
    friend bool operator==(Vec2 a, Vec2 b) { return glm::vec2(a) == glm::vec2(b); }
};

struct Vec3 : glm::vec3 {
    constexpr Vec3() : glm::vec3(0.0f) {}
    constexpr Vec3(float x, float y, float z) : glm::vec3(x, y, z) {}
    constexpr Vec3(const glm::vec3& v) : glm::vec3(v) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }

    friend Vec3 operator+(Vec3 a, Vec3 b) { return glm::vec3(a) + glm::vec3(b); }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return glm::vec3(a) - glm::vec3(b); }
    friend Vec3 operator-(Vec3 a) { return -glm::vec3(a); }
    friend Vec3 operator*(Vec3 a, float s) { return glm::vec3(a) * s; }
    friend Vec3 operator*(float s, Vec3 a) { return s * glm::vec3(a); }
    friend Vec3 operator/(Vec3 a, float s) { return glm::vec3(a) / s; }
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    Vec3& operator-=(Vec3 b) { return *this = *this - b; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    friend bool operator==(Vec3 a, Vec3 b) { return glm::vec3(a) == glm::vec3(b); }

    float Length() const { return glm::length(glm::vec3(*this)); }
    Vec3 Normalized() const {
        float l = Length();
        return l > 1e-9f ? *this / l : Vec3{};
    }
};

inline float Dot(Vec3 a, Vec3 b) {
    return glm::dot(glm::vec3(a), glm::vec3(b));
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return glm::cross(glm::vec3(a), glm::vec3(b));
}
inline Vec3 Scale(Vec3 a, Vec3 b) {
    return glm::vec3(a) * glm::vec3(b);
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
inline float Distance(Vec3 a, Vec3 b) {
    return glm::distance(glm::vec3(a), glm::vec3(b));
}
inline bool Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    return (a - b).Length() <= eps;
}

struct Quat : glm::quat {
    constexpr Quat() : glm::quat(1, 0, 0, 0) {}
    constexpr Quat(float x, float y, float z, float w) : glm::quat(w, x, y, z) {}
    constexpr Quat(const glm::quat& q) : glm::quat(q) {}

    static constexpr Quat identity() { return {}; }
    static Quat AngleAxis(float degrees, Vec3 axis) {
        return glm::angleAxis(degrees * kDeg2Rad, glm::vec3(axis.Normalized()));
    }
    // Rotation about z, then x, then y (degrees), the usual order for game objects.
    static Quat Euler(float ex, float ey, float ez) {
        return AngleAxis(ey, Vec3::up()) * AngleAxis(ex, Vec3::right()) * AngleAxis(ez, Vec3::forward());
    }
    static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
    Vec3 EulerAngles() const;  // degrees, each in [0, 360)

    // The product, the rotation of a vector, the inverse and the length below keep the engine's
    // own order of operations: GLM sums the same terms in other orders, which moves the last bits
    // of the physics and so of every pose the game traces.
    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    friend Vec3 operator*(Quat q, Vec3 v) {
        Vec3 u{q.x, q.y, q.z};
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * q.w + Cross(u, t);
    }
    Quat Inverse() const {
        float n = x * x + y * y + z * z + w * w;
        return n > 0 ? Quat{-x / n, -y / n, -z / n, w / n} : identity();
    }
    Quat Normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        return n > 1e-9f ? Quat{x / n, y / n, z / n, w / n} : identity();
    }
    friend bool operator==(Quat a, Quat b) { return glm::quat(a) == glm::quat(b); }
};

inline float Dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Angle between two rotations in degrees.
inline float Angle(Quat a, Quat b) {
    float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

}  // namespace rl
