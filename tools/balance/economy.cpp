/*
 * Plays days of rounds from a list of finished results, repeated in order, and notes when each
 * price comes within reach. Savings and the place in the list carry over from day to day, while
 * energy, allowance and clock start afresh. Nothing is ever spent, so prices are judged
 * independently.
 */
#include "tools/balance/economy.h"

#include <algorithm>
#include <cmath>

#include "game/round/indicator_controller.h"
#include "game/store/skin_holder.h"

namespace balance {

std::vector<Price> GamePrices() {
  const game::IndicatorController shop;  // its prices are the result screen's
  std::vector<Price> prices = {
      {"energy", "Exp", shop.valueLive},
      {"Clone booster", "Exp", shop.valueClone},
      {"Destroy booster", "Exp", shop.valueDestroy},
      {std::to_string(shop.amountOfXP) + " Exp", "coins", static_cast<int>(std::lround(shop.amountOfOVK))},
  };
  for (const game::Skin& skin : game::LocalSkins()) {
    if (skin.price > 0) prices.push_back({"skin " + std::to_string(skin.id), "coins", skin.price});
  }
  return prices;
}

Economy SimulateWeek(const EconomyRules& rules, const std::vector<RoundResult>& rounds,
                     const std::vector<Price>& prices) {
  Economy economy;
  economy.affordableOnDay.assign(prices.size(), 0);
  if (rounds.empty()) return economy;
  size_t next = 0;
  int exp = 0, coins = rules.startCoins;
  economy.samples.push_back({0, exp, coins});
  for (int day = 0; day < rules.days; ++day) {
    // A day starts with full energy (the night restored it) and a fresh allowance.
    int energy = rules.maxEnergy, allowance = rules.tokensPerDay, played = 0;
    double t = 0, regenAt = -1;
    const double window = rules.minutesPerDay * 60;
    while (true) {
      if (energy == 0) t = regenAt;  // waits for the next point
      // One round can outlast several restore periods: with a period of 480 and regenAt at 480, t
      // = 1000 adds two points and leaves regenAt at 1440. At full energy -1 turns the timer off.
      while (energy < rules.maxEnergy && regenAt >= 0 && t >= regenAt) {
        ++energy;
        regenAt = energy < rules.maxEnergy ? regenAt + rules.restoreSeconds : -1;
      }
      if (t >= window) break;
      if (energy == rules.maxEnergy) regenAt = t + rules.restoreSeconds;
      --energy;
      const RoundResult& round = rounds[next++ % rounds.size()];
      const int tokens = std::min(round.tokens, allowance);
      allowance -= tokens;
      // A round's coins are saved as exp, and its tokens, cut to the allowance, as coins.
      exp += round.coins;
      coins += tokens;
      ++played;
      t += round.seconds + rules.secondsBetweenRounds;
      // A round begun inside the window counts in full, but its sample is held at the day's end.
      economy.samples.push_back({day + std::min(t, window) / window, exp, coins});
    }
    economy.roundsPerDay.push_back(played);
    for (size_t i = 0; i < prices.size(); ++i) {
      const int have = prices[i].currency == "Exp" ? exp : coins;
      // Checked at the day's end, and the first hit stays: 21 coins a day reach a price of 25 on
      // day 2.
      if (economy.affordableOnDay[i] == 0 && have >= prices[i].amount) economy.affordableOnDay[i] = day + 1;
    }
  }
  return economy;
}

}  // namespace balance
