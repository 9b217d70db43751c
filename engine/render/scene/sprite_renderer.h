// Draws a sprite at its object's transform: tint, mirroring, sliced drawing at a given size, and a
// sorting order. Bounds() is the world box the sprite covers.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/tintable.h"
#include "engine/render/scene/bounds.h"
#include "engine/render/scene/sprite_catalog.h"

namespace engine {

enum class SpriteDrawMode { Simple, Sliced };

class SpriteRenderer : public Component, public Tintable {
 public:
  std::string sprite;  // key in the sprite catalogue; empty draws nothing
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;
  Vec2 size{1, 1};  // world units, for Sliced
  int sortingLayer = 0;
  int sortingOrder = 0;

  Color Tint() const override { return color; }
  void SetTint(Color c) override { color = c; }

  // The sprite's size in its own (unscaled) units: the picture's size, or `size` when sliced.
  Vec2 LocalSize() const;
  // The world box of the sprite after scale and rotation; zero size when it shows nothing.
  Bounds GetBounds() const;
  const SpriteInfo* Info() const { return Sprites::Find(sprite); }
};

}  // namespace engine
