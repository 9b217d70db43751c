/*
 * Runs the life of spawned objects and their collect effects. An object compares its height with
 * the character's once per frame and goes back to the pool when passed; a collected pickup first
 * leaves an effect at its place. Effects circulate separately: Show takes one from the shelf or
 * makes one, DestroyAfterTime counts it down, and Return shelves it. The coin and token
 * controllers also change the saved balances.
 */
#include "game/round/pickups.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/render/scene/particle_system.h"
#include "engine/render/scene/sprite_renderer.h"
#include "game/common/scene_names.h"
#include "game/data/game_config_keys.h"
#include "game/data/pref_keys.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"
#include "game/round/pooling_system.h"
#include "game/round/round_data.h"
#include "game/round/round_random.h"

namespace game {

namespace {
// The character descends, so a passed object is the higher one: with the character at y = -30 and
// a distance of 10, an object at -19 is past and one at -21 is not. Without a character nothing
// counts as passed.
bool PassedBy(const engine::SceneObject& self, const engine::SceneObject* player, float distance) {
  return player && self.transform.Position().y > player->transform.Position().y + distance;
}
}  // namespace

void EnemyController::OnActivate() {
  player = GetWorld().FindWithTag(tags::kPlayer);
}

void EnemyController::OnFirstFrame() {
  const float edge = PlayerController::ScreenRightEdge();
  auto* sprite = Object().GetComponent<engine::SpriteRenderer>();
  width = sprite ? sprite->GetBounds().Size().x : 0;
  // Half the width is kept free so the sprite stays inside the screen: edge 5 and width 2 allow x
  // from -4 to 4. The mirrored left border takes the camera as centred on x = 0.
  positionXBorderRight = edge - width / 2;
  positionXBorderLeft = -positionXBorderRight;
  positionX = RoundRandom().Range(positionXBorderLeft, positionXBorderRight);
  engine::Vec3 p = transform().Position();
  transform().SetPosition({positionX, p.y, 0});
}

void EnemyController::EveryFrame() {
  if (PassedBy(Object(), player.Get(), distanceRemove)) DestroyAfterYes();
}

void EnemyController::DestroyAfterYes() {
  if (PoolingSystem* pool = PoolingSystem::Instance) pool->Destroy(PoolingSystem::KeyOf(Object()), Object());
}

void PickupController::OnActivate() {
  player = GetWorld().FindWithTag(tags::kPlayer);
  engine::SceneObject* holder = GetWorld().Find(object_names::kGameController);
  gameController = holder ? holder->GetComponent<GameController>() : nullptr;
}

void PickupController::EveryFrame() {
  if (PassedBy(Object(), player.Get(), distanceRemove)) DestroyAfterYes();
}

void PickupController::NonCollect() {
  CreateParticleCollect();
  DestroyAfterYes();
}

void PickupController::DestroyAfterYes() {
  if (PoolingSystem* pool = PoolingSystem::Instance) pool->Destroy(key_, Object());
}

void PickupController::CreateParticleCollect() {
  if (!particleCollect.IsSet()) return;
  shelf_.Show(particleCollect, transform().Position());
}

void CollectEffectShelf::Show(const engine::Template& effect, engine::Vec3 position) {
  while (!idle_.empty()) {
    engine::SceneObject* shelved = idle_.back().Get();
    idle_.pop_back();
    if (!shelved) continue;  // its scene ended
    // Placed before it is switched on, so it does not appear at its last position; switching on
    // also resets its timer.
    shelved->transform.SetPosition(position);
    shelved->SetActive(true);
    if (auto* particles = shelved->GetComponent<engine::ParticleSystem>()) particles->Play();
    return;
  }
  engine::SceneObject& made =
      engine::World::Current().Instantiate(effect, position, engine::Quat::Identity());
  made.transform.SetLocalScale({1, 1, 1});
  // Without this link a new copy would be destroyed when its time is up instead of being kept for
  // reuse.
  if (auto* timer = made.GetComponent<DestroyAfterTime>()) timer->shelf = this;
}

void CollectEffectShelf::Return(engine::SceneObject& effect) {
  effect.SetActive(false);
  idle_.emplace_back(effect);
}

void CoinController::OnDestroy() {
  // A newer copy may have taken Instance, and destroying an older one must not clear it.
  if (Instance == this) Instance = nullptr;
}

void CoinController::AddADCoin() {
  std::optional<int> collected = round_data::GetConfigInt(GameConfigKeys::CollectedEXP);
  if (!collected) return;
  value = *collected;
  IncreaseCoindBy(value);
}

void CoinController::IncreaseCoindBy(int amount) {
  coins = engine::Prefs::GetInt(PrefKeys::Coin, 0) + amount;
  engine::Prefs::SetInt(PrefKeys::Coin, coins);
}

void preOVKController::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void preOVKController::IncreasepreOVKdBy(float amount) {
  preOVK = engine::Prefs::GetFloat(PrefKeys::PreOVK, 0) + amount;
  engine::Prefs::SetFloat(PrefKeys::PreOVK, preOVK);
}

void preOVKController::DecreasepreOVKdBy(float amount) {
  preOVK = engine::Prefs::GetFloat(PrefKeys::PreOVK, 0) - amount;
  engine::Prefs::SetFloat(PrefKeys::PreOVK, preOVK);
}

void DestroyAfterTime::OnActivate() {
  // lifetime_ is still -1 at the first activation, so `time` stays as set up; later ones restore
  // it, or the used-up timer would end the effect in its first frame.
  if (lifetime_ >= 0) time = lifetime_;  // shown again from its shelf
}

void DestroyAfterTime::EveryFrame() {
  time -= engine::Time::DeltaTime();
  if (time > 0) return;
  if (shelf)
    shelf->Return(Object());
  else
    GetWorld().Destroy(&Object());
}

}  // namespace game
