// A small HTTP client for the service tests: requests the way the game sends them, answers parsed.
#pragma once

#include "support/backend_process.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

namespace backend_e2e {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::system_clock;

inline constexpr const char* kGame = "switchback";

struct Answer {
  int status = 0;  // 0: no answer (transport failure)
  std::string text;
  Json body;  // null when text is not JSON
  std::string content_type;
};

// The join signature headers' values for a moment.
std::string FileTimeText(Clock::time_point at);
std::string SignatureOf(std::string_view key, std::string_view text);

class BackendClient {
 public:
  explicit BackendClient(const test_support::BackendProcess& backend);

  Answer Get(const std::string& path, const std::string& token = {});
  // A GET that carries an Idempotency-Key header with `key`.
  Answer Get(const std::string& path, const std::string& key, const std::string& token);
  Answer Post(const std::string& path, const std::string& body, const std::string& token = {},
              const httplib::Headers& extra = {});
  // POST /game/join/<slug>, signed now (or at signed_at) with the service's key.
  Answer Join(const std::string& token, const std::string& body, const std::string& slug = kGame,
              Clock::time_point signed_at = Clock::now());
  Answer JoinWithHeaders(const std::string& token, const std::string& body, const httplib::Headers& headers,
                         const std::string& slug = kGame);
  Answer Profile(const std::string& token);

 private:
  Answer Finish(const httplib::Result& result);
  httplib::Client client_;
  std::string signing_key_;
};

// One fresh service per test, with the game kGame at version "1.0".
class BackendTest : public ::testing::Test {
 protected:
  BackendTest() { backend_.SetGameVersion(kGame, "1.0"); }

  struct Player {
    std::int64_t id = 0;
    std::string token;
  };
  // A new account with the given balance and an access token.
  Player NewPlayer(std::string_view coins = "0");

  test_support::BackendProcess backend_;
  BackendClient client_{backend_};
};

}  // namespace backend_e2e
