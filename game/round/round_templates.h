// The objects of a round that are made from templates: the two enemy kinds, the coin, the token
// and their collect effects. Registered by name for the pool's settings; sizes are world units
// and do not depend on the pictures' resolution.
#pragma once

#include "engine/core/template.h"
#include "engine/render/scene/particle_system.h"

namespace game {

struct RoundLooks {
  float enemySize = 0.8f;
  float enemyRadius = 0.32f;
  float coinSize = 0.5f;
  float coinRadius = 0.25f;
  float tokenSize = 0.55f;
  float tokenRadius = 0.27f;
  float distanceRemove = 4;  // above the character, out of view
};

// Registers "Enemy1", "Enemy2", "Coin" and "preOVK" with PoolTemplates.
void RegisterRoundTemplates(const RoundLooks& looks = {});
// The collect effects (real copies that remove themselves).
engine::Template CoinCollectEffect();
engine::Template TokenCollectEffect();
// The soft trail behind each clone (single- and two-player rounds alike).
engine::ParticleSettings CloneTrailParticles();

}  // namespace game
