// The unattended two-player (--autoplay-mode two-players): from the menu it presses "Two players",
// waits in the lobby (alone for too long, it cancels and tries again, as a person would when two
// lobbies opened rooms at the same moment), plays the match with taps that steer the character
// away from enemies, buys a buff when cornered and it can, leaves the result panel for the menu
// and starts again. It acts only through injected taps and clicks. For each match it prints one
// line on stdout:
//   match: result=win|lose|none room=NAME master=1|0 score=N coin=N seconds=S end=HOW
// (`coin` the local balance after the match, `seconds` the playing time; `none` when the match
// ended without a result; `end` says how it ended: decided (a win or a loss), opponent-left or
// connection-lost (the departure panel; the line is printed the moment it shows, so a watcher
// learns of the departure when the player does), or unfinished (the run ended or the player left
// first)).
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/input/input_script_player.h"

namespace engine {
class SceneObject;
}

namespace app {

class TwoPlayerAutoplay {
 public:
  explicit TwoPlayerAutoplay(engine::World& world, std::FILE* out = stdout);
  ~TwoPlayerAutoplay();
  TwoPlayerAutoplay(const TwoPlayerAutoplay&) = delete;
  TwoPlayerAutoplay& operator=(const TwoPlayerAutoplay&) = delete;

  int MatchesFinished() const { return matches_; }
  // Seconds alone in a room before the lobby is left and tried again.
  void SetPatience(double seconds) { patience_ = seconds; }

 private:
  enum class Result { None, Win, Lose };

  void Tick();
  void PlayMenu(double now);
  void PlayLobby(double now);
  void PlayMatch(double now);
  void Steer(double now);
  bool Click(const char* name);
  void Press(float x, float y);
  void Finish();
  void Report(const char* end);

  engine::World& world_;
  std::FILE* out_;
  engine::World::HookId hook_ = 0;
  engine::ClickLocator locator_;
  std::string scene_;
  double sceneSince_ = 0;
  double lastAction_ = 0;
  double aloneSince_ = -1;
  double patience_ = 12;
  int matches_ = 0;

  // The match being played.
  bool inMatch_ = false;
  Result result_ = Result::None;
  double resultAt_ = -1;
  bool reported_ = false;
  std::string room_;
  bool master_ = false;
  int score_ = 0;
  double seconds_ = 0;
  double lastTap_ = 0;
  std::vector<engine::Vec2> enemies_, coins_;
  std::vector<engine::SceneObject*> scratch_;
  std::set<uint64_t> seenEnemies_;  // (generation, index) of every enemy seen this match
};

}  // namespace app
