#include "platform/render/meshes.h"

#include <cmath>

namespace rl::gfx {
namespace {

using Shape = MeshRenderer::Shape;

struct Builder {
    std::vector<Vertex> v;

    // A flat triangle; its normal comes from the winding.
    void Tri(Vec3 a, Vec3 b, Vec3 c) {
        Vec3 n = Cross(b - a, c - a).Normalized();
        v.push_back({a, n});
        v.push_back({b, n});
        v.push_back({c, n});
    }
    // A flat quad a-b-c-d, counter-clockwise seen from outside.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A prism from a bottom and a top outline, four corners each in the order -x-z, +x-z,
    // +x+z, -x+z (an order whose cross product points down).
    void Prism(const Vec3 (&lo)[4], const Vec3 (&hi)[4]) {
        Quad(lo[0], lo[1], lo[2], lo[3]);  // faces down as given
        Quad(hi[3], hi[2], hi[1], hi[0]);
        for (int i = 0; i < 4; ++i) {
            int j = (i + 1) % 4;
            Quad(lo[j], lo[i], hi[i], hi[j]);
        }
    }
};

std::vector<Vertex> Box() {
    Builder b;
    const float h = 0.5f;
    b.Prism({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}},
            {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}});
    return b.v;
}

std::vector<Vertex> Cabin() {
    Builder b;
    const float h = 0.5f;
    // The roof is narrower and set back from the nose: a raked windscreen at +z, a
    // shorter slope at the back.
    const float tx = 0.40f, tzBack = -0.30f, tzFront = 0.12f;
    b.Prism({{-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}},
            {{-tx, h, tzBack}, {tx, h, tzBack}, {tx, h, tzFront}, {-tx, h, tzFront}});
    return b.v;
}

std::vector<Vertex> Wedge() {
    Builder b;
    const float h = 0.5f;
    Vec3 lb{-h, -h, -h}, rb{h, -h, -h}, rf{h, -h, h}, lf{-h, -h, h};
    Vec3 lt{-h, h, -h}, rt{h, h, -h};
    b.Quad(lb, rb, rf, lf);  // bottom
    b.Quad(lf, rf, rt, lt);  // the slope
    b.Quad(rb, lb, lt, rt);  // back
    b.Tri(lb, lf, lt);       // left side
    b.Tri(rb, rt, rf);       // right side
    return b.v;
}

std::vector<Vertex> Cylinder() {
    std::vector<Vertex> v;
    constexpr int kSegments = 32;
    const float r = 0.5f, h = 0.5f;
    auto at = [&](int i) {
        float a = 2 * kPi * static_cast<float>(i) / kSegments;
        return Vec3{0, std::cos(a) * r, std::sin(a) * r};
    };
    for (int i = 0; i < kSegments; ++i) {
        Vec3 p0 = at(i), p1 = at(i + 1);
        Vec3 n0 = p0.Normalized(), n1 = p1.Normalized();
        Vec3 a{-h, p0.y, p0.z}, b{h, p0.y, p0.z}, c{h, p1.y, p1.z}, d{-h, p1.y, p1.z};
        // Smooth sides: one normal per rim point. Going from angle i to i+1 turns
        // from +y towards +z, so (d - a) x (c - a) points outwards.
        v.push_back({a, n0});
        v.push_back({d, n1});
        v.push_back({c, n1});
        v.push_back({a, n0});
        v.push_back({c, n1});
        v.push_back({b, n0});
        // End caps.
        v.push_back({{h, 0, 0}, Vec3::right()});
        v.push_back({b, Vec3::right()});
        v.push_back({c, Vec3::right()});
        v.push_back({{-h, 0, 0}, -Vec3::right()});
        v.push_back({d, -Vec3::right()});
        v.push_back({a, -Vec3::right()});
    }
    return v;
}

std::vector<Vertex> Sphere() {
    std::vector<Vertex> v;
    constexpr int kRings = 8, kSegments = 14;
    auto at = [](int ring, int seg) {
        float th = kPi * static_cast<float>(ring) / kRings;
        float ph = 2 * kPi * static_cast<float>(seg) / kSegments;
        return Vec3{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
    };
    for (int i = 0; i < kRings; ++i)
        for (int j = 0; j < kSegments; ++j) {
            Vec3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // From the pole down (+ring) and around towards +z (+seg): a, d, c is outward.
            // At the poles one of the two triangles has no area and is left out.
            if (i > 0)
                for (Vec3 p : {a, d, c}) v.push_back({p * 0.5f, p});
            if (i < kRings - 1)
                for (Vec3 p : {a, c, b}) v.push_back({p * 0.5f, p});
        }
    return v;
}

std::vector<Vertex> Plane() {
    Builder b;
    const float h = 0.5f;
    b.Quad({-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h});
    return b.v;
}

std::vector<Vertex> QuadXY() {
    Builder b;
    const float h = 0.5f;
    b.Quad({-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0});
    return b.v;
}

}  // namespace

std::vector<Vertex> BuildShape(Shape shape) {
    switch (shape) {
        case Shape::Box:
            return Box();
        case Shape::Cylinder:
            return Cylinder();
        case Shape::Sphere:
            return Sphere();
        case Shape::Plane:
        case Shape::Blob:
            return Plane();
        case Shape::Quad:
            return QuadXY();
        case Shape::Cabin:
            return Cabin();
        case Shape::Wedge:
            return Wedge();
    }
    return Box();
}

}  // namespace rl::gfx
