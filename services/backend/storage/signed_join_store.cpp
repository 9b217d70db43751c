/*
 * Stores one row per signed join, keyed by its stamp text, and gives it back on lookup. Find
 * returns nullopt for an unknown stamp; Record takes part in whatever transaction is open on the
 * connection, so the caller decides what commits together with it.
 */
#include "services/backend/storage/signed_join_store.h"

namespace backend::storage {

std::optional<SignedJoinRow> SignedJoinStore::Find(std::string_view stamp) {
  auto statement = db_.Prepare("SELECT user_id, status, answer FROM signed_joins WHERE stamp = ?");
  statement.Bind(1, stamp);
  if (!statement.Step()) return std::nullopt;
  return SignedJoinRow{statement.Int(0), static_cast<int>(statement.Int(1)), statement.Text(2)};
}

void SignedJoinStore::Record(std::string_view stamp, std::int64_t sent_at, const SignedJoinRow& row) {
  db_.Prepare("INSERT INTO signed_joins (stamp, user_id, sent_at, status, answer) VALUES (?, ?, ?, ?, ?)")
      .Bind(1, stamp)
      .Bind(2, row.user_id)
      .Bind(3, sent_at)
      .Bind(4, row.status)
      .Bind(5, row.answer)
      .Run();
}

void SignedJoinStore::ForgetBefore(std::int64_t sent_at) {
  // The bound is exclusive: a join sent exactly at sent_at stays.
  db_.Prepare("DELETE FROM signed_joins WHERE sent_at < ?").Bind(1, sent_at).Run();
}

}  // namespace backend::storage
