/*
 * Turns the two draw lists into device calls, one command after another in list order. Sprites are
 * looked up by key in the art library, and a command whose picture is null is skipped while the
 * rest still paint. PaintUi sends plain sprites, and sliced ones without slice borders, through
 * PaintSprite, which handles aspect, turning and repeating. RegisterArtSprites works apart from
 * the painter: it gives the sprite catalogue the sizes and borders of the art.
 */
#include "app/presentation/frame_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/scene/sprite_catalog.h"
#include "game/content/art/art_keys.h"

namespace app {

using namespace engine;

namespace {

// Clamping comes first, since a value outside 0..1 would not fit the byte; the result is rounded,
// so 0.5 becomes 127.5 and then 128.
uint8_t Channel(float v) {
  return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f));
}

HAlign HorizontalOf(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return HAlign::Left;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
      return HAlign::Right;
    default:
      return HAlign::Center;
  }
}

VAlign VerticalOf(TextAnchor anchor) {
  switch (anchor) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      return VAlign::Top;
    case TextAnchor::LowerLeft:
    case TextAnchor::LowerCenter:
    case TextAnchor::LowerRight:
      return VAlign::Bottom;
    default:
      return VAlign::Middle;
  }
}

RectF ToRect(const UiRect& r) {
  return {r.x, r.y, r.w, r.h};
}

// Fits a picture of `size` inside `dest`, keeping its aspect, centred.
RectF Fit(RectF dest, Vec2 size) {
  // A picture without area would cause a division by zero below, so the rectangle is returned
  // unchanged. Otherwise the smaller ratio wins: 200x100 in a 100x100 rectangle scales by 0.5 to
  // 100x50, placed 25 down.
  if (size.x <= 0 || size.y <= 0) return dest;
  float scale = std::min(dest.w / size.x, dest.h / size.y);
  float w = size.x * scale, h = size.y * scale;
  return {dest.x + (dest.w - w) / 2, dest.y + (dest.h - h) / 2, w, h};
}

}  // namespace

Rgba8 FramePainter::ToRgba8(Color c) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

void FramePainter::PaintWorld(const std::vector<WorldDraw>& draws) {
  for (const WorldDraw& d : draws) {
    if (!d.sprite) continue;
    art::ArtSprite sprite = art_.Get(*d.sprite);
    if (sprite.IsNull()) continue;
    RectF dest{d.x, d.y, d.w, d.h};
    // Without slice borders there is nothing to keep unstretched, so the sprite takes the plain
    // path below even when slicing is asked for.
    if (d.sliced && !sprite.slice.Empty()) {
      device_.DrawSliced({sprite.texture, {}, sprite.slice, dest, d.borderScale, ToRgba8(d.tint)});
      continue;
    }
    SpriteDraw draw;
    draw.texture = sprite.texture;
    draw.dest = dest;
    draw.rotation_deg = d.rotationDeg;
    draw.flip_x = d.flipX;
    draw.flip_y = d.flipY;
    draw.tint = ToRgba8(d.tint);
    device_.Draw(draw);
  }
}

void FramePainter::PaintSprite(const DrawCommand& c) {
  art::ArtSprite sprite = art_.Get(c.key);
  if (sprite.IsNull()) return;
  RectF dest = ToRect(c.dest);
  if (c.preserveAspect) dest = Fit(dest, sprite.size);
  Rgba8 tint = ToRgba8(c.color);
  // A texture rectangle past 0..1 repeats the picture: draw each whole or partial tile it covers.
  const float u0 = c.uv.x, v0 = c.uv.y, uw = c.uv.w, vh = c.uv.h;
  // Nothing is covered by an empty texture rectangle, and the tile loop divides by uw and vh.
  if (uw <= 0 || vh <= 0) return;
  // One turned piece is possible only while the texture rectangle stays within a single copy of
  // the picture.
  if (c.rotationDeg != 0 && u0 >= 0 && v0 >= 0 && u0 + uw <= 1 && v0 + vh <= 1) {
    // A turned picture (a spinner): one piece, turned about its centre.
    SpriteDraw draw;
    draw.texture = sprite.texture;
    draw.source = {u0 * sprite.size.x, v0 * sprite.size.y, uw * sprite.size.x, vh * sprite.size.y};
    draw.dest = dest;
    draw.rotation_deg = c.rotationDeg;
    draw.tint = tint;
    device_.Draw(draw);
    return;
  }
  // Tiles start at whole numbers, and floor also finds the first one for a negative start. With u0
  // = 0.5 and uw = 1, tile 0 gives the picture's right half to the left half of dest, and tile 1
  // gives its left half to the right half.
  for (float v = std::floor(v0); v < v0 + vh; v += 1) {
    float top = std::max(v, v0), bottom = std::min(v + 1, v0 + vh);
    for (float u = std::floor(u0); u < u0 + uw; u += 1) {
      float left = std::max(u, u0), right = std::min(u + 1, u0 + uw);
      if (right <= left || bottom <= top) continue;
      SpriteDraw draw;
      draw.texture = sprite.texture;
      // The source is measured from the tile's own corner in picture pixels, the destination from
      // the start of the texture rectangle as a share of its size.
      draw.source = {(left - u) * sprite.size.x, (top - v) * sprite.size.y, (right - left) * sprite.size.x,
                     (bottom - top) * sprite.size.y};
      draw.dest = {dest.x + (left - u0) / uw * dest.w, dest.y + (top - v0) / vh * dest.h,
                   (right - left) / uw * dest.w, (bottom - top) / vh * dest.h};
      draw.tint = tint;
      device_.Draw(draw);
    }
  }
}

