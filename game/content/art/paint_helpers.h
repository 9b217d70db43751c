// Shared strokes of the game's look: the inked "sticker" outline, body shading and glossy highlight.
#pragma once

#include "game/content/art/art_tools.h"
#include "game/content/art/palette.h"

namespace game::art {

inline constexpr float kOutline = 3.0f;

// Dark outline, then the body shaded from `light` (near `light_at`) to `dark` over `reach` pixels.
template <class Shape>
void PaintSticker(Canvas& c, RectF area, const Shape& shape, ColorF light, ColorF dark, Vec2 light_at,
                  float reach, float outline = kOutline) {
  c.Fill(Grow(area, outline + 2), sdf::Expand(shape, outline), Brush::Solid(palette::kInk));
  c.Fill(area, shape, Brush::Radial(light_at, reach, light, dark));
}

// A soft white gloss inside the shape, shaped like the ellipse at `at` with `radii`.
template <class Shape>
void PaintGloss(Canvas& c, RectF area, const Shape& shape, Vec2 at, Vec2 radii, float alpha = 0.45f) {
  c.FillClipped(area, sdf::Ellipse(at, radii), sdf::Expand(shape, 2),
                Brush::Solid(WithAlpha(palette::kWhite, alpha)), 3);
}

// A drop shadow under a shape (soft, offset down).
template <class Shape>
void PaintDropShadow(Canvas& c, RectF area, const Shape& shape, float drop, float blur, float alpha = 0.35f) {
  c.Glow(Grow(area, blur * 2 + drop), sdf::Translate(sdf::Expand(shape, kOutline), Vec2{0, drop}),
         WithAlpha(palette::kInk, alpha), blur);
}

// Eyes looking towards +x: white, pupil, glint. `angry` tilts brows down to the middle.
inline void PaintEye(Canvas& c, Vec2 at, Vec2 radii, float pupil, Vec2 look) {
  const auto white = sdf::Ellipse(at, radii);
  c.Fill(Around(at, radii.y + 6), sdf::Expand(white, 2), Brush::Solid(palette::kInk));
  c.Fill(Around(at, radii.y + 2), white, Brush::Solid(palette::kEyeWhite));
  const Vec2 pc = at + look;
  c.FillClipped(Around(at, radii.y + 2), sdf::Circle(pc, pupil), white, Brush::Solid(palette::kInk));
  c.Fill(Around(pc, pupil), sdf::Circle(pc + Vec2{pupil * 0.35f, -pupil * 0.4f}, pupil * 0.33f),
         Brush::Solid(palette::kWhite));
}

}  // namespace game::art
