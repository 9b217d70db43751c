// Signed-distance shapes for the art generator. Each factory returns a small callable
// (Vec2 -> distance in pixels, negative inside); combinators build bigger shapes from them.
// Distances of combined and deformed shapes are approximate but fine for anti-aliasing.
#pragma once

#include "engine/render/gfx/types.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace engine::art::sdf {

inline float Length(Vec2 v) {
  return std::sqrt(v.x * v.x + v.y * v.y);
}
inline float Dot(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
inline Vec2 Rotated(Vec2 v, float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
constexpr float kPi = std::numbers::pi_v<float>;

inline auto Circle(Vec2 c, float r) {
  return [=](Vec2 p) { return Length(p - c) - r; };
}

// Axis-aligned box with half size `half` and corner radius `radius`.
inline auto Box(Vec2 c, Vec2 half, float radius = 0) {
  return [=](Vec2 p) {
    const float qx = std::fabs(p.x - c.x) - half.x + radius;
    const float qy = std::fabs(p.y - c.y) - half.y + radius;
    return Length({std::max(qx, 0.0f), std::max(qy, 0.0f)}) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

// Ellipse (distance scaled by the smaller radius; good near the edge).
inline auto Ellipse(Vec2 c, Vec2 radii) {
  return [=](Vec2 p) {
    const Vec2 d = p - c;
    const float k0 = Length({d.x / radii.x, d.y / radii.y});
    const float k1 = Length({d.x / (radii.x * radii.x), d.y / (radii.y * radii.y)});
    if (k1 < 1e-6f) return -std::min(radii.x, radii.y);
    return k0 * (k0 - 1) / k1;
  };
}

// A line from a to b with round ends, `r` thick on each side.
inline auto Capsule(Vec2 a, Vec2 b, float r) {
  return [=](Vec2 p) {
    const Vec2 pa = p - a;
    const Vec2 ba = b - a;
    const float h = std::clamp(Dot(pa, ba) / std::max(Dot(ba, ba), 1e-6f), 0.0f, 1.0f);
    return Length(pa - ba * h) - r;
  };
}

// Convex or concave polygon with N points (any winding).
template <std::size_t N>
auto Polygon(std::array<Vec2, N> v) {
  return [=](Vec2 p) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = N - 1; i < N; j = i, ++i) {
      const Vec2 e = v[j] - v[i];
      const Vec2 w = p - v[i];
      const Vec2 b = w - e * std::clamp(Dot(w, e) / std::max(Dot(e, e), 1e-6f), 0.0f, 1.0f);
      d = std::min(d, Dot(b, b));
      const bool c1 = p.y >= v[i].y;
      const bool c2 = p.y < v[j].y;
      const bool c3 = e.x * w.y > e.y * w.x;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
  };
}

// Star with `points` tips between radii r_in and r_out; first tip at angle `rotation` (0 = up).
inline auto Star(Vec2 c, float r_out, float r_in, int points, float rotation = 0) {
  return [=](Vec2 p) {
    const Vec2 q = Rotated(p - c, -rotation);
    const float sector = 2 * kPi / static_cast<float>(points);
    float a = std::atan2(q.x, -q.y);
    a = std::fmod(a + sector * 0.5f + 8 * kPi, sector) - sector * 0.5f;
    const float len = Length(q);
    const Vec2 local{std::fabs(std::sin(a)) * len, std::cos(a) * len};
    // Edge from the tip (0, r_out) to the valley at half a sector.
    const Vec2 tip{0, r_out};
    const Vec2 valley{std::sin(sector * 0.5f) * r_in, std::cos(sector * 0.5f) * r_in};
    const Vec2 e = valley - tip;
    const Vec2 w = local - tip;
    const Vec2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
    const float side = e.x * w.y - e.y * w.x;
    return Length(b) * (side > 0 ? 1.0f : -1.0f);
  };
}

// Heart of about `size` width centred on c.
inline auto Heart(Vec2 c, float size) {
  return [=](Vec2 p) {
    // Classic heart from two circles and a rotated square, in units of `size`.
    const float s = size / 1.2f;
    Vec2 q{std::fabs(p.x - c.x) / s, (c.y - p.y) / s + 0.5f};
    float d;
    if (q.y + q.x > 1.0f) {
      d = Length(q - Vec2{0.25f, 0.75f}) - std::sqrt(2.0f) / 4.0f;
    } else {
      const float m = 0.5f * std::max(q.x + q.y, 0.0f);
      d = std::min(Length(q - Vec2{0, 1}), Length(q - Vec2{m, m})) * ((q.x - q.y < 0) ? -1.0f : 1.0f);
    }
    return d * s;
  };
}

template <class A, class B>
auto Union(A a, B b) {
  return [=](Vec2 p) { return std::min(a(p), b(p)); };
}
template <class A, class B>
auto Intersect(A a, B b) {
  return [=](Vec2 p) { return std::max(a(p), b(p)); };
}
template <class A, class B>
auto Subtract(A a, B b) {
  return [=](Vec2 p) { return std::max(a(p), -b(p)); };
}
// Blends two shapes with a rounded join of about k pixels.
template <class A, class B>
auto SmoothUnion(A a, B b, float k) {
  return [=](Vec2 p) {
    const float da = a(p);
    const float db = b(p);
    const float h = std::clamp(0.5f + 0.5f * (db - da) / k, 0.0f, 1.0f);
    return db + (da - db) * h - k * h * (1 - h);
  };
}
// Grows (positive) or shrinks (negative) a shape.
template <class A>
auto Expand(A a, float by) {
  return [=](Vec2 p) { return a(p) - by; };
}
template <class A>
auto Translate(A a, Vec2 by) {
  return [=](Vec2 p) { return a(p - by); };
}
// Turns a shape clockwise by `radians` about `centre`.
template <class A>
auto Rotate(A a, Vec2 centre, float radians) {
  return [=](Vec2 p) { return a(centre + Rotated(p - centre, -radians)); };
}

}  // namespace engine::art::sdf
