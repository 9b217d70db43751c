#include "services/backend/storage/game_store.h"
#include "services/backend/storage/keyed_purchase_store.h"
#include "services/backend/storage/ledger_store.h"
#include "services/backend/storage/room_ticket_store.h"
#include "services/backend/storage/schema.h"
#include "services/backend/storage/score_report_store.h"
#include "services/backend/storage/settings_store.h"
#include "services/backend/storage/sqlite.h"
#include "services/backend/storage/user_store.h"
#include "services/backend/store_under_test.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/backend_process.h"

namespace backend::storage {
namespace {

class StorageTest : public ::testing::Test {
 protected:
  test_support::TempFolder folder_;
  std::unique_ptr<Database> owned_ = backend_e2e::OpenStoreUnderTest(folder_.Path());
  Database& db_ = *owned_;
};

TEST_F(StorageTest, EachDatabaseGetsItsOwnTokenSecretOnce) {
  const std::string secret = SettingsStore(db_).TokenSecret();
  EXPECT_EQ(secret.size(), 32u);
  EnsureSchema(db_);  // opening again keeps it
  EXPECT_EQ(SettingsStore(db_).TokenSecret(), secret);
  const auto other = backend_e2e::OpenStoreUnderTest(folder_.Path(), "other.db");
  EXPECT_NE(SettingsStore(*other).TokenSecret(), secret);
}

TEST_F(StorageTest, BookingMovesTheBalanceAndWritesTheLedgerOrNeither) {
  const auto user = UserStore(db_).Add({}, 100);
  LedgerStore ledger(db_);
  // The values are user, game, amount in cents, signed flag, source and time; nullopt books
  // without a game.
  EXPECT_TRUE(ledger.Book({user, std::nullopt, 500, false, BookingSource::Admin, 100}).booked);
  // 500 - 501 would leave -1, so nothing is booked and the unchanged balance comes back. Spending
  // exactly 500 afterwards is allowed and leaves 0.
  const auto refused = ledger.Book({user, std::nullopt, -501, true, BookingSource::Join, 101});
  EXPECT_FALSE(refused.booked);
  EXPECT_EQ(refused.balance, 500);
  const auto spent = ledger.Book({user, std::nullopt, -500, true, BookingSource::Join, 102});
  EXPECT_TRUE(spent.booked);
  EXPECT_EQ(spent.balance, 0);
  const auto entries = ledger.Entries(user);
  // Two entries for three calls: the refused booking left none.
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
    // Never committed, so leaving the block rolls it back. Inside it the second EnsureEntry
    // already sees the first one's row and returns false.
    Transaction transaction(db_);
    EXPECT_TRUE(games.EnsureEntry(user, game.id, 100));
    EXPECT_FALSE(games.EnsureEntry(user, game.id, 100));
  }
  EXPECT_TRUE(games.EntriesOf(user).empty());
}

TEST_F(StorageTest, TextsTravelAsParametersNotAsSql) {
  // The quote would end a string literal if the text were pasted into a statement. Reading the
  // same text back shows that it was stored as plain data.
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
  // The first user of a new database has id 1, so this address is already taken by its default
  // email, and a duplicate throws.
  EXPECT_THROW(UserStore(db_).Add({"player1@switchback.local", "", "", ""}, 100), StorageError);
}

TEST_F(StorageTest, AnOlderFileGetsItsGameTotalsFromTheLedgerOnce) {
  SKIP_UNLESS_ON_A_SQLITE_FILE();
  const auto user = UserStore(db_).Add({}, 100);
  const auto game = GameStore(db_).SetVersion("switchback", "1.0");
  GameStore(db_).EnsureEntry(user, game.id, 100);
  LedgerStore ledger(db_);
  for (const Cents amount : {500, -120, -80})
    ASSERT_TRUE(ledger.Book({user, game.id, amount, true, BookingSource::Join, 101}).booked);
  ASSERT_TRUE(ledger.Book({user, std::nullopt, 1000, false, BookingSource::Admin, 102}).booked);
  EXPECT_EQ(ledger.GameTotal(user, game.id), 300);
  // Turn the file back into the first layout, which kept no totals.
  db_.ExecuteScript(
      "DROP TABLE signed_joins; DROP TABLE spent_refresh_tokens; DROP INDEX ledger_by_user_game; "
      "ALTER TABLE user_games DROP COLUMN booked_cents; ALTER TABLE users DROP COLUMN refresh_not_before; "
      "PRAGMA user_version = 1");
  EnsureSchema(db_);
  EXPECT_EQ(LedgerStore(db_).GameTotal(user, game.id), 300);
  EXPECT_EQ(LedgerStore(db_).Balance(user), 1300);
  EXPECT_EQ(GameStore(db_).EntriesOf(user).at(0).booked, 300);
}

TEST_F(StorageTest, ARoomTicketIsTakenOnceUntilItsLastSecondForItsAppOnly) {
  const std::int64_t user = UserStore(db_).Add({}, 100);
  RoomTicketStore tickets(db_);
  const auto issued = tickets.Issue(user, "login-1", "switchback", 1000);
  EXPECT_EQ(issued.expires_at, 1000 + kRoomTicketLifetimeSeconds);
  struct Case {
    const char* what;
    std::string ticket;
    const char* app;
    std::int64_t now;
    std::optional<std::int64_t> taken_by;
  };
  const Case cases[] = {
      {"another app leaves it", issued.ticket, "another", 1001, std::nullopt},
      {"its last second", issued.ticket, "switchback", 1119, user},
      {"spent", issued.ticket, "switchback", 1119, std::nullopt},
      {"unknown", "not-a-ticket", "switchback", 1000, std::nullopt},
  };
  EXPECT_TRUE(tickets.Exists(issued.ticket));
  for (const auto& c : cases)
    EXPECT_EQ(tickets.Redeem(c.ticket, c.app, c.now), c.taken_by) << c.what;
  EXPECT_FALSE(tickets.Exists(issued.ticket));
  EXPECT_FALSE(tickets.Exists("not-a-ticket"));
  const auto expiring = tickets.Issue(user, "login-1", "switchback", 1000);
  EXPECT_EQ(tickets.Redeem(expiring.ticket, "switchback", 1120), std::nullopt);
  // An expired ticket is dropped, so it stays refused when the clock goes back.
  EXPECT_EQ(tickets.Redeem(expiring.ticket, "switchback", 1000), std::nullopt);
}

TEST_F(StorageTest, ARoomTicketOfALoginEndedBeforeItsRedeemIsWorthNothing) {
  const std::int64_t user = UserStore(db_).Add({}, 100);
  RoomTicketStore tickets(db_);
  const auto of_ended = tickets.Issue(user, "login-1", "switchback", 1000);
  const auto of_other = tickets.Issue(user, "login-2", "switchback", 1000);
  const auto before_families = tickets.Issue(user, "", "switchback", 1000);
  UserStore(db_).RevokeFamily(user, "login-1", 1001);
  EXPECT_EQ(tickets.Redeem(of_ended.ticket, "switchback", 1002), std::nullopt);
  EXPECT_FALSE(tickets.Exists(of_ended.ticket)) << "spent by the refusal";
  EXPECT_EQ(tickets.Redeem(of_other.ticket, "switchback", 1002), user) << "another login of the player";
  EXPECT_EQ(tickets.Redeem(before_families.ticket, "switchback", 1002), user) << "a ticket of an older file";
}

// A file from before room tickets (version 3), before revoked logins and keyed purchases (version
// 4), before score reports (5) or before tickets knew their login (6) gets the missing tables and
// columns on opening, and keeps what it had.
TEST_F(StorageTest, AnOlderFileGetsTheTablesOfLaterVersions) {
  SKIP_UNLESS_ON_A_SQLITE_FILE();
  struct Case {
    int version;
    const char* back_to_it;  // the tables that version did not have yet
  };
  const Case cases[] = {
      {3,
       "DROP TABLE room_tickets; DROP TABLE revoked_token_families; DROP TABLE keyed_purchases; DROP TABLE "
       "score_reports;"},
      {4,
       "DROP TABLE revoked_token_families; DROP TABLE keyed_purchases; DROP TABLE score_reports; "
       "ALTER TABLE room_tickets DROP COLUMN family;"},
      {5, "DROP TABLE score_reports; ALTER TABLE room_tickets DROP COLUMN family;"},
      {6, "ALTER TABLE room_tickets DROP COLUMN family;"},
  };
  for (const auto& c : cases) {
    SqliteDatabase db(folder_.Path() / ("v" + std::to_string(c.version) + ".db"));
    EnsureSchema(db);
    const std::int64_t user = UserStore(db).Add({}, 100);
    db.ExecuteScript(std::string(c.back_to_it) + " PRAGMA user_version = " + std::to_string(c.version));
    EnsureSchema(db);
    ASSERT_TRUE(UserStore(db).Exists(user)) << c.version;
    const auto ticket = RoomTicketStore(db).Issue(user, "login-1", "switchback", 100);
    const auto ended = RoomTicketStore(db).Issue(user, "login-1", "switchback", 100);
    EXPECT_EQ(RoomTicketStore(db).Redeem(ticket.ticket, "switchback", 101), user) << c.version;
    UserStore(db).RevokeFamily(user, "login-1", 100);
    EXPECT_TRUE(UserStore(db).IsFamilyRevoked("login-1")) << c.version;
    EXPECT_EQ(RoomTicketStore(db).Redeem(ended.ticket, "switchback", 101), std::nullopt) << c.version;
    EXPECT_FALSE(UserStore(db).IsFamilyRevoked("login-2")) << c.version;
    KeyedPurchaseStore(db).Record(user, "key", 100, {2, 200, "{}"});
    EXPECT_EQ(KeyedPurchaseStore(db).Find(user, "key")->status, 200) << c.version;
    const std::int64_t report = ScoreReportStore(db).Add("switchback.best", user, 42, "replay", 100);
    EXPECT_EQ(ScoreReportStore(db).Find(report)->value, 42) << c.version;
    // Upgraded to the version a new file gets.
    auto version = db.Prepare("PRAGMA user_version");
    auto current = db_.Prepare("PRAGMA user_version");
    ASSERT_TRUE(version.Step() && current.Step());
    EXPECT_EQ(version.Int(0), current.Int(0)) << c.version;
    EXPECT_GT(version.Int(0), 6) << c.version;
  }
}

}  // namespace
}  // namespace backend::storage
