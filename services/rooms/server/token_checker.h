// Checks players' access tokens against the backend (GET <auth-url>/authenticate/me with the token
// as a bearer token) on a thread of its own, so a slow backend never stalls the room loop. The loop
// hands in checks and collects the verdicts; room state never leaves the loop's thread.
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
};

class TokenChecker {
 public:
  // `authUrl`: the backend's base URL (http://127.0.0.1:PORT); each check has `timeoutSeconds`.
  TokenChecker(std::string authUrl, long timeoutSeconds = 5);
  ~TokenChecker();  // waits for the check in progress, drops the rest
  TokenChecker(const TokenChecker&) = delete;
  TokenChecker& operator=(const TokenChecker&) = delete;

  void Check(PeerId peer, std::string token);
  // The verdicts reached since the last call.
  void TakeResults(std::vector<TokenCheckResult>& out);

 private:
  void Run();
  TokenVerdict Ask(const std::string& token) const;

  std::string url_;
  long timeoutSeconds_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<PeerId, std::string>> pending_;
  std::vector<TokenCheckResult> done_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace rooms
