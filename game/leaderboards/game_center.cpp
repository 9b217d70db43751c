/*
 * Fills the leaderboard table's entries and sends scores to the leaderboard service. On the first
 * frame, test mode supplies made-up rows and contacts no service; otherwise a sign-in and a load
 * of leaderboardID start side by side. Only a successful sign-in leads to the load of
 * leaderboardName, whose answer fills data and then sets dataIsReady. The leaderboardID load is
 * just logged. Score reports go through one free function, which attaches a replay when it fits
 * the score.
 */
#include "game/leaderboards/game_center.h"

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/device/leaderboard_service.h"
#include "game/leaderboards/best_score.h"
#include "game/round/replay_format.h"
#include "game/round/round_inputs.h"

using engine::LeaderboardService;

void ReportScoreTo(const std::string& id, long long value) {
  engine::log::Info("Reporting score {} on leaderboard {}", value, id);
  // The round that made the score goes with it, when it was the last one played here: the board
  // checks a score by playing that round again.
  std::string proof;
  // The proof goes along only when the last finished round scored exactly this value. With a best
  // of 812 and a last round of 300, the report carries an empty proof.
  if (const game::Replay* last = game::RoundInputs::LastFinished(); last && last->result.score == value) {
    const std::vector<uint8_t> bytes = game::EncodeReplay(*last);
    proof.assign(bytes.begin(), bytes.end());
  }
  LeaderboardService::Current().ReportScoreWithProof(value, id, std::move(proof), [](bool success) {
    if (success)
      engine::log::Info("Reported score to leaderboard successfully");
    else
      engine::log::Warning("Failed to report score");
  });
}

std::vector<LeaderboardPlayer> GameCenter::MadeUpEntries() {
  std::vector<LeaderboardPlayer> entries;
  for (int i = 0; i < 10; ++i)
    entries.push_back({i + 1, "Player " + std::to_string(i), std::to_string(234 - 10 * i)});
  return entries;
}

void GameCenter::OnFirstFrame() {
  if (isTestMode) {
    data = MadeUpEntries();
    dataIsReady = true;
    return;
  }
  // The answer can arrive after this component is gone, so the callback holds a Ref and does
  // nothing once Get() returns null.
  engine::Ref<GameCenter> self(*this);
  LeaderboardService::Current().Authenticate([self](bool success) {
    if (GameCenter* center = self.Get()) center->SignedIn(success);
  });
  // The board load does not wait for the sign-in.
  LoadLeaderboard();
}

void GameCenter::SignedIn(bool success) {
  if (!success) {
    signInFailed = true;
    engine::log::Warning("Failed to authenticate with Game Center.");
    return;
  }
  engine::log::Info("Authenticated, checking achievements");
  engine::Ref<GameCenter> self(*this);
  LeaderboardService::Current().LoadScores(leaderboardName, [self](engine::LeaderboardLoad load) {
    GameCenter* center = self.Get();
    if (!center) return;
    if (!load.ok) {
      center->loadFailed = true;
      engine::log::Warning("leaderboard: the scores could not be loaded: {}", load.error);
    }
    // A failed load does not return above: if it still brought scores or a pending own score,
    // those are shown and loadFailed stays set. A lone pending score also counts as content, so
    // loadedEmpty is not set for it.
    if (load.scores.empty() && !load.ownPending) {
      if (load.ok) center->loadedEmpty = true;
      engine::log::Info("No scores have been loaded.");
      return;
    }
    engine::log::Info("Received {} scores", load.scores.size());
    std::string text = "Leaderboard: \n";
    center->data.clear();
    for (std::size_t i = 0; i < load.scores.size(); ++i) {
      const engine::LeaderboardScore& score = load.scores[i];
      center->data.push_back({static_cast<int>(i) + 1, score.userId, score.formattedValue});
      text += "\t" + score.userId + " " + score.formattedValue + " " + score.date + "\n";
    }
    // The player's own score that is still being checked shows below the board, marked.
    if (load.ownPending) center->data.push_back({0, "You (being checked)", std::to_string(*load.ownPending)});
    // Set after the last row is in, because the table is built from data once this is true.
    center->dataIsReady = true;
    engine::log::Info("{}", text);
  });
}

void GameCenter::LoadLeaderboard() {
  LeaderboardService::Current().LoadScores(leaderboardID, [](engine::LeaderboardLoad load) {
    engine::log::Info("Received {} scores", load.scores.size());
    for (const engine::LeaderboardScore& score : load.scores)
      engine::log::Info("{}", score.ToString());
  });
}

void GameCenter::ReportScore() {
  ReportScoreTo(leaderboardID, BestScoreToReport());
}

void GameCenter::ShowLeaderboard() {
  LeaderboardService::Current().ShowLeaderboardUI(leaderboardID);
}
