/*
 * Books coin changes and reads them back. Book moves three records together: the player's balance,
 * the running total of the game if one is named, and the ledger row. Balance and GameTotal read
 * the stored totals, while Entries reads the ledger itself.
 */
#include "services/backend/storage/ledger_store.h"

namespace backend::storage {

const char* ToText(BookingSource source) {
  switch (source) {
    case BookingSource::Join:
      return "join";
    case BookingSource::Admin:
      return "admin";
    case BookingSource::ItemPurchase:
      return "item";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "join";
}

BookingOutcome LedgerStore::Book(const Booking& booking) {
  // The balance is read and written under the player's lock (taken already by a caller that checked
  // more before booking; taking it again costs nothing).
  db_.LockPlayer(booking.user_id);
  auto read = db_.Prepare("SELECT balance_cents FROM users WHERE id = ?");
  read.Bind(1, booking.user_id);
  // An unknown player is an error, unlike in Balance, which answers 0 for one.
  if (!read.Step()) throw StorageError("no user " + std::to_string(booking.user_id));
  const Cents balance = read.Int(0);
  const Cents after = balance + booking.amount;
  // Leaves before the first write. A balance of 500 with an amount of -700 would give -200, so the
  // outcome is false with the unchanged 500; an amount of -500 gives 0 and is booked.
  if (after < 0 || after > kMaxCents) return {false, balance};
  db_.Prepare("UPDATE users SET balance_cents = ? WHERE id = ?")
      .Bind(1, after)
      .Bind(2, booking.user_id)
      .Run();
  if (booking.game_id) {
    // The entry exists: a join creates it before it books.
    db_.Prepare("UPDATE user_games SET booked_cents = booked_cents + ? WHERE user_id = ? AND game_id = ?")
        .Bind(1, booking.amount)
        .Bind(2, booking.user_id)
        .Bind(3, booking.game_id)
        .Run();
  }
  // A booking without a game stores NULL as game_id, which Entries later reports as an empty slug.
  db_.Prepare(
         "INSERT INTO ledger (user_id, game_id, amount_cents, booked_at, signed, source) VALUES (?, ?, ?, ?, "
         "?, ?)")
      .Bind(1, booking.user_id)
      .Bind(2, booking.game_id)
      .Bind(3, booking.amount)
      .Bind(4, booking.at)
      .Bind(5, booking.is_signed ? 1 : 0)
      .Bind(6, ToText(booking.source))
      .Run();
  return {true, after};
}

std::vector<LedgerEntry> LedgerStore::Entries(std::int64_t user_id, std::optional<std::int64_t> game_id) {
  // The game id is bound twice because each plain ? is a parameter of its own. When it is empty,
  // the IS NULL test holds for every row and the filter drops out. The LEFT JOIN keeps bookings
  // that belong to no game.
  auto statement = db_.Prepare(
      "SELECT ledger.id, ledger.user_id, COALESCE(games.slug, ''), amount_cents, booked_at, signed, source "
      "FROM ledger LEFT JOIN games ON games.id = ledger.game_id "
      "WHERE user_id = ? AND (? IS NULL OR game_id = ?) ORDER BY ledger.id");
  statement.Bind(1, user_id).Bind(2, game_id).Bind(3, game_id);
  std::vector<LedgerEntry> entries;
  while (statement.Step()) {
    entries.push_back({statement.Int(0), statement.Int(1), statement.Text(2), statement.Int(3),
                       statement.Int(4), statement.Int(5) != 0, statement.Text(6)});
  }
  return entries;
}

Cents LedgerStore::GameTotal(std::int64_t user_id, std::int64_t game_id) {
  auto statement = db_.Prepare("SELECT booked_cents FROM user_games WHERE user_id = ? AND game_id = ?");
  statement.Bind(1, user_id).Bind(2, game_id);
  // A player without an entry for the game counts as 0.
  return statement.Step() ? statement.Int(0) : 0;
}

Cents LedgerStore::Balance(std::int64_t user_id) {
  auto statement = db_.Prepare("SELECT balance_cents FROM users WHERE id = ?");
  statement.Bind(1, user_id);
  return statement.Step() ? statement.Int(0) : 0;
}

}  // namespace backend::storage
