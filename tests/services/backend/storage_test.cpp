#include "services/backend/storage/game_store.h"
#include "services/backend/storage/ledger_store.h"
#include "services/backend/storage/schema.h"
#include "services/backend/storage/settings_store.h"
#include "services/backend/storage/user_store.h"

#include <gtest/gtest.h>

#include "support/backend_process.h"

namespace backend::storage {
namespace {

class StorageTest : public ::testing::Test {
 protected:
  StorageTest() : db_(folder_.Path() / "backend.db") { EnsureSchema(db_); }
  test_support::TempFolder folder_;
  Database db_;
};

TEST_F(StorageTest, EachDatabaseGetsItsOwnTokenSecretOnce) {
  const std::string secret = SettingsStore(db_).TokenSecret();
  EXPECT_EQ(secret.size(), 32u);
  EnsureSchema(db_);  // opening again keeps it
  EXPECT_EQ(SettingsStore(db_).TokenSecret(), secret);
  Database other(folder_.Path() / "other.db");
  EnsureSchema(other);
  EXPECT_NE(SettingsStore(other).TokenSecret(), secret);
}

TEST_F(StorageTest, BookingMovesTheBalanceAndWritesTheLedgerOrNeither) {
  const auto user = UserStore(db_).Add({}, 100);
  LedgerStore ledger(db_);
  EXPECT_TRUE(ledger.Book({user, std::nullopt, 500, false, BookingSource::Admin, 100}).booked);
  const auto refused = ledger.Book({user, std::nullopt, -501, true, BookingSource::Join, 101});
  EXPECT_FALSE(refused.booked);
  EXPECT_EQ(refused.balance, 500);
  const auto spent = ledger.Book({user, std::nullopt, -500, true, BookingSource::Join, 102});
  EXPECT_TRUE(spent.booked);
  EXPECT_EQ(spent.balance, 0);
  const auto entries = ledger.Entries(user);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].amount, 500);
  EXPECT_EQ(entries[1].amount, -500);
  EXPECT_TRUE(entries[1].is_signed);
  EXPECT_EQ(entries[1].source, "join");
  EXPECT_EQ(UserStore(db_).Find(user)->balance, 0);
}

TEST_F(StorageTest, RolledBackTransactionLeavesNoEntry) {
  const auto user = UserStore(db_).Add({}, 100);
  GameStore games(db_);
  const auto game = games.SetVersion("switchback", "1.0");
  {
    Transaction transaction(db_);
    EXPECT_TRUE(games.EnsureEntry(user, game.id, 100));
    EXPECT_FALSE(games.EnsureEntry(user, game.id, 100));
  }
  EXPECT_TRUE(games.EntriesOf(user).empty());
}

TEST_F(StorageTest, TextsTravelAsParametersNotAsSql) {
  const std::string hostile = "x'); DROP TABLE users; --";
  const auto user = UserStore(db_).Add({hostile, hostile, "", ""}, 100);
  EXPECT_EQ(UserStore(db_).Find(user)->email, hostile);
  const auto game = GameStore(db_).SetVersion(hostile, hostile);
  EXPECT_EQ(GameStore(db_).FindBySlug(hostile)->id, game.id);
}

TEST_F(StorageTest, DefaultNamesCarryTheId) {
  const auto first = UserStore(db_).Add({}, 100);
  const auto second = UserStore(db_).Add({}, 100);
  EXPECT_EQ(UserStore(db_).Find(second)->email, "player" + std::to_string(second) + "@switchback.local");
  EXPECT_EQ(UserStore(db_).Find(first)->username, "player" + std::to_string(first));
  EXPECT_THROW(UserStore(db_).Add({"player1@switchback.local", "", "", ""}, 100), StorageError);
}

}  // namespace
}  // namespace backend::storage
