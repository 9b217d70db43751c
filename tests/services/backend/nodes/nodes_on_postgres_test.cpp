// Several backend nodes on one PostgreSQL server, all real processes on loopback: one player's
// joins and purchases spread over the nodes at once never overspend and the balance stays the sum
// of the ledger; a signed join or a keyed purchase sent to every node at the same moment is booked
// once and every node answers its first outcome; a node killed in the middle of a burst, and the
// database server killed and started again under load, lose no write that was acknowledged, and the
// nodes answer 503 with Retry-After while the database is away (their health check too, so a load
// balancer takes them out) and recover by themselves.
#include "node_requests.h"
#include "services/backend/storage/postgres/postgres_connection.h"
#include "support/backend_process.h"
#include "support/postgres_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace nodes_test {
namespace {

namespace postgres = backend::storage::postgres;
using test_support::BackendProcess;
using Clock = std::chrono::steady_clock;

constexpr int kItemPrice = 1500;  // item 2, the Clone Booster, in cents
constexpr int kItem = 2;

std::int64_t Number(postgres::Connection& db, const std::string& sql) {
  auto statement = db.Prepare(sql);
  if (!statement.Step()) throw std::runtime_error("no row for " + sql);
  return statement.Int(0);
}

// Waits, generously, for `done`; false when it did not come.
template <class Condition>
bool WaitFor(Condition done, std::chrono::seconds bound = std::chrono::seconds(90)) {
  const auto deadline = Clock::now() + bound;
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

class NodesOnPostgresTest : public ::testing::Test {
 protected:
  // The nodes start at the same moment, so they meet on the empty database's schema creation.
  void StartNodes(int count) {
    std::vector<std::future<std::unique_ptr<BackendProcess>>> starting;
    for (int node = 0; node < count; ++node) {
      starting.push_back(std::async(std::launch::async, [this] {
        test_support::BackendOptions options;
        options.db = server_.Url();
        options.start_timeout = std::chrono::seconds(60);
        return std::make_unique<BackendProcess>(options);
      }));
    }
    for (auto& node : starting)
      nodes_.push_back(node.get());
    nodes_[0]->SetGameVersion("switchback", "1.0");
  }

  struct Player {
    std::int64_t id = 0;
    std::string token;
  };
  Player NewPlayer(const std::string& coins) {
    Player player;
    player.id = nodes_[0]->AddUser();
    nodes_[0]->AddCoins(player.id, coins);
    player.token = nodes_[0]->Token(player.id);
    return player;
  }

  // The ledger is the record: the stored balance is its sum, and the answer of every node says so.
  void ExpectBalanceMatchesLedger(const Player& player) {
    postgres::Connection db(server_.Url());
    const std::string id = std::to_string(player.id);
    const std::int64_t stored = Number(db, "SELECT balance_cents FROM users WHERE id = " + id);
    EXPECT_EQ(stored, Number(db, "SELECT COALESCE(SUM(amount_cents), 0) FROM ledger WHERE user_id = " + id));
    for (const auto& node : nodes_) {
      if (node->Running()) {
        EXPECT_EQ(BalanceCents(node->Port(), player.token), stored);
      }
    }
  }

  // Every acknowledged join's stamp has its outcome stored, with one booking per successful join.
  void ExpectAcknowledgedJoinsKept(const Player& player, const std::vector<std::string>& acknowledged) {
    postgres::Connection db(server_.Url());
    std::set<std::string> stored;
    auto stamps = db.Prepare("SELECT stamp FROM signed_joins WHERE user_id = ? AND status = 200");
    stamps.Bind(1, player.id);
    while (stamps.Step())
      stored.insert(stamps.Text(0));
    std::size_t missing = 0;
    for (const auto& stamp : acknowledged)
      missing += stored.count(stamp) == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0u) << "of " << acknowledged.size() << " acknowledged joins";
    EXPECT_EQ(Number(db, "SELECT COUNT(*) FROM ledger WHERE source = 'join' AND user_id = " +
                             std::to_string(player.id)),
              static_cast<std::int64_t>(stored.size()));
  }

  test_support::PostgresProcess server_;
  std::vector<std::unique_ptr<BackendProcess>> nodes_;
};

TEST_F(NodesOnPostgresTest, OnePlayersJoinsAndPurchasesOnThreeNodesAtOnceNeverOverspend) {
  StartNodes(3);
  const Player player = NewPlayer("100");
  constexpr int kThreadsPerNode = 3;
  constexpr int kRequestsPerThread = 12;  // every other one a join of -3, the rest purchases of 15
  std::atomic<int> joins = 0, purchases = 0, refused = 0;
  std::mutex mutex;
  std::vector<std::string> unexpected;
  std::vector<std::string> acknowledged;
  std::vector<std::thread> threads;
  for (std::size_t node = 0; node < nodes_.size(); ++node) {
    for (int thread = 0; thread < kThreadsPerNode; ++thread) {
      threads.emplace_back([&, node, thread] {
        const int port = nodes_[node]->Port();
        const std::string key = nodes_[node]->SigningKey();
        for (int request = 0; request < kRequestsPerThread; ++request) {
          const bool join = request % 2 == 0;
          const std::string stamp = NextStamp();
          const Reply reply = join ? SignedJoin(port, player.token, key, stamp, R"({"coin":-3,"config":{}})")
                                   : Buy(port, player.token, kItem,
                                         "n" + std::to_string(node) + "t" + std::to_string(thread) + "r" +
                                             std::to_string(request));
          std::lock_guard lock(mutex);
          if (reply.status == 200) {
            ++(join ? joins : purchases);
            if (join) acknowledged.push_back(stamp);
          } else if (reply.status == 422) {
            ++refused;
          } else {
            unexpected.push_back(std::to_string(reply.status) + " " + reply.body);
          }
        }
      });
    }
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
  EXPECT_GT(refused.load(), 0);  // far more was asked than 100 coins pay for
  const std::int64_t spent = 300 * joins.load() + kItemPrice * purchases.load();
  EXPECT_LE(spent, 10'000);
  EXPECT_EQ(BalanceCents(nodes_[1]->Port(), player.token), 10'000 - spent);
  EXPECT_EQ(nodes_[2]->Ledger(player.id).size(), static_cast<std::size_t>(1 + joins + purchases));
  ExpectBalanceMatchesLedger(player);
  ExpectAcknowledgedJoinsKept(player, acknowledged);
}

TEST_F(NodesOnPostgresTest, ARequestRepeatedOnEveryNodeAtOnceIsBookedOnceAndAnsweredAlike) {
  StartNodes(3);
  const Player player = NewPlayer("100");
  postgres::Connection db(server_.Url());
  const std::string in_ledger = "SELECT COUNT(*) FROM ledger WHERE user_id = " + std::to_string(player.id);
  // Each repeat as a device resends it: the same signed headers, or the same request key.
  struct Repeat {
    std::string what;
    std::function<Reply(const BackendProcess&)> send;
  };
  std::vector<Repeat> repeats;
  for (int round = 0; round < 4; ++round) {
    const std::string stamp = NextStamp();
    repeats.push_back({"join " + stamp, [&player, stamp](const BackendProcess& node) {
                         return SignedJoin(node.Port(), player.token, node.SigningKey(), stamp,
                                           R"({"coin":-2,"config":{}})");
                       }});
    const std::string key = "repeat-" + std::to_string(round);
    repeats.push_back({"purchase " + key, [&player, key](const BackendProcess& node) {
                         return Buy(node.Port(), player.token, kItem, key);
                       }});
  }
  std::int64_t expected_balance = 10'000;
  for (const auto& repeat : repeats) {
    const std::int64_t entries_before = Number(db, in_ledger);
    std::atomic<int> waiting = static_cast<int>(nodes_.size());
    std::vector<std::future<Reply>> replies;
    for (const auto& node : nodes_) {
      replies.push_back(std::async(std::launch::async, [&, node = node.get()] {
        --waiting;
        while (waiting.load() > 0) {
        }  // all sent together
        return repeat.send(*node);
      }));
    }
    std::vector<Reply> answers;
    for (auto& reply : replies)
      answers.push_back(reply.get());
    for (const auto& answer : answers) {
      EXPECT_EQ(answer.status, 200) << repeat.what << ": " << answer.body;
      EXPECT_EQ(answer.body, answers[0].body) << repeat.what;
    }
    EXPECT_EQ(Number(db, in_ledger), entries_before + 1) << repeat.what;
    expected_balance -= repeat.what.rfind("join", 0) == 0 ? 200 : kItemPrice;
  }
  EXPECT_EQ(BalanceCents(nodes_[0]->Port(), player.token), expected_balance);
  EXPECT_EQ(Number(db, "SELECT COUNT(*) FROM purchases WHERE user_id = " + std::to_string(player.id)), 4);
  ExpectBalanceMatchesLedger(player);
}

// Joins of -1 from `threads` threads per node until `stop`; what each node acknowledged, and every
// status seen.
struct Burst {
  explicit Burst(std::size_t nodes) : acknowledged(nodes), statuses(nodes), answers_after(nodes) {}
  std::mutex mutex;
  std::vector<std::vector<std::string>> acknowledged;  // stamps, per node
  std::vector<std::vector<Reply>> statuses;            // every reply, per node
  std::vector<std::atomic<int>> answers_after;         // 200s since the last Mark(), per node
  std::atomic<bool> stop = false;
  std::vector<std::thread> threads;

  void Start(const std::vector<std::unique_ptr<BackendProcess>>& nodes, const std::string& token,
             int per_node) {
    for (std::size_t node = 0; node < nodes.size(); ++node) {
      const int port = nodes[node]->Port();
      const std::string key = nodes[node]->SigningKey();
      for (int thread = 0; thread < per_node; ++thread) {
        threads.emplace_back([this, node, port, key, token] {
          while (!stop) {
            const std::string stamp = NextStamp();
            const Reply reply = SignedJoin(port, token, key, stamp, R"({"coin":-1,"config":{}})");
            std::lock_guard lock(mutex);
            statuses[node].push_back(reply);
            if (reply.status == 200) {
              acknowledged[node].push_back(stamp);
              ++answers_after[node];
            }
            if (reply.status == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        });
      }
    }
  }
  void Mark() {
    for (auto& count : answers_after)
      count = 0;
  }
  void Finish() {
    stop = true;
    for (auto& thread : threads)
      thread.join();
  }
  std::vector<std::string> AllAcknowledged() {
    std::vector<std::string> all;
    for (const auto& stamps : acknowledged)
      all.insert(all.end(), stamps.begin(), stamps.end());
    return all;
  }
  int Count(std::size_t node, int status) {
    std::lock_guard lock(mutex);
    int count = 0;
    for (const auto& reply : statuses[node])
      count += reply.status == status ? 1 : 0;
    return count;
  }
};

TEST_F(NodesOnPostgresTest, ANodeKilledDuringABurstLosesNoAcknowledgedWrite) {
  StartNodes(2);
  const Player player = NewPlayer("100000");
  Burst burst(nodes_.size());
  burst.Start(nodes_, player.token, 4);
  ASSERT_TRUE(WaitFor([&] { return burst.answers_after[0] >= 40 && burst.answers_after[1] >= 40; }));
  nodes_[0]->Kill();  // SIGKILL, with writes in flight
  burst.Mark();
  // The other node goes on booking for the same player.
  const bool survivor_books = WaitFor([&] { return burst.answers_after[1] >= 40; });
  burst.Finish();
  ASSERT_TRUE(survivor_books);
  for (const auto& reply : burst.statuses[1])
    ASSERT_EQ(reply.status, 200) << reply.body;
  for (const auto& reply : burst.statuses[0])
    ASSERT_TRUE(reply.status == 200 || reply.status == 0) << reply.status << " " << reply.body;
  ExpectAcknowledgedJoinsKept(player, burst.AllAcknowledged());
  ExpectBalanceMatchesLedger(player);
}

TEST_F(NodesOnPostgresTest, TheDatabaseKilledAndStartedUnderLoadIsAnswered503ThenPickedUpWithNothingLost) {
  StartNodes(2);
  const Player player = NewPlayer("100000");
  Burst burst(nodes_.size());
  burst.Start(nodes_, player.token, 3);
  ASSERT_TRUE(WaitFor([&] { return burst.answers_after[0] >= 20 && burst.answers_after[1] >= 20; }));
  server_.Kill();
  // While it is away, every node says so (and stays up).
  const bool told = WaitFor([&] { return burst.Count(0, 503) >= 3 && burst.Count(1, 503) >= 3; });
  // ...and so do their health checks, which takes them out of the load balancer's rotation.
  const Reply health_while_away = Health(nodes_[0]->Port());
  server_.Start();
  burst.Mark();
  // Back again: both nodes book by themselves, without a restart.
  const bool recovered =
      WaitFor([&] { return burst.answers_after[0] >= 20 && burst.answers_after[1] >= 20; });
  burst.Finish();
  ASSERT_TRUE(told);
  ASSERT_TRUE(recovered);
  EXPECT_EQ(health_while_away.status, 503) << health_while_away.body;
  EXPECT_FALSE(health_while_away.retry_after.empty());
  EXPECT_EQ(Health(nodes_[0]->Port()).status, 200);
  for (std::size_t node = 0; node < nodes_.size(); ++node) {
    EXPECT_TRUE(nodes_[node]->Running()) << nodes_[node]->ServiceLog();
    for (const auto& reply : burst.statuses[node]) {
      ASSERT_TRUE(reply.status == 200 || reply.status == 503) << reply.status << " " << reply.body;
      if (reply.status == 503) {
        EXPECT_FALSE(reply.retry_after.empty()) << reply.body;
      }
    }
  }
  ExpectAcknowledgedJoinsKept(player, burst.AllAcknowledged());
  ExpectBalanceMatchesLedger(player);
}

}  // namespace
}  // namespace nodes_test
