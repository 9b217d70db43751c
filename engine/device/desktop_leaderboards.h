// The desktop's leaderboard service: the local backend's leaderboard endpoints through the shared
// HTTP client. Signing in means holding a token the backend accepts; no token is a failed sign-in.
// A report that fails is kept and sent again (the higher of it and the new value) with the next
// report to the same board. Tokens and addresses never reach the log.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/device/leaderboard_service.h"
#include "engine/http/http_client.h"

namespace engine {

struct DesktopLeaderboardsOptions {
  std::function<std::string()> baseUrl;      // the backend's address without a trailing slash, read per call
  std::function<std::string()> accessToken;  // the player's bearer token ("" when logged out)
  std::function<void(const std::string& id)> showBoard;  // opens the game's own board screen
  int listLimit = 10;                                    // entries asked for per load (1..100)
};

class DesktopLeaderboards final : public LeaderboardService {
 public:
  DesktopLeaderboards(HttpClient& http, DesktopLeaderboardsOptions options);
  ~DesktopLeaderboards() override;

  void Authenticate(SignedIn done) override;
  bool IsAuthenticated() const override { return authenticated_; }
  void LoadScores(const std::string& id, Loaded done) override;
  void ReportScore(std::int64_t value, const std::string& id, Reported done) override;
  void ReportScoreWithProof(std::int64_t value, const std::string& id, std::string proof,
                            Reported done) override;
  void ShowLeaderboardUI(const std::string& id) override;

 private:
  HttpRequest Request(std::string method, const std::string& path, std::string body = {}) const;

  HttpClient& http_;
  DesktopLeaderboardsOptions options_;
  bool authenticated_ = false;
  std::map<std::string, std::int64_t> unsent_;      // best failed report per board
  std::map<std::string, std::string> unsentProof_;  // the proof that came with it
  // Completions hold this, not `this`: a request that ends after the service is gone is dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
