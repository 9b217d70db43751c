// Every change of a player's coin balance, booked together with the balance itself and the running
// total per player and game. The ledger is the record; the totals spare reading it.
#pragma once

#include "services/backend/money.h"
#include "services/backend/storage/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backend::storage {

// Where a booking came from; stored as the text in the ledger's source column.
enum class BookingSource { Join, Admin, ItemPurchase };

struct Booking {
  std::int64_t user_id = 0;
  std::optional<std::int64_t> game_id;
  Cents amount = 0;
  bool is_signed = false;
  BookingSource source = BookingSource::Join;
  std::int64_t at = 0;
};

struct BookingOutcome {
  bool booked = false;  // false: the balance would leave [0, kMaxCents]; nothing was changed
  Cents balance = 0;    // the balance after the booking (or the unchanged one)
};

struct LedgerEntry {
  std::int64_t id = 0;
  std::int64_t user_id = 0;
  std::string game_slug;  // empty when the booking belongs to no game
  Cents amount = 0;
  std::int64_t booked_at = 0;
  bool is_signed = false;
  std::string source;
};

class LedgerStore {
 public:
  explicit LedgerStore(Database& db) : db_(db) {}

  // Changes the balance and writes the ledger row. Run it inside a Transaction so that the balance
  // check, the update and the row are one step.
  BookingOutcome Book(const Booking& booking);
  // In booking order; only the given game's bookings when game_id is set.
  std::vector<LedgerEntry> Entries(std::int64_t user_id, std::optional<std::int64_t> game_id = std::nullopt);
  // Sum of the player's bookings through one game (the running total kept beside the ledger).
  Cents GameTotal(std::int64_t user_id, std::int64_t game_id);
  Cents Balance(std::int64_t user_id);

 private:
  Database& db_;
};

const char* ToText(BookingSource source);

}  // namespace backend::storage
