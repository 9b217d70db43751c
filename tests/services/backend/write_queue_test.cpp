// The group commit: writes queued together share one transaction; one that fails is undone alone and
// the others in its group are still committed, also when the failure ended the whole transaction.
#include "services/backend/storage/write_queue.h"
#include "services/backend/storage/sqlite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace backend::storage {
namespace {

using namespace std::chrono_literals;

// Both faults strike after the write's own INSERT, so there is a row to undo. The second also
// issues a ROLLBACK, which discards what earlier writes of the same group had put in the
// transaction.
enum class Fault { None, ThrowsAfterWriting, EndsTheTransactionAndThrows };

// The ordering by value makes the comparison independent of the order in which the queue applied
// the writes.
std::vector<std::int64_t> StoredValues(Database& db) {
  std::vector<std::int64_t> values;
  auto rows = db.Prepare("SELECT v FROM t ORDER BY v");
  while (rows.Step())
    values.push_back(rows.Int(0));
  return values;
}

// A blocking write keeps the queue busy while three inserts gather behind it, and the middle one
// misbehaves as the case says. Afterwards the stored rows and the outcome handed to each write's
// callback have to agree: a null exception_ptr for a committed write, the write's own exception
// for the failed one.
TEST(WriteQueueTest, AFailingWriteIsUndoneAloneAndItsGroupStillCommits) {
  struct Case {
    const char* name;
    Fault middle;
    std::vector<std::int64_t> stored;
  };
  const Case cases[] = {
      {"no fault", Fault::None, {1, 2, 3}},
      {"throws after writing", Fault::ThrowsAfterWriting, {1, 3}},
      {"ends the transaction and throws", Fault::EndsTheTransactionAndThrows, {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempFolder folder;
    const auto file = folder.Path() / "queue.db";
    SqliteDatabase(file).ExecuteScript("CREATE TABLE t (v INTEGER NOT NULL)");
    // The outcomes and both promises are declared outside the queue's block because the queue's
    // thread still uses them while its destructor drains the remaining writes.
    std::vector<std::exception_ptr> fates(3);
    // The first write holds the writer until the three below have queued, so they form one group.
    std::promise<void> release;
    std::promise<void> holding;
    {
      WriteQueue queue(file, 250ms);
      // The shared future can be copied along with the lambda, which a plain std::future would
      // prevent.
      queue.Submit(
          [&holding, released = release.get_future().share()](Database&) {
            holding.set_value();
            released.wait();
          },
          [](std::exception_ptr) {});
      // Once this returns, the blocking write is already running, so the three submitted next
      // cannot be taken up together with it.
      holding.get_future().wait();
      for (int i = 0; i < 3; ++i) {
        const Fault fault = i == 1 ? c.middle : Fault::None;
        queue.Submit(
            [i, fault](Database& db) {
              db.Prepare("INSERT INTO t (v) VALUES (?)").Bind(1, i + 1).Run();
              // By now write 1 has inserted its row in the same transaction and loses it here. The
              // expected {1, 3} therefore holds only if the queue applies write 1 again.
              if (fault == Fault::EndsTheTransactionAndThrows) db.ExecuteScript("ROLLBACK");
              if (fault != Fault::None)
                throw std::runtime_error("write " + std::to_string(i + 1) + " failed");
            },
            [&fates, i](std::exception_ptr failure) { fates[static_cast<std::size_t>(i)] = failure; });
      }
      release.set_value();
    }  // the queue finishes every write before it stops
    // A connection of its own sees only what was committed, not what the queue's connection had
    // pending.
    SqliteDatabase check(file);
    EXPECT_EQ(StoredValues(check), c.stored);
    for (int i = 0; i < 3; ++i) {
      const bool failed = fates[static_cast<std::size_t>(i)] != nullptr;
      EXPECT_EQ(failed, i == 1 && c.middle != Fault::None) << "write " << i + 1;
    }
    if (c.middle != Fault::None) {
      try {
        std::rethrow_exception(fates[1]);
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "write 2 failed");  // the write's own error, not the commit's
      }
    }
  }
}

// A second connection reads the table right after Run returns, so the row must have been committed
// by then and not merely inserted. When the write throws, Run passes the same exception type to
// the caller and the row with 8 is gone.
TEST(WriteQueueTest, RunGivesTheResultAfterTheCommitAndRethrowsTheWritesError) {
  test_support::TempFolder folder;
  const auto file = folder.Path() / "queue.db";
  SqliteDatabase(file).ExecuteScript("CREATE TABLE t (v INTEGER NOT NULL)");
  WriteQueue queue(file, 250ms);
  const auto id = queue.Run([](Database& db) {
    auto insert = db.Prepare("INSERT INTO t (v) VALUES (7) RETURNING rowid");
    return InsertedId(insert);
  });
  // The first row of an empty table gets rowid 1.
  EXPECT_EQ(id, 1);
  SqliteDatabase reader(file);
  EXPECT_EQ(StoredValues(reader), (std::vector<std::int64_t>{7}));
  EXPECT_THROW(queue.Run([](Database& db) {
    db.Prepare("INSERT INTO t (v) VALUES (8)").Run();
    throw std::runtime_error("refused");
  }),
               std::runtime_error);
  EXPECT_EQ(StoredValues(reader), (std::vector<std::int64_t>{7}));
}

// BEGIN IMMEDIATE takes SQLite's write lock at once, without waiting for a first write, so the
// queue cannot start its own transaction. Run then throws BusyError to the caller, and after the
// lock is released the table is still empty: the failed write is not carried out later.
TEST(WriteQueueTest, ALockHeldElsewhereFailsTheWritesWithoutAcknowledgingThem) {
  test_support::TempFolder folder;
  const auto file = folder.Path() / "queue.db";
  SqliteDatabase other(file);
  other.ExecuteScript("CREATE TABLE t (v INTEGER NOT NULL)");
  WriteQueue queue(file, 50ms);
  other.ExecuteScript("BEGIN IMMEDIATE");
  EXPECT_THROW(queue.Run([](Database& db) { db.Prepare("INSERT INTO t (v) VALUES (1)").Run(); }), BusyError);
  other.ExecuteScript("ROLLBACK");
  EXPECT_TRUE(StoredValues(other).empty());
}

}  // namespace
}  // namespace backend::storage

