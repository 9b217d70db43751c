// Pure geometry behind the device's nine-slice and partial-fill drawing, kept apart from SDL so it can
// be reasoned about (and tested) on its own.
#pragma once

#include "engine/render/gfx/types.h"

#include <array>
#include <cstddef>

namespace engine {

// One piece of a nine-slice draw: copy `source` (texture pixels) to `dest` (logical pixels).
struct SlicePiece {
  RectF source;
  RectF dest;
};

// Cuts a nine-slice draw into at most nine pieces. Corners keep their size (times border_scale);
// when the destination is smaller than two borders, the borders shrink together so they still fit.
// Pieces with no area are left out. Returns how many entries of `out` were filled.
std::size_t SliceNine(RectF source, Insets border, RectF dest, float border_scale,
                      std::array<SlicePiece, 9>& out);

// Moves every piece's edges to whole device pixels (`density` device pixels per logical pixel).
// Neighbouring pieces share their edges, so they still meet exactly: no thin seam where a
// fractional edge is blended twice (a popup scaling in lands on fractional positions all the time).
void SnapPiecesToPixels(std::array<SlicePiece, 9>& pieces, std::size_t count, float density);

// A vertex of a filled shape: position in logical pixels, texture coordinate in 0..1.
struct FillVertex {
  Vec2 position;
  Vec2 uv;
};

// Triangles (three vertices each) covering the part of `dest` that a radial fill of `amount`
// (0..1) shows: clockwise from twelve o'clock around the centre. `uv_rect` is the source rectangle
// in normalised texture coordinates. At most 8 triangles. Returns the vertex count written.
std::size_t RadialFillTriangles(RectF dest, RectF uv_rect, float amount, std::array<FillVertex, 24>& out);

}  // namespace engine
