// What a watcher outside the round (the autoplay player, tools) may read of a running round, in
// its own words: the round's components keep their fields to themselves.
#pragma once

#include <optional>

#include "engine/core/math.h"

namespace game {

struct RoundView {
  bool playing = false;         // the character moves and the score grows
  bool offerOpen = false;       // the continue offer waits for an answer
  bool over = false;            // the round has ended (the result screen is on its way)
  float offerSecondsShown = 0;  // how long the offer's countdown has been running
  int score = 0;
  int coinsCollected = 0;  // by the character and the clones
  int tokensCollected = 0;
  int continuesPaid = 0;
  int continuesByAd = 0;
  bool characterPresent = false;
  engine::Vec2 characterPosition{};
  bool characterGoingRight = false;
  float characterSpeed = 0;  // world units per second on each axis
  float sideEdge = 0;        // the character turns when its centre passes ±sideEdge
};

// The round of the active scene, or nothing outside a round.
std::optional<RoundView> ViewRound();

}  // namespace game
