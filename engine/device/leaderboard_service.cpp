#include "engine/device/leaderboard_service.h"

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {
namespace {

// Without a service nothing signs in and nothing loads; answers still come through the callback.
class NoLeaderboards final : public LeaderboardService {
 public:
  void Authenticate(SignedIn done) override {
    if (done) done(false);
  }
  bool IsAuthenticated() const override { return false; }
  void LoadScores(const std::string&, Loaded done) override {
    if (done) done({false, "no leaderboard service", {}, std::nullopt});
  }
  void ReportScore(std::int64_t, const std::string&, Reported done) override {
    if (done) done(false);
  }
  void ShowLeaderboardUI(const std::string&) override { log::Info("leaderboard view: no service"); }
};

NoLeaderboards fallback;
LeaderboardService* current = nullptr;

}  // namespace

std::string LeaderboardScore::ToString() const {
  return fmt::format("rank {}: {} ({}) {} at {}", rank, userId, displayName, formattedValue, date);
}

LeaderboardService& LeaderboardService::Current() {
  return current ? *current : fallback;
}

void LeaderboardService::Use(LeaderboardService* service) {
  current = service;
}

bool LeaderboardService::Installed() {
  // Tests the pointer itself, because Current() returns a usable object either way.
  return current != nullptr;
}

}  // namespace engine