namespace backend::storage {
namespace {

TEST(WriteQueueTest, TheJournalIsCopiedIntoTheDatabaseFileBesideTheCommits) {
  test_support::TempFolder folder;
  const auto file = folder.Path() / "queue.db";
  SqliteDatabase(file).ExecuteScript("CREATE TABLE t (v BLOB NOT NULL)");
  const auto before = std::filesystem::file_size(file);
  // The queue stays open while the file size is watched below. SQLite also copies the journal when
  // the last connection closes, so closing it first would hide whether the copying happens during
  // operation.
  WriteQueue queue(file, 250ms);
  // About 24 MiB of pages: more than one checkpoint's worth. Until a checkpoint copies them, they
  // live in the journal only and the database file keeps its size.
  for (int i = 0; i < 6; ++i) {
    // Each Run commits 1000 rows of 4000 zero bytes, and a row that size takes about one 4096-byte
    // page; six runs give 6000 rows.
    queue.Run([](Database& db) {
      for (int row = 0; row < 1000; ++row)
        db.Prepare("INSERT INTO t (v) VALUES (zeroblob(4000))").Run();
      return 0;
    });
  }
  bool copied = false;
  // Polls up to 500 times with 20 ms between, about ten seconds, because the copying happens
  // beside the commits and may still be under way when the last Run returns.
  for (int wait = 0; wait < 500 && !copied; ++wait) {
    // 16 MiB of growth is enough: it is well below the amount written, so the last pages may still
    // be in the journal.
    copied = std::filesystem::file_size(file) > before + (16u << 20);
    if (!copied) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(copied) << std::filesystem::file_size(file);
  // The count covers rows wherever they are, in the database file or still in the journal, and
  // shows that the copying lost none.
  SqliteDatabase reader(file);
  auto count = reader.Prepare("SELECT count(*) FROM t");
  ASSERT_TRUE(count.Step());
  EXPECT_EQ(count.Int(0), 6000);
}

}  // namespace
}  // namespace backend::storage
