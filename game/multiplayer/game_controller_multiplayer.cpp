/*
 * Runs one device's half of a match. The first activation creates the local character and hands it
 * to the generator, camera and buffs; after that each frame advances the difficulty and score
 * clocks and looks for the rival's copy until it is found. Remote calls enter through the same
 * public methods that local code can use, so those methods must work from either side. isPlay says
 * whether the round is running, while over_ records that a win, loss or departure has ended it.
 * Pauses are routines that share one countdown and are tracked so that they can be stopped
 * together.
 */
#include "game/multiplayer/game_controller_multiplayer.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/template.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/room_client.h"
#include "engine/physics/capsule_collider_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/render/scene/animator.h"
#include "engine/render/scene/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/data/pref_keys.h"
#include "game/multiplayer/buffs_controller_multiplayer.h"
#include "game/multiplayer/camera_controller_multiplayer.h"
#include "game/multiplayer/generator_multiplayer.h"
#include "game/multiplayer/match_names.h"
#include "game/multiplayer/match_sounds.h"
#include "game/multiplayer/network_templates.h"
#include "game/multiplayer/pause_controller_multiplayer.h"
#include "game/multiplayer/player_controller_multiplayer.h"
#include "game/multiplayer/skin_sprites.h"
#include "game/round/game_values.h"
#include "game/shell/scenes_controller.h"

