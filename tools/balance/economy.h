// A player's week: the rounds energy allows in a daily stretch of play, the day's token allowance,
// and what the rounds earn, against the prices of what the game sells. The player saves
// everything, so the balances say when each price is first within reach.
#pragma once

#include <string>
#include <vector>

#include "tools/balance/round_runner.h"

namespace balance {

struct EconomyRules {
  int maxEnergy = 5;
  int restoreSeconds = 480;         // one energy point back per this many seconds
  int tokensPerDay = 100;           // the daily allowance of collectable tokens
  double minutesPerDay = 20;        // how long the player plays each day
  double secondsBetweenRounds = 8;  // count-in, result screen and menu
  int startCoins = 0;               // backend coins a new player has
  int days = 7;
};

struct Price {
  std::string what;
  std::string currency;  // "Exp" or "coins" (backend coins)
  int amount;
};

// The game's own prices: energy and boosters in Exp, the Exp exchange, every paid skin.
std::vector<Price> GamePrices();

struct EconomySample {
  double day;  // days since the first start, fractional
  int exp;     // Exp earned so far (coins collected)
  int coins;   // backend coins: the start balance and the tokens booked so far
};

struct Economy {
  std::vector<EconomySample> samples;  // after every round
  std::vector<int> roundsPerDay;
  // Per price: the first day (1-based) at whose end the balance covers it; 0 when never.
  std::vector<int> affordableOnDay;
};

// Plays the week from `rounds` in order (wrapping round when it needs more).
Economy SimulateWeek(const EconomyRules& rules, const std::vector<RoundResult>& rounds,
                     const std::vector<Price>& prices);

}  // namespace balance
