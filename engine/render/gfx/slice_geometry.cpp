/*
 * Computes the rectangles and triangles for nine-slice and radial drawing without touching a
 * renderer. SliceNine cuts source and destination along matching grid lines and packs the pieces
 * at the front of a fixed array, whose first `count` entries SnapPiecesToPixels can then round in
 * place. RadialFillTriangles works separately, fanning triangles out from the centre.
 */
#include "engine/render/gfx/slice_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

std::size_t SliceNine(RectF source, Insets border, RectF dest, float border_scale,
                      std::array<SlicePiece, 9>& out) {
  float left = border.left * border_scale;
  float right = border.right * border_scale;
  float top = border.top * border_scale;
  float bottom = border.bottom * border_scale;
  // Two borders of 20 in a width of 30 give a shrink of 0.75, so each becomes 15 and the middle
  // column has no width left. The second test keeps the division away from zero.
  if (left + right > dest.w && left + right > 0) {
    const float shrink = dest.w / (left + right);
    left *= shrink;
    right *= shrink;
  }
  if (top + bottom > dest.h && top + bottom > 0) {
    const float shrink = dest.h / (top + bottom);
    top *= shrink;
    bottom *= shrink;
  }
  // Source cuts use the unscaled border, so a shrunken corner still shows its whole source corner,
  // only smaller.
  const float src_x[4] = {source.x, source.x + border.left, source.Right() - border.right, source.Right()};
  const float src_y[4] = {source.y, source.y + border.top, source.Bottom() - border.bottom, source.Bottom()};
  const float dst_x[4] = {dest.x, dest.x + left, dest.Right() - right, dest.Right()};
  const float dst_y[4] = {dest.y, dest.y + top, dest.Bottom() - bottom, dest.Bottom()};

  std::size_t count = 0;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const RectF s{src_x[col], src_y[row], src_x[col + 1] - src_x[col], src_y[row + 1] - src_y[row]};
      const RectF d{dst_x[col], dst_y[row], dst_x[col + 1] - dst_x[col], dst_y[row + 1] - dst_y[row]};
      if (s.Empty() || d.Empty()) continue;
      out[count++] = {s, d};
    }
  }
  return count;
}

namespace {

// Point where the ray from the centre at `angle` (radians, 0 = up, clockwise) leaves the rectangle.
Vec2 RayToEdge(RectF r, float angle) {
  const Vec2 c = r.Center();
  const float dx = std::sin(angle);
  const float dy = -std::cos(angle);
  const float hx = r.w * 0.5f;
  const float hy = r.h * 0.5f;
  // The ray leaves through whichever side it reaches first, hence the smaller t. For a 100 x 50
  // rectangle at 45 degrees the sides are about 70.7 and 35.4 away, so it exits through the top,
  // 25 right of the centre. A direction nearly parallel to a pair of sides skips that division;
  // sine and cosine are never both near zero, so t is always replaced.
  float t = 1e30f;
  if (std::fabs(dx) > 1e-6f) t = std::min(t, hx / std::fabs(dx));
  if (std::fabs(dy) > 1e-6f) t = std::min(t, hy / std::fabs(dy));
  return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

std::size_t RadialFillTriangles(RectF dest, RectF uv_rect, float amount, std::array<FillVertex, 24>& out) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0 || dest.Empty()) return 0;
  constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
  const float end = amount * kTau;
  const Vec2 c = dest.Center();
  // Breakpoints clockwise from twelve o'clock: edge middles and corners. Between two neighbours
  // the rectangle's outline is straight, so one triangle per span covers it exactly.
  const Vec2 points[9] = {
      {c.x, dest.y},        {dest.Right(), dest.y},  {dest.Right(), c.y}, {dest.Right(), dest.Bottom()},
      {c.x, dest.Bottom()}, {dest.x, dest.Bottom()}, {dest.x, c.y},       {dest.x, dest.y},
      {c.x, dest.y}};
  auto angle_of = [&](Vec2 p) {
    // Swapping the arguments and negating y makes zero point up and angles grow clockwise. The
    // left half comes out negative and is moved up by a full turn.
    float a = std::atan2(p.x - c.x, -(p.y - c.y));
    if (a < 0) a += kTau;
    return a;
  };
  auto uv_of = [&](Vec2 p) {
    return Vec2{uv_rect.x + (p.x - dest.x) / dest.w * uv_rect.w,
                uv_rect.y + (p.y - dest.y) / dest.h * uv_rect.h};
  };
  std::size_t n = 0;
  auto emit = [&](Vec2 a, Vec2 b) {
    out[n++] = {c, uv_of(c)};
    out[n++] = {a, uv_of(a)};
    out[n++] = {b, uv_of(b)};
  };
  // Corner spans: 0-1, 1-2 ... 7-8 (8 spans, the last ending back at twelve o'clock = tau).
  for (int i = 0; i < 8; ++i) {
    const float a0 = i == 0 ? 0.0f : angle_of(points[i]);
    // The last point coincides with the first, so angle_of would give 0 and the final span would
    // count as complete as soon as it was reached.
    const float a1 = i == 7 ? kTau : angle_of(points[i + 1]);
    if (end <= a0) break;
    if (end >= a1) {
      emit(points[i], points[i + 1]);
    } else {
      // In a square, an amount of 0.3 ends at 108 degrees: the spans up to 45 and 90 are whole,
      // the third is cut here, and 9 vertices result.
      emit(points[i], RayToEdge(dest, end));
      break;
    }
  }
  return n;
}

void SnapPiecesToPixels(std::array<SlicePiece, 9>& pieces, std::size_t count, float density) {
  const float d = density > 0 ? density : 1;
  auto snap = [d](float v) { return std::round(v * d) / d; };
  for (std::size_t i = 0; i < count; ++i) {
    RectF& r = pieces[i].dest;
    const float left = snap(r.x), top = snap(r.y), right = snap(r.x + r.w), bottom = snap(r.y + r.h);
    // Size follows from the snapped edges, so a piece from 10.1 to 10.4 at density 1 ends up with
    // no width.
    r = {left, top, right - left, bottom - top};
  }
}

}  // namespace engine
