#include "engine/render/PrimitiveMesh.h"

#include <array>
#include <cmath>
#include <numbers>

namespace eng {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kRound = 12;  // segments around round shapes

struct Builder {
  std::vector<Vec3> v;
  /// Adds a triangle wound so that its face looks away from `inside` (a point in the solid).
  void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
    const Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, n) < 1e-14f) return;  // degenerate (the tip of a cone, a pole)
    if (glm::dot(n, (a + b + c) / 3.f - inside) < 0.f) std::swap(b, c);
    v.push_back(a);
    v.push_back(b);
    v.push_back(c);
  }
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
    tri(a, b, c, inside);
    tri(a, c, d, inside);
  }
};

Vec3 ring(float angle, float radius, float y) {
  return Vec3(std::cos(angle) * radius, y, std::sin(angle) * radius);
}
float step(int i, int n) {
  return 2.f * kPi * static_cast<float>(i) / static_cast<float>(n);
}

void box(Builder& b) {
  const Vec3 o(0.f);
  for (int axis = 0; axis < 3; ++axis)
    for (float s : {-0.5f, 0.5f}) {
      const int u = (axis + 1) % 3, w = (axis + 2) % 3;
      std::array<Vec3, 4> c{};
      const float us[4] = {-0.5f, 0.5f, 0.5f, -0.5f}, ws[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
      for (int k = 0; k < 4; ++k) {
        c[k][axis] = s;
        c[k][u] = us[k];
        c[k][w] = ws[k];
      }
      b.quad(c[0], c[1], c[2], c[3], o);
    }
}

// A cube with bevelled edges: the convex hull of the cube's faces pulled in by r at their rims.
void roundedBox(Builder& b) {
  const float r = 0.12f, h = 0.5f, e = 0.5f - r;
  const Vec3 o(0.f);
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
    for (float s : {-1.f, 1.f}) {
      // Main face.
      std::array<Vec3, 4> c{};
      const float us[4] = {-e, e, e, -e}, ws[4] = {-e, -e, e, e};
      for (int k = 0; k < 4; ++k) {
        c[k][axis] = s * h;
        c[k][u] = us[k];
        c[k][w] = ws[k];
      }
      b.quad(c[0], c[1], c[2], c[3], o);
      // Bevel between this face and the faces of axis u (each edge once: only for axis < u's
      // pairing, walked as (axis, u) for every axis, which covers all 12 edges).
      for (float t : {-1.f, 1.f}) {
        Vec3 p0(0.f), p1(0.f), p2(0.f), p3(0.f);
        p0[axis] = s * h, p0[u] = t * e, p0[w] = -e;
        p1[axis] = s * h, p1[u] = t * e, p1[w] = e;
        p2[axis] = s * e, p2[u] = t * h, p2[w] = e;
        p3[axis] = s * e, p3[u] = t * h, p3[w] = -e;
        b.quad(p0, p1, p2, p3, o);
      }
    }
  }
  // Corners.
  for (float x : {-1.f, 1.f})
    for (float y : {-1.f, 1.f})
      for (float z : {-1.f, 1.f})
        b.tri(Vec3(x * h, y * e, z * e), Vec3(x * e, y * h, z * e), Vec3(x * e, y * e, z * h), o);
}

void cylinder(Builder& b) {
  const Vec3 o(0.f);
  for (int i = 0; i < kRound; ++i) {
    const float a0 = step(i, kRound), a1 = step(i + 1, kRound);
    const Vec3 l0 = ring(a0, 0.5f, -0.5f), l1 = ring(a1, 0.5f, -0.5f);
    const Vec3 u0 = ring(a0, 0.5f, 0.5f), u1 = ring(a1, 0.5f, 0.5f);
    b.quad(l0, l1, u1, u0, o);
    b.tri(Vec3(0.f, 0.5f, 0.f), u0, u1, o);
    b.tri(Vec3(0.f, -0.5f, 0.f), l0, l1, o);
  }
}

void cone(Builder& b) {
  const Vec3 inside(0.f, -0.25f, 0.f);
  for (int i = 0; i < kRound; ++i) {
    const float a0 = step(i, kRound), a1 = step(i + 1, kRound);
    const Vec3 l0 = ring(a0, 0.5f, -0.5f), l1 = ring(a1, 0.5f, -0.5f);
    b.tri(Vec3(0.f, 0.5f, 0.f), l0, l1, inside);
    b.tri(Vec3(0.f, -0.5f, 0.f), l0, l1, inside);
  }
}

