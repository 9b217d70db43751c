/*
 * Removes a coin once the player has passed it or something picks it up, and updates the saved
 * balance. Collect and NonCollect differ only in the amount they hand to the match controller;
 * both then spawn the effect and destroy the coin. IncreaseCoindBy and AddADCoin bypass the
 * controller and write the stored balance directly.
 */
#include "game/multiplayer/coin_controller_multiplayer.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "game/data/pref_keys.h"
#include "game/multiplayer/enemy_controller_multiplayer.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/match_names.h"

namespace game {

void CoinControllerMultiplayer::OnDestroy() {
  // Each new coin takes over Instance, so an older one leaves it alone when destroyed.
  if (Instance == this) Instance = nullptr;
}

void CoinControllerMultiplayer::OnFirstFrame() {
  // Looked up once, so a player made after this frame isn't noticed by this coin.
  player = GetWorld().FindWithTag("Player");
  if (engine::SceneObject* holder = GetWorld().Find(match_names::kController))
    gameControllerMultiplayer = holder->GetComponent<GameControllerMultiplayer>();
}

void CoinControllerMultiplayer::EveryFrame() {
  if (PassedBy(Object(), player.Get(), distanceRemove)) DestroyAfterYes();
}

void CoinControllerMultiplayer::Collect() {
  if (gameControllerMultiplayer) gameControllerMultiplayer->IncreaseCoindBy(1);
  CreateParticleCoinCollect();
  DestroyAfterYes();
}

void CoinControllerMultiplayer::NonCollect() {
  if (gameControllerMultiplayer) gameControllerMultiplayer->IncreaseCoindBy(0);
  CreateParticleCoinCollect();
  DestroyAfterYes();
}

// The effect is an object of its own at the coin's position, so it can play on after the coin is
// destroyed. With no template set the pickup just has no effect.
void CoinControllerMultiplayer::CreateParticleCoinCollect() {
  if (!particleCoinCollect.IsSet()) return;
  engine::SceneObject& effect =
      GetWorld().Instantiate(particleCoinCollect, transform().Position(), engine::Quat::Identity());
  effect.transform.SetLocalScale({1, 1, 1});
}

void CoinControllerMultiplayer::AddADCoin() {
  // With 20 coins saved and 5 picked up in the last round, the balance becomes 25.
  value = engine::Prefs::GetInt(PrefKeys::TextCoinLastRound, 0);
  engine::Prefs::SetInt(PrefKeys::Coin, engine::Prefs::GetInt(PrefKeys::Coin, 0) + value);
}

void CoinControllerMultiplayer::IncreaseCoindBy(int amount) {
  coins = engine::Prefs::GetInt(PrefKeys::Coin, 0) + amount;
  engine::Prefs::SetInt(PrefKeys::Coin, coins);
}

void CoinControllerMultiplayer::CoinEarned(int coin) {
  // Without a match controller the earned coins are not added.
  if (GameControllerMultiplayer* controller = GameControllerMultiplayer::Instance)
    controller->IncreaseCoindBy(coin);
}

void CoinControllerMultiplayer::DestroyAfterYes() {
  GetWorld().Destroy(&Object());
}

}  // namespace game
