/*
 * Assembles a playable round in a given world and wires its parts together. BuildRound creates the
 * camera, the controller object with its inputs and tuning, the pool, the character, the Destroy
 * sweep, the clones, the generator and, if asked, the background. Creation order matters, because
 * parts take pointers to those made before them and some rely on running their first frame
 * earlier. The result is a set of pointers to objects created in the world. SetRoundFeedback later
 * swaps the feedback receiver in a round that already exists.
 */
#include "game/round/round_builder.h"
#include "game/round/round_templates.h"

#include <memory>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/physics/capsule_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/scene/animator.h"
#include "engine/render/scene/camera.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/common/scene_names.h"
#include "game/content/art/art_keys.h"
#include "game/round/buffs_controller.h"
#include "game/round/camera_background.h"
#include "game/round/game_controller.h"
#include "game/round/generator.h"
#include "game/round/player_controller.h"
#include "game/round/pooling_system.h"
#include "game/round/round_data.h"
#include "game/round/round_inputs.h"
#include "game/round/round_random.h"
#include "game/round/round_state_hash.h"

namespace game {

namespace {

// Returns the sprite so that a caller can still set its colour. Sorting orders in use are -20 for
// the background, 8 for the sweep, 9 for clones and 10 for the character; a new sprite has to be
// placed among these.
engine::SpriteRenderer& AddSprite(engine::SceneObject& object, std::string_view key, engine::Vec2 size,
                                  int order) {
  auto& sprite = object.AddComponent<engine::SpriteRenderer>();
  sprite.sprite = key;
  sprite.drawMode = engine::SpriteDrawMode::Sliced;
  sprite.size = size;
  sprite.sortingOrder = order;
  return sprite;
}

// The particles sit on a child object of their own, so they share the parent's transform without
// adding a component to the parent itself.
engine::ParticleSystem& AddExplosion(engine::SceneObject& parent, engine::Color color) {
  engine::SceneObject& holder = parent.GetWorld().CreateObject("Explosion", &parent.transform);
  auto& particles = holder.AddComponent<engine::ParticleSystem>();
  particles.settings.sprite = art::keys::kParticleSpark;
  particles.settings.burst = 28;
  particles.settings.lifetime = 0.7f;
  particles.settings.speedMin = 2;
  particles.settings.speedMax = 5;
  particles.settings.sizeStart = 0.3f;
  particles.settings.colorStart = color;
  // Same colour with alpha 0, so the sparks fade out without shifting hue.
  particles.settings.colorEnd = {color.r, color.g, color.b, 0};
  particles.settings.useUnscaledTime = true;  // the offer stops the clock while it plays
  return particles;
}

// Blinks while "LastTime" is on: the last seconds of a buff.
std::shared_ptr<engine::AnimatorController> CloneLooks() {
  auto controller = std::make_shared<engine::AnimatorController>();
  engine::AnimationClip normal{"Normal", 1, true, {{0, {0.7f, 0.95f, 1, 0.85f}}}, {}, {}, {}, {}};
  // Alpha goes from 0.85 to 0.2 and back within 0.3 s. The first and last keys are equal, so the
  // blink repeats without a jump, and they match the Normal clip's colour.
  engine::AnimationClip last{
      "Last",
      0.3f,
      true,
      {{0, {0.7f, 0.95f, 1, 0.85f}}, {0.15f, {0.7f, 0.95f, 1, 0.2f}}, {0.3f, {0.7f, 0.95f, 1, 0.85f}}},
      {},
      {},
      {},
      {}};
  controller->states = {{"Normal", normal, 1}, {"Last", last, 1}};
  // The two transitions mirror each other, so a clone whose buff is renewed returns to its steady
  // look when "LastTime" is cleared.
  controller->transitions = {{"Normal", "Last", {{"LastTime", engine::Condition::If, 0}}, false},
                             {"Last", "Normal", {{"LastTime", engine::Condition::IfNot, 0}}, false}};
  return controller;
}

// Hidden until "DestroyIs", pulsing while it sweeps, blinking in its last seconds.
std::shared_ptr<engine::AnimatorController> SweepLooks() {
  auto controller = std::make_shared<engine::AnimatorController>();
  engine::AnimationClip off{"Off", 1, true, {{0, {1, 1, 1, 0}}}, {}, {}, {}, {}};
  engine::AnimationClip on{
      "On", 0.6f, true, {{0, {1, 1, 1, 0.9f}}, {0.3f, {1, 1, 1, 0.6f}}, {0.6f, {1, 1, 1, 0.9f}}},
      {},   {},   {},   {}};
  engine::AnimationClip last{
      "Last", 0.25f, true, {{0, {1, 1, 1, 0.9f}}, {0.12f, {1, 1, 1, 0.1f}}, {0.25f, {1, 1, 1, 0.9f}}},
      {},     {},    {},   {}};
  controller->states = {{"Off", off, 1}, {"On", on, 1}, {"Last", last, 1}};
  // The way into "Last" leads from "On", so "LastTime" alone does not make a hidden sweep visible.
  controller->transitions = {{"Off", "On", {{"DestroyIs", engine::Condition::If, 0}}, false},
                             {"On", "Last", {{"LastTime", engine::Condition::If, 0}}, false},
                             {"", "Off", {{"DestroyIs", engine::Condition::IfNot, 0}}, false}};
  return controller;
}

}  // namespace

// Builds everything in one call and returns pointers to it. Recording and replay both depend on
// the seed, tuning and screen size noted here in the inputs' header.
RoundObjects BuildRound(engine::World& world, const RoundSettings& settings) {
  RoundObjects round;
  RegisterRoundTemplates(settings.looks);

  // Camera first: everything that reads the screen's edges asks it on its first frame.
  engine::SceneObject& cameraObject = world.CreateObject("Main Camera");
  cameraObject.SetTag(engine::Camera::kMainCameraTag);
  cameraObject.transform.SetPosition({0, 0, -10});
  round.camera = &cameraObject.AddComponent<engine::Camera>();
  round.camera->orthographicSize = settings.cameraSize;

  engine::SceneObject& controllerObject = world.CreateObject(object_names::kGameController);
  // The door to the outside world comes first, so it hears every frame of the round from its first.
  const uint64_t seed = settings.seed ? *settings.seed : engine::Random::NextStreamSeed();
  // Seeded before the round's components are added, so that they start from the same random state
  // for the same seed. The same number goes into the header below for a replay to use.
  SeedRoundRandom(seed);
  round.inputs = &controllerObject.AddComponent<RoundInputs>();
  round.inputs->header.build = RoundBuild();
  // ReplayPlayer compares this value with its own hash before it plays, so it has to come from the
  // settings the round is really built with.
  round.inputs->header.tuningHash = RoundTuningHash(settings);
  round.inputs->header.seed = seed;
  round.inputs->header.player = round_data::PlayerId();
  round.inputs->header.screenWidth = static_cast<uint16_t>(engine::Screen::Width());
  round.inputs->header.screenHeight = static_cast<uint16_t>(engine::Screen::Height());
  round.values = &controllerObject.AddComponent<GameValues>();
  // Assigns only the GameValuesData part of the component, leaving the rest of the component as
  // constructed.
  static_cast<GameValuesData&>(*round.values) = settings.tuning;
  round.controller = &controllerObject.AddComponent<GameController>();
  round.controller->gameValues = round.values;
  round.controller->feedback = settings.feedback;
  // With a count-in, the driver is handed the controller to start the round. Without one, the
  // flags are put straight into the playing state.
  if (settings.countIn) {
    controllerObject.AddComponent<CountInDriver>().controller = round.controller;
  } else {
    round.controller->isPlay = true;
    round.controller->isWaitToStart = false;
  }

  engine::SceneObject& poolObject = world.CreateObject("PoolingSystem");
  round.pool = &poolObject.AddComponent<PoolingSystem>();

  // The character.
  engine::SceneObject& player = world.CreateObject("Player");
  player.SetTag(tags::kPlayer);
  player.transform.SetPosition(settings.characterStart);
  // The clones below get the same kind of body, contact flag and collider radius, so a change to
  // how the character collides usually belongs in both places.
  auto& body = player.AddComponent<engine::Rigidbody2D>(engine::RigidbodyType2D::Kinematic);
  body.SetUseFullKinematicContacts(true);
  player.AddComponent<engine::CircleCollider2D>(settings.characterRadius);
  // The picture's size and the collider's radius are separate settings; changing one does not
  // change the other.
  auto& playerSprite =
      AddSprite(player, "character_s0_f0", {settings.characterSize, settings.characterSize}, 10);
  auto& pc = player.AddComponent<PlayerController>();
  pc.gameController = round.controller;
  pc.gameValues = round.values;
  pc.feedback = settings.feedback;
  pc.rigidbody2D = &body;
  pc.spriteRenderer = &playerSprite;
  pc.particleSystemExplosion = &AddExplosion(player, {1, 0.5f, 0.3f, 1});
  round.player = &player;
  round.playerController = &pc;
  // The controller was made before the character, so its link back can only be set now.
  round.controller->playerController = &pc;

  // The Destroy sweep rides below the character, wide enough for the whole field.
  engine::SceneObject& sweep = world.CreateObject("BuffDestroyTrigger", &player.transform);
  // A local position, so the sweep moves with its parent. With a height of 1.2 centred 1.6 below,
  // it covers from 1.0 to 2.2 units under the character.
  sweep.transform.SetLocalPosition({0, -1.6f, 0});
  auto& sweepCollider = sweep.AddComponent<engine::CapsuleCollider2D>(engine::Vec2{12, 1.2f},
                                                                      engine::CapsuleDirection2D::Horizontal);
  sweepCollider.SetIsTrigger(true);
  // Starts switched off; BuffsController receives the collider below. The sprite's alpha of 0
  // matches the "Off" clip, so nothing shows either.
  sweepCollider.SetEnabled(false);
  sweep.AddComponent<DestroyBuff>();
  AddSprite(sweep, art::keys::kDestroySweep, {7, 1.2f}, 8).color = {1, 1, 1, 0};
  auto& sweepAnimator = sweep.AddComponent<engine::Animator>();
  sweepAnimator.controller = SweepLooks();
  round.destroyTrigger = &sweep;

  // Made after the sweep because it needs the sweep's collider and animator.
  engine::SceneObject& buffsObject = world.CreateObject("BuffsController");
  round.buffs = &buffsObject.AddComponent<BuffsController>();
  round.buffs->gameController = round.controller;
  round.buffs->feedback = settings.feedback;
  round.buffs->player = &player;
  round.buffs->BuffDestroyTrigger = &sweepCollider;
  round.buffs->BuffDestroyAnimator = &sweepAnimator;
  pc.buffsController = round.buffs;

  // The clones, after the character so that their first frames run after its own.
  auto clonesLooks = CloneLooks();
  // Relative to the character's start: right and below, left and below, and straight below. The
  // clones have no parent, unlike the sweep, so these offsets only set where they begin.
  const engine::Vec3 offsets[3] = {{2, -1.5f, 0}, {-2, -1.5f, 0}, {0, -2.5f, 0}};
  for (int i = 0; i < 3; ++i) {
    // The index starts at 0 and the names at 1: the first clone is "clone01".
    engine::SceneObject& clone = world.CreateObject("clone0" + std::to_string(i + 1));
    clone.SetTag(tags::kClone);
    clone.transform.SetPosition(settings.characterStart + offsets[i]);
    auto& cloneBody = clone.AddComponent<engine::Rigidbody2D>(engine::RigidbodyType2D::Kinematic);
    cloneBody.SetUseFullKinematicContacts(true);
    clone.AddComponent<engine::CircleCollider2D>(settings.characterRadius);
    auto& cloneSprite =
        AddSprite(clone, "character_s0_f0", {settings.characterSize, settings.characterSize}, 9);
    cloneSprite.color = {0.7f, 0.95f, 1, 0.85f};
    clone.AddComponent<engine::Animator>().controller = clonesLooks;
    // The name comes from BuffsController's own constant, so renaming the trail there keeps both
    // sides in step.
    engine::SceneObject& trail = world.CreateObject(BuffsController::kCloneTrailName, &clone.transform);
    trail.AddComponent<engine::ParticleSystem>().settings = CloneTrailParticles();
    auto& cb = clone.AddComponent<CloneBuff>();
    cb.feedback = settings.feedback;
    cb.gameController = round.controller;
    cb.gameValues = round.values;
    cb.rigidbody2D = &cloneBody;
    cb.spriteRenderer = &cloneSprite;
    cb.particleSystemExplosion = &AddExplosion(clone, {0.6f, 0.9f, 1, 1});
    round.clones[i] = &cb;
  }
  // BuffsController holds the clones' scene objects, while round.clones holds their components;
  // both follow the order of the offsets above.
  round.buffs->clone01 = &round.clones[0]->Object();
  round.buffs->clone02 = &round.clones[1]->Object();
  round.buffs->clone03 = &round.clones[2]->Object();

  engine::SceneObject& generatorObject = world.CreateObject("Generator");
  round.generator = &generatorObject.AddComponent<Generator>();
  round.generator->gameController = round.controller;
  round.generator->gameValues = round.values;
  round.generator->player = &player;

  // Added now rather than with the camera because its target, the character, did not exist then.
  round.cameraController = &cameraObject.AddComponent<CameraController>();
  round.cameraController->target = &player;
  cameraObject.AddComponent<VirtualCameraLocking>().m_XPosition = 0;

  if (settings.background) {
    // One layer tiled along y around the camera (square tiles, so the tiling step is the
    // height): the far and near pictures already laid one over the other, so a frame copies one
    // opaque picture instead of blending a second one over the whole screen.
    auto& loop = cameraObject.AddComponent<backgroundLoop>();
    // cameraSize is half the height of the view, so a size of 5 gives a tile 10 units on each
    // side.
    const float tile = settings.cameraSize * 2;
    engine::SceneObject& layer = world.CreateObject(std::string(art::keys::kBackground));
    AddSprite(layer, art::keys::kBackground, {tile, tile}, -20);
    loop.levels.push_back(&layer);
  }
  return round;
}

// Built on first use and kept for the program's life, so the reference stays valid. BuildRound
// stamps this string on recordings and ReplayPlayer compares it, so a difference of one character
// refuses a replay.
const std::string& RoundBuild() {
  static const std::string build = SWITCHBACK_ROUND_BUILD;
  return build;
}

// Reaches the same holders that BuildRound gives settings.feedback to: the controller, the
// character, the buffs controller and the clones. A new holder has to be added in both places.
// Parts that do not exist are skipped, and the clones are found through the buffs controller, so
// without it they keep their old receiver.
void SetRoundFeedback(RoundFeedback* feedback) {
  if (GameController* controller = GameController::Instance) {
    controller->feedback = feedback;
    if (PlayerController* player = controller->playerController.Get()) player->feedback = feedback;
  }
  if (BuffsController* buffs = BuffsController::Instance) {
    buffs->feedback = feedback;
    for (engine::SceneObject* clone : {buffs->clone01.Get(), buffs->clone02.Get(), buffs->clone03.Get()})
      if (clone)
        if (auto* cb = clone->GetComponent<CloneBuff>()) cb->feedback = feedback;
  }
}

}  // namespace game
