// The write queue's pool of writers on a real PostgreSQL server: writes of one player from several
// writers at once never overspend, and a write the server ends to break a deadlock runs again.
#include "services/backend/storage/postgres/postgres_writer.h"
#include "services/backend/storage/ledger_store.h"
#include "services/backend/storage/postgres/postgres_database.h"
#include "services/backend/storage/schema.h"
#include "services/backend/storage/user_store.h"
#include "services/backend/storage/write_queue.h"

#include "support/postgres_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace backend::storage;
using namespace std::chrono_literals;

std::int64_t Single(Database& db, const std::string& sql) {
  auto statement = db.Prepare(sql);
  EXPECT_TRUE(statement.Step()) << sql;
  return statement.Int(0);
}

TEST(PostgresWriterTest, WritersBookingForOnePlayerAtOnceNeverOverspend) {
  test_support::PostgresProcess server;
  PostgresDatabase setup(server.Url());
  EnsureSchema(setup);
  const std::int64_t player = UserStore(setup).Add({}, 1);
  {
    Transaction transaction(setup);
    ASSERT_TRUE(LedgerStore(setup).Book({player, std::nullopt, 100, false, BookingSource::Admin, 1}).booked);
    transaction.Commit();
  }
  constexpr int kSpends = 160;
  std::atomic<int> booked{0};
  std::atomic<int> refused{0};
  {
    WriteQueue queue(OpenPostgresWriters(server.Url(), 4));
    for (int i = 0; i < kSpends; ++i) {
      queue.Submit(
          [&, player](Database& db) {
            const auto outcome =
                LedgerStore(db).Book({player, std::nullopt, -1, false, BookingSource::Admin, 2});
            (outcome.booked ? booked : refused)++;
          },
          [](std::exception_ptr failure) { EXPECT_FALSE(failure); });
    }
    queue.Drain();
  }
  EXPECT_EQ(booked, 100);
  EXPECT_EQ(refused, kSpends - 100);
  EXPECT_EQ(Single(setup, "SELECT balance_cents FROM users WHERE id = " + std::to_string(player)), 0);
  EXPECT_EQ(Single(setup, "SELECT COALESCE(SUM(amount_cents), 0) FROM ledger"), 0);
  EXPECT_EQ(Single(setup, "SELECT COUNT(*) FROM ledger"), 101);
}

TEST(PostgresWriterTest, AWriteEndedToBreakADeadlockRunsAgainAndBothCommit) {
  test_support::PostgresProcess server;
  PostgresDatabase setup(server.Url());
  setup.ExecuteScript(
      "CREATE TABLE pair (id BIGINT PRIMARY KEY, v BIGINT NOT NULL); INSERT INTO pair VALUES (1, 0), (2, 0)");
  // Each write takes its first row, waits until the other has taken its own, then wants the other's:
  // a cycle the server breaks by ending one of them. Only first attempts wait, so the retry goes
  // through once the survivor has committed.
  std::mutex mutex;
  std::condition_variable both;
  int holding = 0;
  std::atomic<int> attempts{0};
  const auto crossing = [&](int first, int second) {
    return [&, first, second](Database& db) {
      const bool first_attempt = attempts++ < 2;
      db.Prepare("UPDATE pair SET v = v + 1 WHERE id = ?").Bind(1, first).Run();
      if (first_attempt) {
        std::unique_lock lock(mutex);
        ++holding;
        both.notify_all();
        both.wait_for(lock, 30s, [&] { return holding >= 2; });
      }
      db.Prepare("UPDATE pair SET v = v + 10 WHERE id = ?").Bind(1, second).Run();
      return 0;
    };
  };
  {
    WriteQueue queue(OpenPostgresWriters(server.Url(), 2));
    auto one = std::async(std::launch::async, [&] { return queue.Run(crossing(1, 2)); });
    auto two = std::async(std::launch::async, [&] { return queue.Run(crossing(2, 1)); });
    EXPECT_NO_THROW(one.get());
    EXPECT_NO_THROW(two.get());
  }
  EXPECT_EQ(attempts, 3);  // one of them ran twice
  EXPECT_EQ(Single(setup, "SELECT v FROM pair WHERE id = 1"), 11);
  EXPECT_EQ(Single(setup, "SELECT v FROM pair WHERE id = 2"), 11);
}

}  // namespace
