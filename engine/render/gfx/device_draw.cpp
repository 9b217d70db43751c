// The device's draw calls. Each one turns into a few SDL render commands; none allocates.
#include "engine/core/log.h"
#include "engine/render/gfx/graphics_device.h"
#include "engine/render/gfx/slice_geometry.h"
#include "engine/render/gfx/text_cache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Every field goes to the nearest whole number on its own, halves away from zero, so a width of
// 0.4 becomes 0. ApplyClip has to allow for that.
SDL_Rect ToSdlRect(RectF r) {
  return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)),
          static_cast<int>(std::lround(r.w)), static_cast<int>(std::lround(r.h))};
}

SDL_FRect ToSdlFRect(RectF r) {
  return {r.x, r.y, r.w, r.h};
}

// w and h must be the texture's size as Resolve reports it, since the result is in texture pixels.
RectF WholeIfEmpty(RectF source, int w, int h) {
  if (source.Empty()) return {0, 0, static_cast<float>(w), static_cast<float>(h)};
  return source;
}

// SDL keeps these values on the texture until they are set again, so each path that draws a
// texture sets them first; otherwise the tint of an earlier draw could carry over.
void SetTint(SDL_Texture* texture, Rgba8 tint) {
  SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(texture, tint.a);
}

}  // namespace

