/*
 * Turns the world's active sprites and live particles into one flat list of pixel rectangles,
 * sorted into drawing order. Positions and sizes go through the main camera, so its view and the
 * screen size decide both. The list is a member that the next call clears and refills, so the
 * returned reference shows one frame's draws at a time.
 */
#include "engine/render/scene/scene_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"

namespace engine {

const std::vector<WorldDraw>& SceneRenderer::Collect(World& world) {
  draws_.clear();
  Camera* camera = Camera::Main();
  // Without a camera the list is empty and `clear_` keeps its earlier colour.
  if (!camera) return draws_;
  clear_ = camera->backgroundColor;
  const float ppu = camera->PixelsPerUnit();
  const float screenH = static_cast<float>(camera->PixelHeight());
  unsigned sequence = 0;

  auto toDevice = [&](Vec3 point) {
    Vec3 s = camera->WorldToScreenPoint(point);
    // Screen points have y up, draws have y down: on a 600 pixel high screen, y 500 becomes 100.
    return Vec2{s.x, screenH - s.y};
  };

  for (Component* component : world.ComponentsInOrder()) {
    if (!component->IsActiveAndEnabled() || component->Object().IsPendingDestroy()) continue;
    if (auto* sprite = dynamic_cast<SpriteRenderer*>(component)) {
      const SpriteInfo* info = sprite->Info();
      if (!info) continue;
      const Transform& t = sprite->transform();
      Vec2 local = sprite->LocalSize();
      Vec3 scale = t.LossyScale();
      // A negative scale only mirrors, which the flip flags below handle, so the size stays
      // positive and passes the check.
      float w = std::abs(local.x * scale.x) * ppu;
      float h = std::abs(local.y * scale.y) * ppu;
      if (w <= 0 || h <= 0) continue;
      Vec2 c = toDevice(t.Position());
      WorldDraw d;
      d.sprite = &info->key;
      d.x = c.x - w / 2;
      d.y = c.y - h / 2;
      d.w = w;
      d.h = h;
      // Seen from behind, the picture is mirrored first, which turns its angle the other way.
      const Quat rotation = t.Rotation();
      const bool fromBehind = rotation.MirrorsX();
      d.rotationDeg = fromBehind ? rotation.ZDegrees() : -rotation.ZDegrees();
      // Mirrorings cancel in pairs: flipX with a scale.x of -1 gives no flip, and seeing that
      // sprite from behind flips it again.
      d.flipX = (sprite->flipX != (scale.x < 0)) != fromBehind;
      d.flipY = sprite->flipY != (scale.y < 0);
      d.tint = sprite->color;
      d.sliced = sprite->drawMode == SpriteDrawMode::Sliced;
      d.border = info->border;
      // Borders are in source pixels: at 50 screen pixels per unit and 100 source pixels per unit,
      // a 20 pixel border draws 10 wide.
      d.borderScale = ppu / info->pixelsPerUnit;
      d.layer = sprite->sortingLayer;
      d.order = sprite->sortingOrder;
      d.sequence = sequence++;
      draws_.push_back(d);
    } else if (auto* particles = dynamic_cast<ParticleSystem*>(component)) {
      const SpriteInfo* info = Sprites::Find(particles->settings.sprite);
      if (!info) continue;
      for (const Particle& p : particles->Alive()) {
        float size = particles->SizeOf(p) * ppu;
        if (size <= 0) continue;
        Vec2 c = toDevice(p.position);
        WorldDraw d;
        d.sprite = &info->key;
        d.x = c.x - size / 2;
        d.y = c.y - size / 2;
        d.w = size;
        d.h = size;
        d.tint = particles->ColorOf(p);
        d.order = particles->settings.sortingOrder;
        d.sequence = sequence++;
        draws_.push_back(d);
      }
    }
  }
  // std::sort is not stable, so the unique sequence number breaks ties and keeps equal layers and
  // orders in collection order from frame to frame.
  std::sort(draws_.begin(), draws_.end(), [](const WorldDraw& a, const WorldDraw& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
  });
  return draws_;
}

}  // namespace engine
