#include "services/backend/storage/room_ticket_store.h"

#include "services/backend/auth/crypto.h"
#include "services/backend/storage/user_store.h"

namespace backend::storage {
namespace {

constexpr std::size_t kTicketBytes = 32;

std::string HashOf(std::string_view ticket) {
  return crypto::ToHex(crypto::Sha256(ticket));
}

}  // namespace

IssuedTicket RoomTicketStore::Issue(std::int64_t user_id, std::string_view family, std::string_view app_id,
                                    std::int64_t now) {
  IssuedTicket issued{crypto::Base64UrlEncode(crypto::RandomBytes(kTicketBytes)),
                      now + kRoomTicketLifetimeSeconds};
  db_.Prepare(
         "INSERT INTO room_tickets (ticket_hash, user_id, app_id, expires_at, family) VALUES (?, ?, ?, ?, ?)")
      .Bind(1, HashOf(issued.ticket))
      .Bind(2, user_id)
      .Bind(3, app_id)
      .Bind(4, issued.expires_at)
      .Bind(5, family)
      .Run();
  return issued;
}

std::optional<std::int64_t> RoomTicketStore::Redeem(std::string_view ticket, std::string_view app_id,
                                                    std::int64_t now) {
  // One statement takes the ticket, so two redeems can never both succeed, whatever the
  // transaction around them. A ticket for another app that is still valid is left alone.
  auto taken = db_.Prepare(
      "DELETE FROM room_tickets WHERE ticket_hash = ? AND (app_id = ? OR expires_at <= ?) "
      "RETURNING user_id, app_id = ?, expires_at > ?, family");
  taken.Bind(1, HashOf(ticket)).Bind(2, app_id).Bind(3, now).Bind(4, app_id).Bind(5, now);
  if (!taken.Step()) return std::nullopt;
  const std::int64_t user_id = taken.Int(0);
  const bool valid = taken.Int(1) != 0 && taken.Int(2) != 0;
  const std::string family = taken.Text(3);
  taken.Run();  // finish the statement
  if (!valid) return std::nullopt;
  // A ticket minted under a login that was ended since (a copied refresh token was shown) is
  // spent without a seat: whoever ended up with it is no more trusted than the login's tokens.
  if (!family.empty() && UserStore(db_).IsFamilyRevoked(family)) return std::nullopt;
  return user_id;
}

bool RoomTicketStore::Exists(std::string_view ticket) {
  auto statement = db_.Prepare("SELECT 1 FROM room_tickets WHERE ticket_hash = ?");
  statement.Bind(1, HashOf(ticket));
  return statement.Step();
}

void RoomTicketStore::ForgetExpired(std::int64_t now) {
  db_.Prepare("DELETE FROM room_tickets WHERE expires_at <= ?").Bind(1, now).Run();
}

}  // namespace backend::storage
