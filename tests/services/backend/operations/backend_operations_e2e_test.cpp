// The backend as an operator runs it: its metrics listener (checked by promtool, counting real
// requests and commits), its JSON log and its graceful stop on SIGTERM.
#include "../backend_client.h"
#include "../raw_connection.h"
#include "metrics_scrape.h"
#include "support/loopback_port.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

namespace operations_e2e {
namespace {

using backend_e2e::BackendClient;
using test_support::BackendOptions;
using test_support::BackendProcess;

BackendOptions WithOperations(int metrics_port, std::vector<std::string> more = {}) {
  BackendOptions options;
  options.serve_args = {"--metrics-listen", std::to_string(metrics_port), "--log-format", "json"};
  options.serve_args.insert(options.serve_args.end(), more.begin(), more.end());
  return options;
}

struct Player {
  std::int64_t id;
  std::string token;
};

Player NewPlayer(BackendProcess& backend, std::string_view coins) {
  const auto id = backend.AddUser();
  backend.AddCoins(id, coins);
  return {id, backend.Token(id)};
}

class BackendOperationsTest : public ::testing::Test {
 protected:
  BackendOperationsTest()
      : metrics_port_(test_support::FreeLoopbackPort()), backend_(WithOperations(metrics_port_)) {
    backend_.SetGameVersion(backend_e2e::kGame, "1.0");
  }
  int metrics_port_;
  BackendProcess backend_;
  BackendClient client_{backend_};
};

TEST_F(BackendOperationsTest, MetricsPassPromtoolAndCountRealRequestsAndCommits) {
  const auto player = NewPlayer(backend_, "10");
  const std::string before = Scrape(metrics_port_);
  ASSERT_FALSE(before.empty()) << backend_.ServiceLog();
  const std::string health = R"(switchback_backend_requests_total{route="GET /health",status="200"})";
  const std::string join = R"(switchback_backend_requests_total{route="POST /game/join/{}",status="200"})";
  const std::string refused_join =
      R"(switchback_backend_requests_total{route="POST /game/join/{}",status="422"})";
  const std::string unmatched = R"(switchback_backend_requests_total{route="unmatched",status="404"})";
  EXPECT_EQ(Sample(before, health), -1);  // nothing answered yet: no series at all

  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(client_.Get("/health").status, 200);
  ASSERT_EQ(client_.Get("/no/such/path/12345").status, 404);
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(client_.Join(player.token, R"({"coin":-1,"config":{}})").status, 200);
  ASSERT_EQ(client_.Join(player.token, R"({"coin":-100,"config":{}})").status, 422);

  backend_e2e::RawConnection held(backend_.Port());  // open while the metrics are read
  ASSERT_TRUE(held.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_EQ(held.Read().status, 200);
  const std::string after = Scrape(metrics_port_);
  const auto check = PromtoolCheck(after);
  EXPECT_EQ(check.exit_code, 0) << check.output << "\n" << after;
  EXPECT_EQ(Sample(after, health), 4);
  EXPECT_EQ(Sample(after, join), 2);
  EXPECT_EQ(Sample(after, refused_join), 1);
  EXPECT_EQ(Sample(after, unmatched), 1);
  // The raw path never becomes a label.
  EXPECT_EQ(after.find("12345"), std::string::npos);
  EXPECT_EQ(Sample(after, R"(switchback_backend_request_duration_seconds_count{route="GET /health"})"), 4);
  EXPECT_GE(Sample(after, "switchback_backend_commits_total"), 1);
  // Both joins and the refused one went through the writer.
  EXPECT_EQ(Sample(after, "switchback_backend_committed_writes_total") -
                Sample(before, "switchback_backend_committed_writes_total"),
            3);
  EXPECT_EQ(Sample(after, "switchback_backend_write_queue_depth"), 0);
  EXPECT_EQ(Sample(after, "switchback_backend_ready"), 1);
  EXPECT_GE(Sample(after, "switchback_backend_open_connections"), 1);
  EXPECT_GE(Sample(after, "switchback_backend_connections_total") -
                Sample(before, "switchback_backend_connections_total"),
            7);
}

TEST_F(BackendOperationsTest, RefusalsAreCountedByReason) {
  struct Case {
    std::string request;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"GET /health HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n",
       "header_too_large"},
      {"POST /nft/list HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n", "body_too_large"},
      {"GET /health HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", "malformed"},
  };
  for (const auto& c : cases) {
    backend_e2e::RawConnection raw(backend_.Port());
    ASSERT_TRUE(raw.Send(c.request));
    EXPECT_NE(raw.Read().status, 0) << c.reason;
  }
  const std::string text = Scrape(metrics_port_);
  for (const auto& c : cases) {
    EXPECT_EQ(Sample(text, R"(switchback_backend_refused_requests_total{reason=")" + c.reason + R"("})"), 1)
        << c.reason << "\n"
        << text;
  }
  EXPECT_EQ(Sample(text, R"(switchback_backend_refused_requests_total{reason="connection_limit"})"), 0);
}

TEST_F(BackendOperationsTest, JsonLogLinesParseAndCarryNoToken) {
  const auto player = NewPlayer(backend_, "5");
  ASSERT_EQ(client_.Profile(player.token).status, 200);
  ASSERT_EQ(client_.Get("/authenticate/me?access_token=" + player.token).status / 100, 4);
  ASSERT_EQ(client_.Get("/authenticate/me", "not-" + player.token).status, 401);
  ASSERT_EQ(backend_.Stop(), 0);
  const std::string log = backend_.ServiceLog();
  std::istringstream lines(log);
  std::string line;
  int requests = 0;
  std::set<std::string> request_ids;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    const auto parsed = nlohmann::json::parse(line, nullptr, false);
    ASSERT_TRUE(parsed.is_object()) << "not one JSON object: " << line;
    for (const char* field : {"time", "level", "component", "message"})
      EXPECT_TRUE(parsed.contains(field) && parsed[field].is_string()) << field << " missing: " << line;
    EXPECT_EQ(parsed["component"], "backend");
    if (parsed.contains("request_id")) {
      ++requests;
      request_ids.insert(parsed["request_id"].get<std::string>());
      EXPECT_EQ(parsed["level"], "info") << line;
    }
  }
  EXPECT_GE(requests, 3);
  EXPECT_EQ(request_ids.size(), static_cast<std::size_t>(requests));  // one id per request
  EXPECT_EQ(log.find(player.token), std::string::npos) << log;
  EXPECT_EQ(log.find(backend_.SigningKey()), std::string::npos);
}

TEST_F(BackendOperationsTest, SigtermAnswersTheRequestInFlightTurnsReadyOffAndExitsZero) {
  backend_e2e::RawConnection slow(backend_.Port());
  backend_e2e::RawConnection other(backend_.Port());
  ASSERT_TRUE(other.Send("GET /ready HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(other.Read().status, 200);
  // A request whose header is in and whose body is still coming when the stop begins.
  const std::string body = R"({"limit":1})";
  ASSERT_TRUE(
      slow.Send("POST /nft/list HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body.substr(0, 3)));
  std::atomic<int> exit_code{-2};
  std::thread stopper([&] { exit_code = backend_.Stop(); });
  // The listener closes; the connections already open are still answered, and told to go.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (test_support::AcceptsConnections(backend_.Port()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(test_support::AcceptsConnections(backend_.Port()));
  ASSERT_TRUE(other.Send("GET /ready HTTP/1.1\r\nHost: x\r\n\r\n"));
  const auto ready = other.Read();
  EXPECT_EQ(ready.status, 503) << ready.head;
  EXPECT_NE(ready.head.find("Connection: close"), std::string::npos) << ready.head;
  EXPECT_EQ(exit_code.load(), -2);  // still waiting for the slow request
  ASSERT_TRUE(slow.Send(body.substr(3)));
  const auto answer = slow.Read();
  EXPECT_EQ(answer.status, 401) << answer.body;  // answered (it carries no token), not cut off
  stopper.join();
  EXPECT_EQ(exit_code.load(), 0) << backend_.ServiceLog();
}

TEST(BackendDrainTest, SigtermDuringABurstOfJoinsLosesNoAcknowledgedJoin) {
  BackendProcess backend(WithOperations(test_support::FreeLoopbackPort(), {"--drain-seconds", "20"}));
  backend.SetGameVersion(backend_e2e::kGame, "1.0");
  constexpr int kPlayers = 8;
  std::vector<Player> players;
  for (int i = 0; i < kPlayers; ++i)
    players.push_back(NewPlayer(backend, "0"));
  std::mutex mutex;
  std::vector<std::multiset<std::string>> acknowledged(kPlayers);
  std::atomic<int> answered{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> clients;
  for (int p = 0; p < kPlayers; ++p) {
    clients.emplace_back([&, p] {
      BackendClient client(backend);
      for (int n = 1; !stop.load(); ++n) {
        const std::string amount = std::to_string(n);
        const auto answer = client.Join(players[p].token, R"({"coin":)" + amount + R"(,"config":{}})");
        if (answer.status == 0) return;  // the service has gone: no more answers to count
        if (answer.status == 200) {
          std::lock_guard lock(mutex);
          acknowledged[p].insert(amount);
        }
        ++answered;
      }
    });
  }
  while (answered.load() < 50)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int exit_code = backend.Stop();
  stop = true;
  for (auto& client : clients)
    client.join();
  EXPECT_EQ(exit_code, 0) << backend.ServiceLog();
  std::size_t total = 0;
  for (int p = 0; p < kPlayers; ++p) {
    const auto ledger = backend.Ledger(players[p].id, backend_e2e::kGame);
    const std::multiset<std::string> stored(ledger.begin(), ledger.end());
    for (const auto& amount : acknowledged[p])
      EXPECT_EQ(stored.count(amount), 1u) << "acknowledged join of " << amount << " is missing";
    total += acknowledged[p].size();
  }
  EXPECT_GE(total, 50u);
}

}  // namespace
}  // namespace operations_e2e
