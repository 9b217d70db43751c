// Room tickets: short-lived, single-use proofs that a player may enter the room service of one app.
// The room server shows a ticket back to the backend instead of ever seeing the player's access
// token. Only a hash of each ticket is stored, so a copy of the database holds no usable ticket.
// Tickets live in the database (not in a node's memory) so that any backend node on the same file
// can redeem a ticket another node issued.
#pragma once

#include "services/backend/storage/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend::storage {

inline constexpr std::int64_t kRoomTicketLifetimeSeconds = 120;

// The table as it was first made, for the schema and for the upgrade of an older file; later
// columns are added by the schema's upgrade steps.
inline constexpr const char* kRoomTicketSchema = R"sql(
CREATE TABLE IF NOT EXISTS room_tickets (
  ticket_hash TEXT PRIMARY KEY,
  user_id     INTEGER NOT NULL REFERENCES users(id),
  app_id      TEXT NOT NULL,
  expires_at  INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS room_tickets_by_expiry ON room_tickets (expires_at);
)sql";

struct IssuedTicket {
  std::string ticket;  // the text the player receives; never stored
  std::int64_t expires_at = 0;
};

class RoomTicketStore {
 public:
  explicit RoomTicketStore(Database& db) : db_(db) {}

  // A new random ticket for the player and app, valid from now for kRoomTicketLifetimeSeconds,
  // minted under the login (token family) `family`: when that login is revoked before the ticket
  // is redeemed, the ticket is worth nothing.
  IssuedTicket Issue(std::int64_t user_id, std::string_view family, std::string_view app_id,
                     std::int64_t now);
  // The player a ticket was issued to, when it exists, is not expired at now, was issued for
  // app_id and its login was not revoked since; the ticket is then spent. A ticket shown for
  // another app stays as it was (its own app may still redeem it); an expired one, or one of a
  // revoked login, is dropped.
  std::optional<std::int64_t> Redeem(std::string_view ticket, std::string_view app_id, std::int64_t now);
  // Whether a ticket is stored (spent or not yet, expired or not): lets a caller refuse unknown
  // tickets without a write.
  bool Exists(std::string_view ticket);
  // Drops tickets that have expired.
  void ForgetExpired(std::int64_t now);

 private:
  Database& db_;
};

}  // namespace backend::storage