void FramePainter::PaintUi(const DrawList& list) {
  for (const DrawCommand& c : list.commands) {
    switch (c.kind) {
      case DrawKind::Rect:
        device_.FillRect(ToRect(c.dest), ToRgba8(c.color));
        break;
      case DrawKind::Sprite:
        PaintSprite(c);
        break;
      case DrawKind::Sliced: {
        art::ArtSprite sprite = art_.Get(c.key);
        if (sprite.IsNull()) break;
        // PaintSprite also applies the command's aspect, texture rectangle and rotation, which the
        // sliced call is not given.
        if (sprite.slice.Empty()) {
          PaintSprite(c);
          break;
        }
        device_.DrawSliced(
            {sprite.texture, {}, sprite.slice, ToRect(c.dest), c.pixelScale, ToRgba8(c.color)});
        break;
      }
      case DrawKind::Filled: {
        art::ArtSprite sprite = art_.Get(c.key);
        if (sprite.IsNull()) break;
        // Any fill other than Radial or Vertical counts as Horizontal.
        FillMethod method = c.fill == DrawFill::Radial     ? FillMethod::Radial
                            : c.fill == DrawFill::Vertical ? FillMethod::Vertical
                                                           : FillMethod::Horizontal;
        RectF dest = ToRect(c.dest);
        if (c.preserveAspect) dest = Fit(dest, sprite.size);
        device_.DrawFilled({sprite.texture, {}, dest, method, c.fillAmount, ToRgba8(c.color)});
        break;
      }
      case DrawKind::Text: {
        TextStyle style;
        style.face = c.textStyle.bold ? FontFace::Bold : FontFace::Regular;
        // The size is rounded to whole pixels and kept at 1 or more: 0.3 would otherwise round to
        // 0.
        style.pixel_size = std::max(1, static_cast<int>(std::lround(c.textStyle.size)));
        style.color = ToRgba8(c.color);
        style.h_align = HorizontalOf(c.textStyle.alignment);
        style.v_align = VerticalOf(c.textStyle.alignment);
        style.wrap = c.textStyle.wrap;
        device_.DrawText(c.text, ToRect(c.dest), style);
        break;
      }
    }
  }
}

void RegisterArtSprites(const std::vector<art::ArtShape>& shapes, float pixelsPerUnit) {
  // The key list leads, not the shapes: a key without a shape is logged and skipped, and a shape
  // without a key is never registered.
  for (const auto& entry : game::art::keys::All()) {
    const auto shape = std::find_if(shapes.begin(), shapes.end(),
                                    [&entry](const art::ArtShape& s) { return s.key == entry.key; });
    if (shape == shapes.end()) {
      log::Warning("art: no image named '{}'", entry.key);
      continue;
    }
    SpriteInfo info;
    info.key = std::string(entry.key);
    info.pixelSize = {static_cast<float>(shape->width), static_cast<float>(shape->height)};
    info.pixelsPerUnit = pixelsPerUnit;
    info.border = {shape->slice.left, shape->slice.top, shape->slice.right, shape->slice.bottom};
    Sprites::Register(std::move(info));
  }
}

}  // namespace app