// A ball of latitude rings around Y; a capsule squeezes the caps to `capHeight` and moves them
// apart by `band` each way, joined by a straight band at the equator.
void ball(Builder& b, int rings, float capHeight, float band) {
  auto point = [&](int i, int k, float shift) {
    const float lat = -kPi / 2.f + kPi * static_cast<float>(k) / static_cast<float>(rings);
    return ring(step(i, kRound), 0.5f * std::cos(lat), std::sin(lat) * capHeight + shift);
  };
  const Vec3 o(0.f);
  for (int k = 0; k < rings; ++k) {
    const float shift = k < rings / 2 ? -band : band;
    for (int i = 0; i < kRound; ++i)
      b.quad(point(i, k, shift), point(i + 1, k, shift), point(i + 1, k + 1, shift),
             point(i, k + 1, shift), o);
  }
  if (band > 0.f)
    for (int i = 0; i < kRound; ++i) {
      const float a0 = step(i, kRound), a1 = step(i + 1, kRound);
      b.quad(ring(a0, 0.5f, -band), ring(a1, 0.5f, -band), ring(a1, 0.5f, band),
             ring(a0, 0.5f, band), o);
    }
}

void plane(Builder& b) {
  b.quad(Vec3(-0.5f, 0.f, -0.5f), Vec3(0.5f, 0.f, -0.5f), Vec3(0.5f, 0.f, 0.5f),
         Vec3(-0.5f, 0.f, 0.5f), Vec3(0.f, -1.f, 0.f));
}

void wedge(Builder& b) {
  const Vec3 inside(0.f, -0.25f, -0.25f);
  const Vec3 bl(-0.5f, -0.5f, 0.5f), br(0.5f, -0.5f, 0.5f);    // front, on the ground
  const Vec3 kl(-0.5f, -0.5f, -0.5f), kr(0.5f, -0.5f, -0.5f);  // back, on the ground
  const Vec3 tl(-0.5f, 0.5f, -0.5f), tr(0.5f, 0.5f, -0.5f);    // back, on top
  b.quad(bl, br, kr, kl, inside);                              // bottom
  b.quad(kl, kr, tr, tl, inside);                              // back
  b.quad(bl, br, tr, tl, inside);                              // slope
  b.tri(bl, kl, tl, inside);                                   // sides
  b.tri(br, kr, tr, inside);
}

void torus(Builder& b) {
  constexpr int kTube = 8;
  const float major = 0.35f, minor = 0.15f;
  auto point = [&](int i, int k) {
    const float a = step(i, kRound), t = step(k, kTube);
    return ring(a, major + minor * std::cos(t), minor * std::sin(t));
  };
  for (int i = 0; i < kRound; ++i) {
    // The tube's centre line between the two rings is inside the solid for both triangles.
    const Vec3 inside = ring((step(i, kRound) + step(i + 1, kRound)) * 0.5f, major, 0.f);
    for (int k = 0; k < kTube; ++k)
      b.quad(point(i, k), point(i + 1, k), point(i + 1, k + 1), point(i, k + 1), inside);
  }
}

std::vector<Vec3> build(Shape s) {
  Builder b;
  switch (s) {
    case Shape::Box:
      box(b);
      break;
    case Shape::RoundedBox:
      roundedBox(b);
      break;
    case Shape::Cylinder:
      cylinder(b);
      break;
    case Shape::Cone:
      cone(b);
      break;
    case Shape::Sphere:
      ball(b, 6, 0.5f, 0.f);
      break;
    case Shape::Capsule:
      ball(b, 6, 0.25f, 0.25f);
      break;
    case Shape::Plane:
      plane(b);
      break;
    case Shape::Wedge:
      wedge(b);
      break;
    case Shape::Torus:
      torus(b);
      break;
  }
  return std::move(b.v);
}

}  // namespace

const std::vector<Vec3>& primitiveMesh(Shape shape) {
  static const std::array<std::vector<Vec3>, kShapeCount> meshes = [] {
    std::array<std::vector<Vec3>, kShapeCount> m;
    for (int i = 0; i < kShapeCount; ++i)
      m[static_cast<std::size_t>(i)] = build(static_cast<Shape>(i));
    return m;
  }();
  const auto i = static_cast<std::size_t>(shape);
  return meshes[i < meshes.size() ? i : 0];
}

}  // namespace eng