// The shared end of every unrotated texture draw here: plain sprites, nine-slice pieces, straight
// fills and text. Callers that leave out opaque get blending.
void GraphicsDevice::CopyPiece(SDL_Texture* texture, RectF source, RectF dest, Rgba8 tint, bool opaque) {
  SetTint(texture, tint);
  // An opaque picture drawn at full opacity covers what is under it: copied, not blended (the
  // software renderer's copy is several times quicker than its per-pixel blend).
  SDL_SetTextureBlendMode(texture, opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // SDL_RenderCopyF takes its source in whole texels, so only the destination keeps fractions: a
  // source 33.3 wide reads 33 texels.
  const SDL_Rect src = ToSdlRect(source);
  const SDL_FRect dst = ToSdlFRect(dest);
  SDL_RenderCopyF(renderer_, texture, &src, &dst);
  ++draw_calls_;
}

void GraphicsDevice::Draw(const SpriteDraw& sprite) {
  int w = 0;
  int h = 0;
  bool opaque = false;
  SDL_Texture* texture = Resolve(sprite.texture, &w, &h, &opaque);
  // A destroyed or null id resolves to nullptr and leaves w and h at 0, so this test has to come
  // before the divisions by w and h below.
  if (texture == nullptr || sprite.tint.a == 0 || sprite.dest.Empty()) return;
  const RectF source = WholeIfEmpty(sprite.source, w, h);
  if (sprite.rotation_deg == 0 && !sprite.flip_x && !sprite.flip_y) {
    CopyPiece(texture, source, sprite.dest, sprite.tint, opaque);
    return;
  }
  // An earlier CopyPiece may have left this texture in plain copy mode, which would ignore the
  // tint's alpha and see-through texels.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // Turned or mirrored sprites are drawn as textured triangles: the same on every renderer, and the
  // software renderer draws them without the scratch surfaces its rotating copy would allocate.
  const float u0 = source.x / static_cast<float>(w);
  const float v0 = source.y / static_cast<float>(h);
  const float u1 = source.Right() / static_cast<float>(w);
  const float v1 = source.Bottom() / static_cast<float>(h);
  // A flip swaps texture coordinates and leaves the corners alone, so the picture mirrors inside
  // dest wherever the pivot is. With u running from 0 to 0.5, flip_x gives left 0.5 and right 0.
  const float left = sprite.flip_x ? u1 : u0;
  const float right = sprite.flip_x ? u0 : u1;
  const float top = sprite.flip_y ? v1 : v0;
  const float bottom = sprite.flip_y ? v0 : v1;
  const Vec2 pivot{sprite.dest.x + sprite.pivot.x * sprite.dest.w,
                   sprite.dest.y + sprite.pivot.y * sprite.dest.h};
  const float radians = sprite.rotation_deg * 0.017453292519943295f;
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  // Turns a corner about the pivot. As y points down, positive angles go clockwise: at 90 degrees
  // a point 10 to the right of the pivot lands 10 below it.
  auto place = [&](float x, float y) {
    const float dx = x - pivot.x;
    const float dy = y - pivot.y;
    return SDL_FPoint{pivot.x + dx * c - dy * s, pivot.y + dx * s + dy * c};
  };
  const SDL_Color color{sprite.tint.r, sprite.tint.g, sprite.tint.b, sprite.tint.a};
  const Vec2 middle = sprite.dest.Center();
  // Four triangles around the middle: the software renderer would turn a two-triangle rectangle
  // back into a mirrored copy (which allocates), so the quad is kept from looking like one.
  const SDL_Vertex quad[5] = {
      {place(sprite.dest.x, sprite.dest.y), color, {left, top}},
      {place(sprite.dest.Right(), sprite.dest.y), color, {right, top}},
      {place(sprite.dest.Right(), sprite.dest.Bottom()), color, {right, bottom}},
      {place(sprite.dest.x, sprite.dest.Bottom()), color, {left, bottom}},
      {place(middle.x, middle.y), color, {(left + right) * 0.5f, (top + bottom) * 0.5f}},
  };
  // Each triple is the middle vertex (4) and the two ends of one side; the last one closes the
  // ring from corner 3 back to corner 0.
  static constexpr int kIndices[12] = {4, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0};
  // The tint already travels in the vertex colours, so the texture's own modulation goes back to
  // white.
  SetTint(texture, colors::kWhite);
  SDL_RenderGeometry(renderer_, texture, quad, 5, kIndices, 12);
  ++draw_calls_;
}

// Splits the picture into at most nine pieces in a fixed array. Each piece goes through CopyPiece
// and so counts as its own draw call.
void GraphicsDevice::DrawSliced(const SlicedDraw& sliced) {
  int w = 0;
  int h = 0;
  bool opaque = false;
  SDL_Texture* texture = Resolve(sliced.texture, &w, &h, &opaque);
  if (texture == nullptr || sliced.tint.a == 0 || sliced.dest.Empty()) return;
  std::array<SlicePiece, 9> pieces;
  const std::size_t count =
      SliceNine(WholeIfEmpty(sliced.source, w, h), sliced.border, sliced.dest, sliced.border_scale, pieces);
  float sx = 1;
  float sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  // The scale is real pixels per logical pixel, the larger of the two axes and at least 1: a
  // window at 1.5 passes 1.5, one shrunk to 0.5 passes 1.
  SnapPiecesToPixels(pieces, count, std::max(1.0f, std::max(sx, sy)));
  for (std::size_t i = 0; i < count; ++i)
    CopyPiece(texture, pieces[i].source, pieces[i].dest, sliced.tint, opaque);
}

// Straight fills cut source and dest by the same fraction, so the picture is uncovered rather than
// squeezed: amount 0.25 copies 25 of 100 texels into 50 of 200 pixels.
void GraphicsDevice::DrawFilled(const FilledDraw& filled) {
  int w = 0;
  int h = 0;
  SDL_Texture* texture = Resolve(filled.texture, &w, &h);
  const float amount = std::clamp(filled.amount, 0.0f, 1.0f);
  if (texture == nullptr || filled.tint.a == 0 || filled.dest.Empty() || amount <= 0) return;
  const RectF source = WholeIfEmpty(filled.source, w, h);
  switch (filled.method) {
    case FillMethod::Horizontal: {
      const RectF src{source.x, source.y, source.w * amount, source.h};
      const RectF dst{filled.dest.x, filled.dest.y, filled.dest.w * amount, filled.dest.h};
      CopyPiece(texture, src, dst, filled.tint);
      return;
    }
    case FillMethod::Vertical: {
      // With y down, the part kept starts above the bottom edge: for dest y 100, height 80 and
      // amount 0.25 it runs from 160 to 180.
      const RectF src{source.x, source.Bottom() - source.h * amount, source.w, source.h * amount};
      const RectF dst{filled.dest.x, filled.dest.Bottom() - filled.dest.h * amount, filled.dest.w,
                      filled.dest.h * amount};
      CopyPiece(texture, src, dst, filled.tint);
      return;
    }
    case FillMethod::Radial: {
      // SDL_RenderGeometry wants texture coordinates as fractions of the texture, not in texels.
      const RectF uv{source.x / static_cast<float>(w), source.y / static_cast<float>(h),
                     source.w / static_cast<float>(w), source.h / static_cast<float>(h)};
      std::array<FillVertex, 24> triangles;
      const std::size_t n = RadialFillTriangles(filled.dest, uv, amount, triangles);
      std::array<SDL_Vertex, 24> vertices;
      const SDL_Color color{filled.tint.r, filled.tint.g, filled.tint.b, filled.tint.a};
      for (std::size_t i = 0; i < n; ++i) {
        vertices[i].position = {triangles[i].position.x, triangles[i].position.y};
        vertices[i].color = color;
        vertices[i].tex_coord = {triangles[i].uv.x, triangles[i].uv.y};
      }
      SetTint(texture, colors::kWhite);
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      // Without an index list, each three vertices in a row form a triangle, so n counts vertices
      // and the arrays hold up to eight triangles.
      SDL_RenderGeometry(renderer_, texture, vertices.data(), static_cast<int>(n), nullptr, 0);
      ++draw_calls_;
      return;
    }
  }
}

// Translucent colours blend because Init sets the renderer's draw blend mode once.
void GraphicsDevice::FillRect(RectF rect, Rgba8 color) {
  if (rect.Empty() || color.a == 0) return;
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  const SDL_FRect r = ToSdlFRect(rect);
  SDL_RenderFillRectF(renderer_, &r);
  ++draw_calls_;
}

void GraphicsDevice::FillRoundedRect(RectF rect, float radius, Rgba8 color) {
  if (radius <= 0.5f) {
    FillRect(rect, color);
    return;
  }
  // A radius over half the shorter side would make the corners overlap: 30 on a 100 x 40 rectangle
  // becomes 20, and border_scale is then 20 / 64 = 0.3125.
  radius = std::min({radius, rect.w * 0.5f, rect.h * 0.5f});
  SlicedDraw sliced;
  sliced.texture = rounded_;
  sliced.border = Insets::All(rounded_radius_);
  sliced.dest = rect;
  sliced.border_scale = radius / rounded_radius_;
  sliced.tint = color;
  DrawSliced(sliced);
}

// Measures at the logical size and ignores style.wrap.
Vec2 GraphicsDevice::MeasureText(std::string_view text, const TextStyle& style) {
  return text_->Measure(text, style.face, style.pixel_size);
}

void GraphicsDevice::DrawText(std::string_view text, RectF box, const TextStyle& style) {
  if (text.empty() || style.color.a == 0) return;
  // Glyphs are rendered at the window's real pixel density (a scaled-up window or a high-DPI
  // screen) and drawn back at logical size, so text stays sharp.
  float sx = 1;
  float sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  const float density = std::max(1.0f, std::max(sx, sy));
  const int size = static_cast<int>(std::lround(static_cast<float>(style.pixel_size) * density));
  // The wrap width is in real pixels like the glyphs. It is kept at 1 or more because 0 stands for
  // no wrapping.
  const int wrap = style.wrap ? std::max(1, static_cast<int>(box.w * density)) : 0;
  const TextTexture label = text_->Get(text, style.face, size, wrap, style.h_align);
  if (label.texture == nullptr) return;
  const float w = static_cast<float>(label.width) / density;
  const float h = static_cast<float>(label.height) / density;
  float x = box.x;
  float y = box.y;
  if (style.h_align == HAlign::Center) x = box.x + (box.w - w) * 0.5f;
  if (style.h_align == HAlign::Right) x = box.Right() - w;
  if (style.v_align == VAlign::Middle) y = box.y + (box.h - h) * 0.5f;
  if (style.v_align == VAlign::Bottom) y = box.Bottom() - h;
  // Whole pixels keep glyph edges crisp.
  x = std::round(x * density) / density;
  y = std::round(y * density) / density;
  // The colour is applied here as a tint and is not part of the cache request, so a label can be
  // reused in another colour.
  CopyPiece(label.texture, {0, 0, static_cast<float>(label.width), static_cast<float>(label.height)},
            {x, y, w, h}, style.color);
}

void GraphicsDevice::PushClip(RectF rect) {
  if (clip_depth_ >= static_cast<int>(clips_.size())) {
    log::Warning("clip rectangles nested deeper than {}; ignoring", clips_.size());
    return;
  }
  // Stored rectangles are already cut by their parents, so only the top one matters. An outer span
  // 0 to 100 and a new one 80 to 150 leave 80 to 100; spans that don't meet leave size 0.
  if (clip_depth_ > 0) {
    const RectF& outer = clips_[static_cast<std::size_t>(clip_depth_ - 1)];
    const float x0 = std::max(rect.x, outer.x);
    const float y0 = std::max(rect.y, outer.y);
    const float x1 = std::min(rect.Right(), outer.Right());
    const float y1 = std::min(rect.Bottom(), outer.Bottom());
    rect = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  clips_[static_cast<std::size_t>(clip_depth_++)] = rect;
  ApplyClip();
}

// The parent's rectangle is still stored and only needs applying again; a pop with nothing pushed
// does nothing.
void GraphicsDevice::PopClip() {
  if (clip_depth_ == 0) return;
  --clip_depth_;
  ApplyClip();
}

void GraphicsDevice::ApplyClip() {
  if (clip_depth_ == 0) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r = ToSdlRect(clips_[static_cast<std::size_t>(clip_depth_ - 1)]);
  // SDL treats an empty clip rectangle as "no clipping"; a 0-size clip must hide everything.
  if (r.w <= 0 || r.h <= 0) r = {-10, -10, 1, 1};
  SDL_RenderSetClipRect(renderer_, &r);
}

}  // namespace engine
