// Redeems players' room tickets with the backend (POST <auth-url>/rooms/tickets/redeem with the
// ticket and the application identity; the answer names the player) on a thread of its own, over
// one reused connection, so a slow backend never stalls the room loop. The loop hands in checks
// and collects the verdicts; room state never leaves the loop's thread. An access token is not a
// ticket: the backend refuses it like any unknown ticket, so none is ever worth a seat here.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/rooms/server/room.h"

namespace rooms {

enum class TokenVerdict : uint8_t { Accepted, Rejected, Unavailable };

struct TokenCheckResult {
  PeerId peer = 0;
  TokenVerdict verdict = TokenVerdict::Unavailable;
  std::string identity;  // Accepted: the player's user id as the backend gave it
};

class TicketChecker {
 public:
  // `authUrl`: the backend's base URL (http://127.0.0.1:PORT); each check has `timeoutSeconds`.
  TicketChecker(std::string authUrl, long timeoutSeconds = 5);
  ~TicketChecker();  // waits for the check in progress, drops the rest
  TicketChecker(const TicketChecker&) = delete;
  TicketChecker& operator=(const TicketChecker&) = delete;

  void Check(PeerId peer, std::string ticket, std::string appId);
  // The verdicts reached since the last call.
  void TakeResults(std::vector<TokenCheckResult>& out);

 private:
  struct Job {
    PeerId peer = 0;
    std::string ticket;
    std::string appId;
  };
  void Run();
  TokenCheckResult Ask(const Job& job);

  std::string url_;
  long timeoutSeconds_;
  void* curl_ = nullptr;  // the worker's one handle: its connection to the backend is kept
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> pending_;
  std::vector<TokenCheckResult> done_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace rooms
