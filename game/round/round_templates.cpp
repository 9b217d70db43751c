/*
 * Builds the recipes for a round's enemies, coins and tokens, and for the bursts shown when a coin
 * or token is collected. RegisterRoundTemplates hands named templates to PoolTemplates; each holds
 * a lambda that receives a new object's root and adds its tag, sprite, collider and controller.
 * The coin and token recipes also give their controller a collect effect, which is a template
 * itself. CloneTrailParticles is different: it returns plain settings and creates no object.
 */
#include "game/round/round_templates.h"

#include "engine/core/scene_object.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/common/scene_names.h"
#include "game/content/art/art_keys.h"
#include "game/round/pickups.h"
#include "game/round/pooling_system.h"

namespace game {

namespace {

void AddSprite(engine::SceneObject& root, std::string_view key, float size, int order) {
  auto& sprite = root.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = key;
  sprite.drawMode = engine::SpriteDrawMode::Sliced;
  sprite.size = {size, size};
  sprite.sortingOrder = order;
}

// The object has to outlive its sparks: they last 0.35 s and DestroyAfterTime is set to 0.4 s, so
// a lifetime raised above 0.4 would be cut short. The burst of 12 likewise has to stay within
// maxParticles, 16.
engine::Template Effect(const char* name, engine::Color color) {
  return engine::Template(name, [color](engine::SceneObject& root) {
    auto& particles = root.AddComponent<engine::ParticleSystem>();
    particles.settings.sprite = art::keys::kParticleSpark;
    particles.settings.burst = 12;
    particles.settings.lifetime = 0.35f;
    particles.settings.speedMin = 1.5f;
    particles.settings.speedMax = 3.5f;
    particles.settings.sizeStart = 0.22f;
    particles.settings.colorStart = color;
    // Only the alpha differs from the start colour, so sparks fade out without changing hue.
    particles.settings.colorEnd = {color.r, color.g, color.b, 0};
    particles.settings.maxParticles = 16;
    particles.settings.playOnAwake = true;
    root.AddComponent<DestroyAfterTime>().time = 0.4f;
  });
}

}  // namespace

engine::Template CoinCollectEffect() {
  return Effect("CoinCollect", {1, 0.85f, 0.3f, 1});
}

// At 20 particles per second living 0.4 s each, about 20 * 0.4 = 8 are alive at once while the
// trail runs.
engine::ParticleSettings CloneTrailParticles() {
  engine::ParticleSettings trail;
  trail.sprite = art::keys::kParticleDot;
  trail.loop = true;
  trail.burst = 0;
  trail.ratePerSecond = 20;
  trail.lifetime = 0.4f;
  trail.speedMin = 0.1f;
  trail.speedMax = 0.4f;
  trail.sizeStart = 0.18f;
  trail.colorStart = {0.6f, 0.9f, 1, 0.7f};
  trail.colorEnd = {0.6f, 0.9f, 1, 0};
  return trail;
}

engine::Template TokenCollectEffect() {
  return Effect("preOVKCollect", {1, 0.45f, 0.8f, 1});
}

// The lambdas capture the looks by value, so the caller's RoundLooks may go out of scope
// afterwards; changing it later has no effect on templates already registered.
void RegisterRoundTemplates(const RoundLooks& looks) {
  // Both enemy kinds share this builder and differ only in name and picture. The sprite key is
  // captured as a view, so the text behind it must outlive the template.
  auto enemy = [looks](const char* name, std::string_view sprite) {
    return engine::Template(name, [looks, sprite](engine::SceneObject& root) {
      root.SetTag(tags::kEnemy);
      AddSprite(root, sprite, looks.enemySize, 5);
      // Enemies stand still; a full-kinematic body lets them meet the character, the clones and
      // the Destroy sweep without being pushed.
      auto& body = root.AddComponent<engine::Rigidbody2D>(engine::RigidbodyType2D::Kinematic);
      body.SetUseFullKinematicContacts(true);
      // With the default looks the radius is 0.32 while half the picture is 0.4, so something can
      // overlap the picture's outer 0.08 without touching the enemy.
      root.AddComponent<engine::CircleCollider2D>(looks.enemyRadius);
      root.AddComponent<EnemyController>().distanceRemove = looks.distanceRemove;
    });
  };
  PoolTemplates::Register(enemy("Enemy1", art::keys::kEnemySpiky));
  PoolTemplates::Register(enemy("Enemy2", art::keys::kEnemyHorned));

  PoolTemplates::Register(engine::Template("Coin", [looks](engine::SceneObject& root) {
    root.SetTag(tags::kCoin);
    AddSprite(root, art::keys::kCoin, looks.coinSize, 4);
    // By default 0.25 is exactly half the coin's size of 0.5, so the collider reaches the
    // picture's edge, unlike the enemy's.
    root.AddComponent<engine::CircleCollider2D>(looks.coinRadius);
    auto& coin = root.AddComponent<CoinController>();
    coin.distanceRemove = looks.distanceRemove;
    coin.particleCollect = CoinCollectEffect();
  }));
  PoolTemplates::Register(engine::Template("preOVK", [looks](engine::SceneObject& root) {
    root.SetTag(tags::kPreOVK);
    AddSprite(root, art::keys::kToken, looks.tokenSize, 4);
    root.AddComponent<engine::CircleCollider2D>(looks.tokenRadius);
    auto& token = root.AddComponent<preOVKController>();
    token.distanceRemove = looks.distanceRemove;
    token.particleCollect = TokenCollectEffect();
  }));
}

}  // namespace game
