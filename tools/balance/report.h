// The balance report's folder: data files, the gnuplot scripts that draw them as PNGs and a short
// markdown summary.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/balance/economy.h"
#include "tools/balance/round_runner.h"

namespace balance {

struct RoundSet {
  std::string name;   // a file-name word
  std::string title;  // for people
  std::vector<RoundResult> rounds;
};

struct ReportInput {
  std::vector<RoundSet> sets;  // [0] the human declining, [1] the human continuing, then others
  EconomyRules rules;
  std::vector<Price> prices;
  Economy economy;
  std::string command;  // how to make the same report again
  std::string tuning;   // the round's tuning as read from its settings asset, for the summary
  int wallet = 0;
  double wallSeconds = 0;
};

// Writes everything into `folder` (made if missing) and runs gnuplot there; false with `error`
// set when a file cannot be written or gnuplot fails.
bool WriteReport(const std::filesystem::path& folder, const ReportInput& input, std::string& error);

}  // namespace balance
