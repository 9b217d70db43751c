// Plays single-player rounds headless and in-process: the game's own round (its assembly and its
// settings asset) on a virtual clock, steered by the autoplay player's steering, one seed per
// round. A tap turns the character as the full-screen tap control does. The continue offer is
// answered here: a paying player pays the doubling price while its wallet covers it and watches
// the one rewarded ad; the payment itself is taken as booked. People stop paying at different
// prices: each continuing player has the highest price it will pay.
#pragma once

#include <cstdint>

#include "app/cli/autoplay_skill.h"

namespace balance {

enum class OfferPolicy { Decline, Continue };

struct RoundPlan {
  uint64_t seed = 1;
  app::AutoplaySkill skill = app::AutoplaySkill::Human;
  OfferPolicy offer = OfferPolicy::Decline;
  int wallet = 0;               // backend coins the player may spend on continues
  int payUpTo = 1 << 30;        // the highest price it pays for one continue
  int tokensCollectable = 100;  // what is left of the day's token allowance
  double maxSeconds = 1200;     // a round still running then is stopped and counted as such
};

struct RoundResult {
  double seconds = 0;  // of play (the count-in, stops and the offer not counted)
  int score = 0;
  int coins = 0;   // collected by the character and the clones
  int tokens = 0;  // collected by the character
  int continuesPaid = 0;
  int continuesByAd = 0;
  int continueCost = 0;  // backend coins paid for the continues
  bool stopped = false;  // still running at maxSeconds
};

RoundResult PlayRound(const RoundPlan& plan);

}  // namespace balance
