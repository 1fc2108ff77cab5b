/*
 * Supplies the vector and quaternion values, and the arithmetic on them, that poses are built
 * from. Public angles are in degrees and turn into radians only inside the functions. Euler
 * composes three AngleAxis turns, the product of two quaternions chains rotations, and a
 * quaternion times a vector rotates it. Normalized and Inverse return a zero vector or the
 * identity for degenerate input, where a division would give NaN.
 */
#pragma once
// Small vector and rotation types for transforms, physics and rendering.
#include <algorithm>
#include <cmath>

namespace rl {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }

    friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
    friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vec3 operator*(float s, Vec3 a) { return a * s; }
    friend Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }
    Vec3& operator+=(Vec3 b) { return *this = *this + b; }
    Vec3& operator-=(Vec3 b) { return *this = *this - b; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    // Exact comparison of each component; use Near where rounding matters.
    friend bool operator==(Vec3, Vec3) = default;

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 Normalized() const {
        float l = Length();
        return l > 1e-9f ? *this / l : Vec3{};
    }
};

inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 Scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    // t is clamped, so 1.5 gives the same result as 1 and the blend does not overshoot.
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}
inline float Distance(Vec3 a, Vec3 b) {
    return (a - b).Length();
}
inline bool Near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    return (a - b).Length() <= eps;
}

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    // The axis may have any length above the tiny cutoff in Normalized. A quaternion holds half
    // the angle: 90 degrees about up gives h = 45 degrees and about (0, 0.707, 0, 0.707).
    static Quat AngleAxis(float degrees, Vec3 axis) {
        Vec3 n = axis.Normalized();
        float h = degrees * kDeg2Rad * 0.5f, s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }
    // Rotation about z, then x, then y (degrees), the usual order for game objects.
    static Quat Euler(float ex, float ey, float ez) {
        // The rightmost factor acts first, so changing the order of this product changes what the
        // angles mean, and EulerAngles would no longer invert it.
        return AngleAxis(ey, Vec3::up()) * AngleAxis(ex, Vec3::right()) * AngleAxis(ez, Vec3::forward());
    }
    static Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
    Vec3 EulerAngles() const;  // degrees, each in [0, 360)

    // a * b applies b first, then a, and the order matters. World rotation is therefore parent *
    // local.
    friend Quat operator*(Quat a, Quat b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Rotates v with two cross products, which is correct only for a unit quaternion. For 90
    // degrees about up, forward (0, 0, 1) gives t of about (1.414, 0, 0), and the sum is right,
    // (1, 0, 0).
    friend Vec3 operator*(Quat q, Vec3 v) {
        Vec3 u{q.x, q.y, q.z};
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * q.w + Cross(u, t);
    }
    // Divides by the squared length, so it also inverts quaternions that are not of unit length.
    Quat Inverse() const {
        float n = x * x + y * y + z * z + w * w;
        return n > 0 ? Quat{-x / n, -y / n, -z / n, w / n} : identity();
    }
    Quat Normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        return n > 1e-9f ? Quat{x / n, y / n, z / n, w / n} : identity();
    }
    friend bool operator==(Quat, Quat) = default;
};

inline float Dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
// Angle between two rotations in degrees.
inline float Angle(Quat a, Quat b) {
    // The absolute value treats q and -q as the same rotation, and the cap at 1 keeps acos within
    // its domain.
    float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    // The dot product is the cosine of half the angle: 0.7071 gives 45 degrees, doubled to 90.
    return 2.0f * std::acos(d) * kRad2Deg;
}
// Expects unit quaternions; t is clamped to 0..1.
Quat Slerp(Quat a, Quat b, float t);

}  // namespace rl
