/*
 * Folds a round's settings or its running state into one number by which two runs can be compared.
 * Each function starts a fresh StateHash and feeds it fields in a fixed order; the hash depends on
 * that order, so moving, adding or dropping a field changes the results. Running state is read
 * through the components' static instances, and an absent component adds nothing. The full hash
 * and the checkpoint both end with the random stream's state word.
 */
#include "game/round/round_state_hash.h"

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/common/scene_names.h"
#include "game/round/buffs_controller.h"
#include "game/round/game_controller.h"
#include "game/round/game_values.h"
#include "game/round/generator.h"
#include "game/round/player_controller.h"
#include "game/round/round_builder.h"
#include "game/round/round_random.h"

namespace game {

namespace {

// Shared by the tuning hash and the full state hash, so a field added here changes both. Since
// floats go in as bits, 0.0 and -0.0 compare equal yet hash differently.
void AddValues(StateHash& h, const GameValuesData& v) {
  h.AddFloat(v.speedPlayer.value);
  h.AddFloat(v.speedPlayer.valueMax);
  h.AddFloat(v.speedPlayer.valueChangeByPercent);
  h.AddInt(v.speedPlayer.isIncrease);
  h.AddInt(v.speedPlayer.isActive);
  h.AddInt(v.setCoinAfterEnemys);
  h.AddInt(v.setpreOVKAfterEnemys);
  h.AddFloat(v.generationStartPosition);
  h.AddFloat(v.generationShift.from);
  h.AddFloat(v.generationShift.to);
  h.AddFloat(v.generationDistance);
  h.AddFloat(v.timeToChangeScore);
  h.AddFloat(v.timeToChangeValues);
}

// A change of z alone leaves the hash as it was.
void AddPosition(StateHash& h, const engine::SceneObject& object) {
  const engine::Vec3 p = object.transform.Position();
  h.AddFloat(p.x);
  h.AddFloat(p.y);
}

}  // namespace

uint64_t RoundTuningHash(const RoundSettings& settings) {
  StateHash h;
  AddValues(h, settings.tuning);
  h.AddFloat(settings.characterStart.x);
  h.AddFloat(settings.characterStart.y);
  h.AddFloat(settings.characterSize);
  h.AddFloat(settings.characterRadius);
  h.AddFloat(settings.cameraSize);
  h.AddInt(settings.countIn);
  return h.Value();
}

uint64_t RoundStateHash(engine::World& world) {
  StateHash h;
  if (const GameController* c = GameController::Instance) {
    h.AddInt(c->score);
    h.AddInt(c->isPlay);
    h.AddInt(c->isWaitToStart);
    h.AddInt(c->watchedAD);
    h.AddInt(c->paypreOVKtoContiune);
    h.AddInt(c->timerAD);
    h.AddFloat(c->timerADCount);
    h.AddFloat(c->timeToChangeScore);
    h.AddFloat(c->timeToChangeValues);
    if (const GameValues* v = c->gameValues.Get()) AddValues(h, *v);
  }
  if (const PlayerController* p = PlayerController::Instance) {
    AddPosition(h, p->Object());
    h.AddInt(p->isMovingLeft);
    h.AddInt(p->lastGameCoin);
    h.AddInt(p->lastGamepreOVK);
  }
  if (const Generator* g = Generator::Instance) {
    h.AddFloat(g->generationPositionY);
    h.AddFloat(g->generationPositionX);
    h.AddInt(g->enemysToGenerateCoin);
    h.AddInt(g->enemysToGeneratepreOVK);
  }
  if (const BuffsController* b = BuffsController::Instance) {
    h.AddFloat(b->cooldownClone);
    h.AddFloat(b->cooldownDestroy);
    h.AddInt(b->buffCloneAmount);
    h.AddInt(b->buffDestroyAmount);
    h.AddInt(b->buffClone);
    h.AddInt(b->buffDestroy);
    h.AddInt(b->buffClonePlayer);
    // The slots are read in a fixed order; a clone without a CloneBuff adds just its position.
    for (const engine::SceneObject* clone : {b->clone01.Get(), b->clone02.Get(), b->clone03.Get()}) {
      if (!clone) continue;
      AddPosition(h, *clone);
      if (const CloneBuff* cb = clone->GetComponent<CloneBuff>()) h.AddInt(cb->lastGameCoin);
    }
  }
  std::vector<engine::SceneObject*> found;
  for (const char* tag : {tags::kEnemy, tags::kCoin, tags::kPreOVK}) {
    found.clear();
    world.FindAllWithTag(tag, found);
    // The count goes in ahead of the positions to keep the groups apart: two enemies and one coin
    // add 2 and 1, one enemy and two coins at the same spots add 1 and 2. Positions follow the
    // search's order, so that order matters too.
    h.AddInt(static_cast<int64_t>(found.size()));
    for (const engine::SceneObject* object : found)
      AddPosition(h, *object);
  }
  h.Add(RoundRandom().StateWord());
  return h.Value();
}

uint16_t RoundCheckpoint() {
  StateHash h;
  if (const GameController* c = GameController::Instance) {
    h.AddInt(c->score);
    h.AddInt(c->isPlay);
  }
  if (const PlayerController* p = PlayerController::Instance) {
    AddPosition(h, p->Object());
    h.AddInt(p->isMovingLeft);
  }
  if (const Generator* g = Generator::Instance) h.AddFloat(g->generationPositionY);
  h.Add(RoundRandom().StateWord());
  const uint64_t v = h.Value();
  // XORs the four 16-bit quarters so that the whole hash bears on the result, not just its lowest
  // quarter: 0x0001000200040008 gives 8 ^ 4 ^ 2 ^ 1 = 0x000F.
  return static_cast<uint16_t>(v ^ (v >> 16) ^ (v >> 32) ^ (v >> 48));
}

}  // namespace game
