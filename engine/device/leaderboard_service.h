// The leaderboard seam: the phone platform's leaderboard service (sign in, load a board's scores,
// report a score, show the board) behind one small interface. The desktop implementation is
// DesktopLeaderboards, over the local backend; a phone port writes another over its platform's
// service. Answers arrive on the main thread; a real service answers from a later frame, never from
// inside the call that asked (the fallback without a service answers at once).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One entry of a board as the service keeps it.
struct LeaderboardScore {
  int rank = 0;  // 1-based
  std::string userId;
  std::string displayName;
  std::int64_t value = 0;
  std::string formattedValue;  // the value as the board shows it
  std::string date;            // when the value was reached, as the service writes it

  // The score's own text form, for logs: "rank 1: 42 (300) at 2026-01-01T10:00:00".
  std::string ToString() const;
};

struct LeaderboardLoad {
  bool ok = false;                       // the service answered; false: unreachable, refused or unreadable
  std::string error;                     // why not, when !ok (never a token or an address)
  std::vector<LeaderboardScore> scores;  // best first
  // The local player's own score that the service is still checking (not on the board yet), when
  // there is one: shown to them marked as pending.
  std::optional<std::int64_t> ownPending;
};

class LeaderboardService {
 public:
  using SignedIn = std::function<void(bool success)>;
  using Loaded = std::function<void(LeaderboardLoad)>;
  using Reported = std::function<void(bool success)>;

  virtual ~LeaderboardService() = default;

  // Signs the local player in; `done` says whether the service accepted them.
  virtual void Authenticate(SignedIn done) = 0;
  virtual bool IsAuthenticated() const = 0;
  // The top entries of board `id`.
  virtual void LoadScores(const std::string& id, Loaded done) = 0;
  // Reports `value` for the local player on board `id`; the service keeps the player's best.
  virtual void ReportScore(std::int64_t value, const std::string& id, Reported done) = 0;
  // The same with the proof of the score: the replay of the round that made it, which a service
  // that checks scores plays again before the board shows them. A service that checks nothing
  // takes the value alone.
  virtual void ReportScoreWithProof(std::int64_t value, const std::string& id, std::string proof,
                                    Reported done) {
    (void)proof;
    ReportScore(value, id, std::move(done));
  }
  // Opens the service's own view of board `id`.
  virtual void ShowLeaderboardUI(const std::string& id) = 0;

  // The service the app installed, or one that has no boards (every call fails at once).
  static LeaderboardService& Current();
  static void Use(LeaderboardService* service);
  // False while only the fallback is installed.
  static bool Installed();
};

}  // namespace engine
