/*
 * Describes in code how the character, coins and enemies of a match are put together, and
 * registers those recipes under the resource paths the network side asks for. Registration builds
 * no objects; each template holds a function that fills a root object when a copy is made. The
 * builders share small helpers for sprites, bodies, children and particle bursts. The order in
 * which children are created is a contract, because other code reaches them by index.
 */
#include "game/multiplayer/network_templates.h"

#include <memory>

#include "engine/core/assets.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/net/network_transform.h"
#include "engine/net/network_view.h"
#include "engine/physics/capsule_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/scene/animator.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/content/art/art_keys.h"
#include "game/multiplayer/buffs_controller_multiplayer.h"
#include "game/multiplayer/coin_controller_multiplayer.h"
#include "game/multiplayer/enemy_controller_multiplayer.h"
#include "game/multiplayer/match_names.h"
#include "game/multiplayer/player_controller_multiplayer.h"
#include "game/round/round_templates.h"

namespace game {

namespace {

using engine::SceneObject;

// Sets an explicit size through the sliced draw mode, so the looks settings decide the extents.
// The orders used here stack from back to front: coin 4, enemy 5, sweep 8, marker and clones 9,
// character 10.
engine::SpriteRenderer& Sprite(SceneObject& object, std::string_view key, engine::Vec2 size, int order,
                               engine::Color tint = engine::Color::White()) {
  auto& sprite = object.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = std::string(key);
  sprite.drawMode = engine::SpriteDrawMode::Sliced;
  sprite.size = size;
  sprite.sortingOrder = order;
  sprite.color = tint;
  return sprite;
}

// A kinematic body that meets everything without being pushed (the character, clones, enemies).
void MeetingBody(SceneObject& object) {
  auto& body = object.AddComponent<engine::Rigidbody2D>(engine::RigidbodyType2D::Kinematic);
  // Kinematic bodies do not normally report contacts with each other. The character, clones and
  // enemies are all kinematic, so without this a character would pass through an enemy with no
  // contact call.
  body.SetUseFullKinematicContacts(true);
}

// Appends to the parent, so the order of these calls fixes each child's index.
SceneObject& Child(SceneObject& parent, const char* name) {
  return parent.GetWorld().CreateObject(name, &parent.transform);
}

void Burst(SceneObject& holder, engine::Color color, int count) {
  auto& particles = holder.AddComponent<engine::ParticleSystem>();
  particles.settings.sprite = "particle_spark";
  particles.settings.burst = count;
  particles.settings.lifetime = 0.7f;
  particles.settings.speedMin = 2;
  particles.settings.speedMax = 5;
  particles.settings.sizeStart = 0.3f;
  particles.settings.colorStart = color;
  // The end colour keeps the same red, green and blue with alpha 0, so sparks fade out without
  // shifting hue.
  particles.settings.colorEnd = {color.r, color.g, color.b, 0};
  particles.settings.useUnscaledTime = true;  // the result panel stops the clock while it plays
}

// A state per flag value, "Last" blinking: the clones' and the sweep's looks in a buff's last
// seconds.
std::shared_ptr<engine::AnimatorController> BlinkingLooks(const char* flag, engine::Color steady, float dim,
                                                          bool hiddenUntilOn) {
  // Builds one of two state machines. With hiddenUntilOn, DestroyIs moves Hidden to On, the flag
  // moves On to Last, and clearing DestroyIs leads back to Hidden. Without it, the flag alone
  // switches between On and Last.
  auto controller = std::make_shared<engine::AnimatorController>();
  const engine::Color faded{steady.r, steady.g, steady.b, dim};
  engine::AnimationClip hidden;
  hidden.name = "Hidden";
  hidden.loop = true;
  hidden.color = {{0, {steady.r, steady.g, steady.b, 0}}};
  engine::AnimationClip on;
  on.name = "On";
  on.loop = true;
  on.color = {{0, steady}};
  engine::AnimationClip last;
  last.name = "Last";
  last.length = 0.3f;
  last.loop = true;
  // One blink lasts 0.3 s and ends on the colour it began with, so the loop has no jump. For the
  // sweep, alpha runs from 0.9 down to 0.15 at 0.15 s and back to 0.9.
  last.color = {{0, steady}, {0.15f, faded}, {0.3f, steady}};
  if (hiddenUntilOn) {
    controller->states = {{"Hidden", hidden, 1}, {"On", on, 1}, {"Last", last, 1}};
    controller->transitions = {{"Hidden", "On", {{"DestroyIs", engine::Condition::If, 0}}, false},
                               {"On", "Last", {{flag, engine::Condition::If, 0}}, false},
                               {"", "Hidden", {{"DestroyIs", engine::Condition::IfNot, 0}}, false}};
  } else {
    controller->states = {{"On", on, 1}, {"Last", last, 1}};
    controller->transitions = {{"On", "Last", {{flag, engine::Condition::If, 0}}, false},
                               {"Last", "On", {{flag, engine::Condition::IfNot, 0}}, false}};
  }
  return controller;
}

// Builds both the local character and the rival's copy, which start out identical, including the
// rival tint. The children must stay in this order: explosion, marker, sweep, clones.
// PlayerControllerMultiplayer, for one, takes its explosion from child 0.
void BuildCharacter(SceneObject& root, const MatchLooks& looks) {
  const engine::Vec2 size{looks.characterSize, looks.characterSize};
  root.AddComponent<engine::net::NetworkView>();
  // Rotation is left out of the position updates.
  root.AddComponent<engine::net::NetworkTransform>().syncRotation = false;
  MeetingBody(root);
  root.AddComponent<engine::CircleCollider2D>(looks.characterRadius);
  Sprite(root, art::keys::Character(0, 0), size, 10, looks.rivalTint);

  Burst(Child(root, "Explosion"), {1, 0.5f, 0.3f, 1}, 28);                           // child 0
  Sprite(Child(root, "Marker"), "particle_dot", {1.1f, 1.1f}, 9, {1, 1, 1, 0.12f});  // child 1

  SceneObject& sweep = Child(root, "BuffDestroyTrigger");  // child 2
  sweep.transform.SetLocalPosition({0, -1.6f, 0});
  // The capsule is 1.2 high and centred 1.6 below the character, so it covers local y from -1.0 to
  // -2.2. It is 12 wide, well beyond the 7 of the visible sweep.
  auto& trigger = sweep.AddComponent<engine::CapsuleCollider2D>(engine::Vec2{12, 1.2f},
                                                                engine::CapsuleDirection2D::Horizontal);
  trigger.SetIsTrigger(true);
  // The trigger starts disabled, so the sweep meets nothing until it is switched on.
  trigger.SetEnabled(false);
  sweep.AddComponent<DestroyBuffMultiplayer>();
  SceneObject& sweepLook = Child(sweep, "SweepLook");
  // Alpha 0 matches the animator's Hidden state, so the sweep does not flash before the animation
  // first sets a colour.
  Sprite(sweepLook, "destroy_sweep", {7, 1.2f}, 8, {1, 1, 1, 0});
  sweepLook.AddComponent<engine::Animator>().controller =
      BlinkingLooks("LastTime", {1, 1, 1, 0.9f}, 0.15f, true);

  SceneObject& clones = Child(root, "Clones");  // child 3
  // The three clones share this one controller, so a change to its states or clips affects all of
  // them.
  auto cloneLooks = BlinkingLooks("LastTime", {0.7f, 0.95f, 1, 0.85f}, 0.2f, false);
  // Two clones sit 2 to either side and 1.5 below the character, the third 2.5 straight below it.
  const engine::Vec3 places[3] = {{2, -1.5f, 0}, {-2, -1.5f, 0}, {0, -2.5f, 0}};
  for (int i = 0; i < 3; ++i) {
    SceneObject& clone = Child(clones, i == 0 ? "clone01" : i == 1 ? "clone02" : "clone03");
    clone.transform.SetLocalPosition(places[i]);
    MeetingBody(clone);
    // Hidden until a purchase sends them out (the rival's copy never shows them).
    clone.AddComponent<engine::CircleCollider2D>(looks.characterRadius).SetEnabled(false);
    Sprite(clone, art::keys::Character(0, 0), size, 9, {0.7f, 0.95f, 1, 0.85f}).SetEnabled(false);
    clone.AddComponent<engine::Animator>().controller = cloneLooks;
    // The trail has to come before the explosion, as the clones' children are also numbered: trail
    // 0, explosion 1.
    SceneObject& trail = Child(clone, BuffsControllerMultiplayer::kCloneTrailName);  // clone child 0
    trail.AddComponent<engine::ParticleSystem>().settings = CloneTrailParticles();
    Burst(Child(clone, "Explosion"), {0.6f, 0.9f, 1, 1}, 20);  // clone child 1
    clone.AddComponent<CloneBuffMultiplayer>();
  }
  // Added last, after the children, body, sprite and view that its OnActivate looks up on this
  // object.
  root.AddComponent<PlayerControllerMultiplayer>();
}

void BuildEnemy(SceneObject& root, const MatchLooks& looks, const char* sprite) {
  // The character's contact code tells enemies from coins by this tag alone, so it must match the
  // string compared there.
  root.SetTag("Enemy");
  root.AddComponent<engine::net::NetworkView>();
  Sprite(root, sprite, {looks.enemySize, looks.enemySize}, 5);
  MeetingBody(root);
  root.AddComponent<engine::CircleCollider2D>(looks.enemyRadius);
  root.AddComponent<EnemyControllerMultiplayer>().distanceRemove = looks.distanceRemove;
}

// The coin gets a collider but no body of its own; the contact comes from the character's body.
void BuildCoin(SceneObject& root, const MatchLooks& looks) {
  root.SetTag("Coin");
  root.AddComponent<engine::net::NetworkView>();
  Sprite(root, "coin", {looks.coinSize, looks.coinSize}, 4);
  root.AddComponent<engine::CircleCollider2D>(looks.coinRadius);
  auto& coin = root.AddComponent<CoinControllerMultiplayer>();
  coin.distanceRemove = looks.distanceRemove;
  coin.particleCoinCollect = CoinCollectEffect();
}

}  // namespace

// Looks only in the resource cache and never loads anything, so a path that has not been
// registered gives nullptr. The cast relies on the key being made for the Template type.
const engine::Template* NetworkTemplate(std::string_view resourcePath) {
  auto& cache = engine::Resources::detail::Cache();
  auto it = cache.find(engine::Resources::detail::Key<engine::Template>(resourcePath));
  return it == cache.end() ? nullptr : static_cast<const engine::Template*>(it->second.get());
}

void RegisterNetworkTemplates(const MatchLooks& looks) {
  using engine::Template;
  using engine::Resources::Register;
  // Each function captures looks by value, so the templates stay valid after the caller's settings
  // are gone.
  Register<Template>(
      match_names::kPlayerPath,
      Template(match_names::kPlayerTemplate, [looks](SceneObject& root) { BuildCharacter(root, looks); }));
  Register<Template>(match_names::kCoinPath,
                     Template("Coin", [looks](SceneObject& root) { BuildCoin(root, looks); }));
  // The kind's number is appended to the prefix, giving "NetworkObjects/Enemy1" and
  // "NetworkObjects/Enemy2"; the two kinds differ only in their sprite.
  Register<Template>(
      std::string(match_names::kEnemyPathPrefix) + "1",
      Template("Enemy1", [looks](SceneObject& root) { BuildEnemy(root, looks, "enemy_spiky"); }));
  Register<Template>(
      std::string(match_names::kEnemyPathPrefix) + "2",
      Template("Enemy2", [looks](SceneObject& root) { BuildEnemy(root, looks, "enemy_horned"); }));
}

}  // namespace game
