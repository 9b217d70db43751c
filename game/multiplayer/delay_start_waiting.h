// The waiting room: counts the players of the room, shows "players:maximum" and a countdown, and
// starts the match when it runs out. Ten seconds once the room holds the minimum, five once it is
// full (the full countdown wins); under the minimum both are held at their start values. When
// the countdown reaches 0 the room master closes the room and loads the round scene, which every
// device of the room then loads too. Remote calls go through the network view on its own object
// (id 55 on every device): RPC_ShowPanel hides the waiting panel, RPC_SendTimer hands on the room
// master's countdown to a player who came in.
#pragma once

#include <string>

#include "engine/core/handle.h"
#include "game/multiplayer/room_listener.h"

namespace engine {
class SceneObject;
namespace net {
class NetworkView;
}
}  // namespace engine

namespace game {

class DelayStartWaitingCont : public RoomListener {
 public:
  static constexpr const char* kWaitingBackground = "WaitingBackground";
  static constexpr const char* kPlayerCountText = "PlayerCountText";
  static constexpr const char* kCountdownText = "CountdownText";

  engine::Ref<engine::net::NetworkView> view;
  int multiplayerScene = 7;
  int menuScene = 0;
  int minPlayersToStart = 2;
  int playerCount = 0;
  int roomSize = 0;
  engine::Ref<engine::SceneObject> roomCountDisplay;
  engine::Ref<engine::SceneObject> timerToStartDisplay;
  engine::Ref<engine::SceneObject> waitingPanel;
  bool readyToCountdown = false;
  bool readyToStart = false;
  bool startingGame = false;
  float timerToStarGame = 0;
  float notFullGameTimer = 0;
  float fullGameTimer = 0;
  float maxWaitTime = 10;
  float maxFullGameTime = 5;

  void OnCreate() override;
  void OnFirstFrame() override;
  void EveryFrame() override;
  void OnPlayerEnteredRoom(const engine::net::Player& player) override;
  void OnPlayerLeftRoom(const engine::net::Player& player) override;

  void RPC_ShowPanel(std::string panelID);
  void RPC_SendTimer(float timeIn);
  void DelayCancel();

  // Counts the players of the current room (nothing without one).
  void PlayerCountUpdate();
  // What a count means: the label and the two countdown flags.
  void ApplyCount(int players, int maximum);
  // The countdown as the label shows it: whole seconds, at least two digits, never below 00.
  static std::string CountdownText(float seconds);

 private:
  void CountdownStep(float frameSeconds);
  void StartGame();
  static void SetLabel(engine::SceneObject* object, const std::string& text);
};

}  // namespace game