namespace game {

using engine::net::RpcTarget;

namespace {
// The name the engine gives an instance of the player template; FindOpponent searches for exactly
// this text.
const std::string kPlayerCopyName = std::string(match_names::kPlayerTemplate) + engine::Template::kCopySuffix;
}  // namespace

void GameControllerMultiplayer::OnActivate() {
  Instance = this;
  // Every activation pays the entry price; the character is made once, however often the
  // controller is switched on (a second one would put two characters of one player in the room).
  if (!created_) {
    created_ = true;
    // The handlers are registered before CreatePlayer joins in the exchange of remote calls by
    // sending the skin.
    RegisterRemoteCalls();
    CreatePlayer();
  }
  DecreaseCoindBy(priceForEnter);
  // Besides storing the score this flushes the preferences, so the price just taken is written out
  // with it.
  SaveScores();
  // Set only now, after CreatePlayer has run; that is why RegisterRemoteCalls and CreatePlayer
  // look the component up themselves instead of using view.
  view = Object().GetComponent<engine::net::NetworkView>();
}

void GameControllerMultiplayer::OnDestroy() {
  // A newer controller may already have taken the pointer, and it must keep it.
  if (Instance == this) Instance = nullptr;
}

void GameControllerMultiplayer::RegisterRemoteCalls() {
  auto* own = Object().GetComponent<engine::net::NetworkView>();
  if (!own) return;
  // These names are the keys of the remote calls: each must match the text passed to Rpc by the
  // sender.
  own->RegisterRpc(*this, "SendSpriteToEnemy", &GameControllerMultiplayer::SendSpriteToEnemy);
  own->RegisterRpc(*this, "GameOverWinPanel", &GameControllerMultiplayer::GameOverWinPanel);
  own->RegisterRpc(*this, "PauseOn", &GameControllerMultiplayer::PauseOn);
}

void GameControllerMultiplayer::CreatePlayer() {
  engine::log::Info("Creating Player");
  const engine::Vec3 start{0, 9, 0};
  // Turned half round about the vertical axis: the character is seen from behind.
  const engine::Quat facing = engine::Quat::AxisAngle({0, 1, 0}, 180);
  engine::SceneObject* mine = nullptr;
  engine::net::RoomClient* client = engine::net::RoomClient::For(GetWorld());
  if (client && client->InRoom()) mine = client->Instantiate(match_names::kPlayerPath, start, facing);
  if (!mine) {
    // No room (the connection went while the scene loaded): this device plays on alone.
    engine::log::Warning("match: not in a room; the character is made on this device only");
    if (const auto* tmpl = NetworkTemplate(match_names::kPlayerPath))
      mine = &GetWorld().Instantiate(*tmpl, start, facing);
  }
  if (mine) WireLocalPlayer(*mine);
  // Must follow WireLocalPlayer: until that has renamed our own character, it bears the same name
  // as the rival's copy.
  opponent_ = FindOpponent();
  isPlay = true;
  const int skin = engine::Prefs::GetInt(PrefKeys::CurrentSkin, 0);
  // The other device may not have our character yet; its SendSpriteToEnemy keeps the number until
  // the copy turns up.
  if (auto* own = Object().GetComponent<engine::net::NetworkView>(); own && client && client->InRoom())
    own->Rpc("SendSpriteToEnemy", RpcTarget::Others, skin);
}

void GameControllerMultiplayer::WireLocalPlayer(engine::SceneObject& player) {
  localPlayer_ = &player;
  // Opaque white on its own screen; only the rival's copy takes a skin (sent by the rival).
  if (auto* sprite = player.GetComponent<engine::SpriteRenderer>()) sprite->color = engine::Color::White();
  player.SetTag("Player");
  player.SetName(match_names::kPlayer);
  if (generatorMultiplayer) {
    generatorMultiplayer->target = &player;
    generatorMultiplayer->player = &player;
  }
  if (cameraControllerMultiplayer) cameraControllerMultiplayer->target = &player;
  playerControllerMultiplayer = player.GetComponent<PlayerControllerMultiplayer>();
  if (playerControllerMultiplayer) playerControllerMultiplayer->MarkLocal();
  // The children are found by position, so their order in the player template matters: index 2 is
  // the destroy sweep and index 3 holds the clones. With three children or fewer, none of the buff
  // references are set.
  if (buffsControllerMultiplayer && player.ChildCount() > 3) {
    engine::SceneObject& sweep = player.Child(2);
    buffsControllerMultiplayer->BuffDestroyTrigger = sweep.GetComponent<engine::CapsuleCollider2D>();
    if (sweep.ChildCount() > 0)
      buffsControllerMultiplayer->BuffDestroyAnimator = sweep.Child(0).GetComponent<engine::Animator>();
    engine::SceneObject& clones = player.Child(3);
    engine::Ref<engine::SceneObject>* slots[3] = {&buffsControllerMultiplayer->clone01,
                                                  &buffsControllerMultiplayer->clone02,
                                                  &buffsControllerMultiplayer->clone03};
    // Stops at whichever runs out first, the slots or the clones. With two clones, clone01 and
    // clone02 are set and clone03 keeps its former value.
    for (size_t i = 0; i < 3 && i < clones.ChildCount(); ++i) {
      clones.Child(i).SetTag("Clone");
      *slots[i] = &clones.Child(i);
    }
  }
  engine::log::Info("Colored!");
}

engine::SceneObject* GameControllerMultiplayer::FindOpponent() const {
  // The other device's copy keeps the template's copy name; ours is renamed "Player".
  engine::SceneObject* found = GetWorld().Find(kPlayerCopyName);
  // Covers a local character that still has the copy name, so a device never takes itself for its
  // rival.
  if (found && found == localPlayer_.Get()) return nullptr;
  return found;
}

void GameControllerMultiplayer::OnFirstFrame() {
  if (soundPlayingInterface) soundPlayingInterface->PlayGameMusic();
  // Without gameValues both clocks keep their preset values, 0 by default, and so run out on the
  // first frame; EveryFrame then uses periods of 1 and 0.5 seconds.
  if (gameValues) {
    timeToChangeScore = gameValues->timeToChangeScore;
    timeToChangeValues = gameValues->timeToChangeValues;
  }
}

void GameControllerMultiplayer::EveryFrame() {
  // The opponent's copy usually arrives after ours was made: pick it up (and its skin) then.
  if (!opponent_) {
    opponent_ = FindOpponent();
    if (opponent_) ApplyOpponentSkin();
  }
  const float dt = engine::Time::DeltaTime();
  // The difficulty clock does not depend on isPlay. Its period is read again from gameValues at
  // each reset, so a changed value counts from the next period on, and any overshoot is dropped
  // rather than carried over.
  timeToChangeValues -= dt;
  if (timeToChangeValues <= 0) {
    timeToChangeValues = gameValues ? gameValues->timeToChangeValues : 1;
    ChangeGameValues();
  }
  timeToChangeScore -= dt;
  // While isPlay is false the clock goes on falling but gives nothing and is not reset. When play
  // resumes, an expired clock yields a single point, however far below zero it has gone.
  if (timeToChangeScore <= 0 && isPlay) {
    timeToChangeScore = gameValues ? gameValues->timeToChangeScore : 0.5f;
    IncreaseScoreBy(1);
  }
}

// Runs on the receiving device with the sender's skin number. An unknown number is dropped before
// it can replace a skin already held in pendingSkin_.
void GameControllerMultiplayer::SendSpriteToEnemy(int value) {
  if (!SkinSprite(value)) return;  // logged there
  pendingSkin_ = value;
  if (!opponent_) opponent_ = FindOpponent();
  ApplyOpponentSkin();
}

void GameControllerMultiplayer::ApplyOpponentSkin() {
  engine::SceneObject* opponent = opponent_.Get();
  // The skin and the rival's copy can arrive in either order. Both paths call this method, and it
  // acts only once the two are present. pendingSkin_ is not cleared afterwards, so a copy found
  // later gets the same skin.
  if (!opponent || pendingSkin_ < 0) return;
  auto sprite = SkinSprite(pendingSkin_);
  if (auto* renderer = opponent->GetComponent<engine::SpriteRenderer>(); renderer && sprite)
    renderer->sprite = *sprite;
}

void GameControllerMultiplayer::IncreaseScoreBy(int value) {
  score += value;
  if (increaseScoreSound && soundPlayingInterface) soundPlayingInterface->PlaySoundPoint();
}

void GameControllerMultiplayer::IncreaseCoindBy(int value) {
  // The balance is read afresh from the preferences, so coins stored by other code are not
  // overwritten by an old currentCoin.
  currentCoin = engine::Prefs::GetInt(PrefKeys::Coin, 0) + value;
  engine::Prefs::SetInt(PrefKeys::Coin, currentCoin);
  if (increaseCoinsSound && soundPlayingInterface) soundPlayingInterface->PlaySoundCoin();
}

void GameControllerMultiplayer::DecreaseCoindBy(int value) {
  currentCoin = engine::Prefs::GetInt(PrefKeys::Coin, 0) - value;
  engine::Prefs::SetInt(PrefKeys::Coin, currentCoin);
}

void GameControllerMultiplayer::SaveScores() {
  // Read before the new record is stored, so the field holds the earlier one: with 40 stored and a
  // score of 55, the preference becomes 55 while highScore stays 40 until the next call.
  highScore = engine::Prefs::GetInt(PrefKeys::HighScore, 0);
  engine::Prefs::SetInt(PrefKeys::ScoreResult, score);
  if (score > highScore) engine::Prefs::SetInt(PrefKeys::HighScore, score);
  engine::Prefs::SetInt(PrefKeys::Score, score);
  engine::Prefs::Save();
}

void GameControllerMultiplayer::ChangeGameValues() {
  if (gameValues) gameValues->ChangeValues();
}

void GameControllerMultiplayer::GameOver() {
  isPlay = false;
  // The results are stored before the change to the result scene is requested.
  SaveScores();
  if (ScenesController* flow = scenesController.Get()) flow->ChangeSceneWithDelay("GameOverScene");
  if (soundPlayingInterface) soundPlayingInterface->PlayMenuMusic();
}

void GameControllerMultiplayer::GameOverLosePanel() {
  // Sent to the others only: this device lost, and the receiver shows its win panel and pays
  // itself the reward.
  if (auto* own = view.Get()) own->Rpc("GameOverWinPanel", RpcTarget::Others);
  over_ = true;
  isPlay = false;
  engine::Time::SetTimeScale(0);
  if (auto* panel = losePanel.Get()) panel->SetActive(true);
}

void GameControllerMultiplayer::GameOverWinPanel() {
  over_ = true;
  isPlay = false;
  engine::Time::SetTimeScale(0);
  if (auto* panel = winPanel.Get()) panel->SetActive(true);
  IncreaseCoindBy(earnCoinAfterMatch);
}

void GameControllerMultiplayer::GameOverDeparture(std::string_view what) {
  // The first result stands, so a rival who leaves after a win or loss does not replace the panel
  // already shown.
  if (over_) return;
  over_ = true;
  engine::log::Info("match: over without a result: {}", what);
  isPlay = false;
  // A pause in progress must not start the round again behind the panel.
  isWaitOnPause = false;
  // Serials start at 1, so 0 spares no ticker and all of them are stopped.
  StopPauseTickers(0);
  timerForPause = 5;
  if (pauseControllerMultiplayer) pauseControllerMultiplayer->PauseCanvasHide();
  engine::Time::SetTimeScale(0);
  if (auto* title = departureTitle.Get()) title->text = std::string(what);
  if (auto* panel = departurePanel.Get()) panel->SetActive(true);
}

void GameControllerMultiplayer::DisconnectRoom() {
  if (engine::net::RoomClient* client = engine::net::RoomClient::For(GetWorld())) {
    client->LeaveRoom(true);
    client->Disconnect();
  }
}

void GameControllerMultiplayer::PauseToAll() {
  // Without a room the call cannot travel; the pause still works here.
  auto* own = view.Get();
  // RpcTarget::All includes this device, so the direct call is made only when the remote one was
  // not sent; otherwise PauseOn would run twice here.
  if (!own || !own->Rpc("PauseOn", RpcTarget::All)) PauseOn();
}

void GameControllerMultiplayer::PauseOn() {
  // Only a running round is marked as waiting. If play had already stopped for another reason, the
  // flag stays as it is and PauseOff has nothing to resume.
  if (isPlay) {
    isPlay = false;
    isWaitOnPause = true;
  }
  if (pauseControllerMultiplayer) pauseControllerMultiplayer->PauseBegin();
  const int serial = nextTicker_++;
  engine::RoutineId id = StartRoutine(PauseTicker(serial));
  if (id) pauseTickers_.push_back({serial, id});
}

engine::Routine GameControllerMultiplayer::PauseTicker(int serial) {
  for (;;) {
    if (!isWaitOnPause) break;
    // The label is set before the count drops. From 5 it shows 5, 4, 3, 2, 1, each for one real
    // second, and the pause ends after the fifth wait, when the count is 0.
    if (auto* label = pauseCooldownText.Get()) label->text = fmt::format("00:0{}", timerForPause);
    timerForPause -= 1;
    co_await engine::RealSeconds(1);
    if (timerForPause <= 0) {
      // Ends the other tickers; this one sees the pause over at its next check.
      insideTicker_ = serial;
      PauseOff();
      insideTicker_ = 0;
    }
  }
  // PauseOff leaves the calling ticker in the list, so it removes its own entry here on the way
  // out.
  std::erase_if(pauseTickers_, [serial](const Ticker& t) { return t.serial == serial; });
}

void GameControllerMultiplayer::StopPauseTickers(int except) {
  std::vector<Ticker> running;
  // The list is emptied first and only the spared ticker is put back, so nothing is erased from
  // the vector being walked.
  running.swap(pauseTickers_);
  for (const Ticker& ticker : running) {
    if (ticker.serial == except)
      pauseTickers_.push_back(ticker);
    else
      StopRoutine(ticker.id);
  }
}

void GameControllerMultiplayer::PauseOff() {
  if (isWaitOnPause) {
    isPlay = true;
    isWaitOnPause = false;
  }
  // When a ticker ends the pause, its serial is passed so that the routine now running is not
  // stopped from within. Called from elsewhere, insideTicker_ is 0 and every ticker stops.
  StopPauseTickers(insideTicker_);
  timerForPause = 5;
  if (pauseControllerMultiplayer) pauseControllerMultiplayer->PauseEnd();
}

void GameControllerMultiplayer::StartPauseCooldown() {
  engine::Button* button = pauseButton.Get();
  if (!button) return;
  // Must come before the routine starts, because the ticker quits as soon as it finds the button
  // interactable.
  button->interactable = false;
  StartRoutine(PauseCooldownTicker());
}

engine::Routine GameControllerMultiplayer::PauseCooldownTicker() {
  while (engine::Button* button = pauseButton.Get()) {
    if (button->interactable) break;
    timerForPauseCooldown -= 1;
    co_await engine::RealSeconds(1);
    engine::log::Info("{}", timerForPauseCooldown);
    if (timerForPauseCooldown <= 0) {
      // The button is fetched again because it may have gone during the wait. From 15 this point
      // is reached after 15 real seconds; the count is then reset for the next use, and the loop
      // ends at its next check.
      if (engine::Button* again = pauseButton.Get()) again->interactable = true;
      timerForPauseCooldown = 15;
    }
  }
}

}  // namespace game
