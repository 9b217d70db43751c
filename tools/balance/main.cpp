// balance_report: plays thousands of single-player rounds headless with the human autoplay player
// and writes a folder with a markdown summary and gnuplot PNGs: round lengths and scores, what a
// minute of play earns, the continues bought and their cost, and a player's week against the
// game's prices. The same seed makes the same report.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "engine/core/log.h"
#include "game/round/round_tuning.h"
#include "tools/balance/economy.h"
#include "tools/balance/report.h"
#include "tools/balance/round_runner.h"

namespace {

// Loads the tuning again for the report. The result has to stay on one line, because the summary
// sets it between backticks.
std::string TuningText() {
  const game::GameValuesData& s = game::RoundTuning::Load();
  std::ostringstream out;
  out << "speedPlayer " << s.speedPlayer.value << " -> " << s.speedPlayer.valueMax << " by "
      << s.speedPlayer.valueChangeByPercent << " % every " << s.timeToChangeValues << " s; generationShift "
      << s.generationShift.from << ".." << s.generationShift.to << "; generationDistance "
      << s.generationDistance << "; coin after " << s.setCoinAfterEnemys << ", token after "
      << s.setpreOVKAfterEnemys << " enemies";
  return out.str();
}

// The arithmetic is unsigned, so overflow wraps. Neighbouring seeds come out with unrelated bits;
// without this, the remainder taken in PlaySet would step through the eight price limits in order.
uint64_t SplitMix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// A round's seed and price limit depend on base.seed + i alone, so round i of every set starts
// from the same seed and the sets can be compared. `name` becomes part of a data file's name, and
// the report picks the sets for its continues plot by finding "continue" in it.
balance::RoundSet PlaySet(const char* name, const char* title, const balance::RoundPlan& base, int count) {
  balance::RoundSet set{name, title, {}};
  set.rounds.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    balance::RoundPlan plan = base;
    plan.seed = base.seed + static_cast<uint64_t>(i);
    // The highest price this player pays for a continue: 1, 2, 4 ... 128, as many of each.
    plan.payUpTo = 1 << (SplitMix(plan.seed) % 8);
    set.rounds.push_back(balance::PlayRound(plan));
    // Progress goes to stderr and leaves stdout to the final report line. A set of 300 rounds
    // prints once, at 250.
    if ((i + 1) % 250 == 0) std::fprintf(stderr, "balance: %s %d/%d\n", name, i + 1, count);
  }
  return set;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Plays many rounds with the human autoplay player and writes a balance report",
               "balance_report"};
  int rounds = 1500, wallet = 250;
  uint64_t seed = 1;
  std::string out = "balance-report";
  balance::EconomyRules rules;
  cli.add_option(
         "--rounds", rounds,
         "Rounds per set of the human player (declining, continuing); a fifth as many of the perfect one")
      ->check(CLI::Range(10, 100000));
  cli.add_option("--seed", seed, "Seed of the first round; round i plays seed + i")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--out", out, "Folder to write the report into");
  cli.add_option("--wallet", wallet, "Backend coins a continuing player may spend in one round")
      ->check(CLI::Range(0, 1000000));
  cli.add_option("--minutes-per-day", rules.minutesPerDay, "Play per day in the simulated week")
      ->check(CLI::Range(1.0, 1440.0));
  cli.add_option("--start-coins", rules.startCoins, "Backend coins of a new player")
      ->check(CLI::Range(0, 1000000));
  // On a bad option or --help this macro returns from main, before any round is played.
  CLI11_PARSE(cli, argc, argv);
  engine::log::SetConsoleLevel(engine::LogLevel::Error);

  const auto start = std::chrono::steady_clock::now();
  // One plan is changed from set to set, so a field keeps its value until it is assigned again.
  // The order of the push_back calls matters too: the report reads sets[0] as the declining human
  // and sets[1] as the continuing one.
  balance::RoundPlan plan;
  plan.seed = seed;
  balance::ReportInput input;
  input.sets.push_back(PlaySet("human_decline", "human, declines the offer", plan, rounds));
  plan.offer = balance::OfferPolicy::Continue;
  plan.wallet = wallet;
  input.sets.push_back(PlaySet("human_continue", "human, pays to continue", plan, rounds));
  plan.offer = balance::OfferPolicy::Decline;
  plan.skill = app::AutoplaySkill::Perfect;
  // A fifth of the rounds, but at least 10: 1500 gives 300, while 20 would give 4 and is raised to
  // 10.
  input.sets.push_back(
      PlaySet("perfect_decline", "perfect, declines the offer", plan, std::max(10, rounds / 5)));
  plan.offer = balance::OfferPolicy::Continue;
  input.sets.push_back(
      PlaySet("perfect_continue", "perfect, pays to continue", plan, std::max(10, rounds / 5)));
  input.wallet = wallet;
  input.rules = rules;
  input.prices = balance::GamePrices();
  // The week is fed with the declining human's rounds, in which no coins are spent on continues.
  input.economy = balance::SimulateWeek(rules, input.sets[0].rounds, input.prices);
  input.tuning = TuningText();
  std::ostringstream command;
  // --out is left out because the folder has no influence on the numbers.
  command << "balance_report --rounds " << rounds << " --seed " << seed << " --wallet " << wallet
          << " --minutes-per-day " << rules.minutesPerDay << " --start-coins " << rules.startCoins;
  input.command = command.str();
  // Covers the rounds and the week; writing the files and running gnuplot come later and are not
  // counted.
  input.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::string error;
  if (!balance::WriteReport(out, input, error)) {
    std::fprintf(stderr, "balance_report: %s\n", error.c_str());
    return 1;
  }
  std::printf("report: %s\n", out.c_str());
  return 0;
}
