/*
 * Stores the outcome of a purchase under the player and request key, and finds it again for a
 * repeated request. Keys are looked up per player, so two players may use the same key text.
 */
#include "services/backend/storage/keyed_purchase_store.h"

namespace backend::storage {

std::optional<KeyedPurchaseRow> KeyedPurchaseStore::Find(std::int64_t user_id, std::string_view key) {
  auto statement = db_.Prepare(
      "SELECT item_id, status, answer FROM keyed_purchases WHERE user_id = ? AND request_key = ?");
  statement.Bind(1, user_id).Bind(2, key);
  if (!statement.Step()) return std::nullopt;
  return KeyedPurchaseRow{statement.Int(0), static_cast<int>(statement.Int(1)), statement.Text(2)};
}

void KeyedPurchaseStore::Record(std::int64_t user_id, std::string_view key, std::int64_t now,
                                const KeyedPurchaseRow& row) {
  // A plain INSERT: it never replaces an outcome recorded earlier.
  db_.Prepare(
         "INSERT INTO keyed_purchases (user_id, request_key, item_id, made_at, status, answer) "
         "VALUES (?, ?, ?, ?, ?, ?)")
      .Bind(1, user_id)
      .Bind(2, key)
      .Bind(3, row.item_id)
      .Bind(4, now)
      .Bind(5, row.status)
      .Bind(6, row.answer)
      .Run();
}

void KeyedPurchaseStore::ForgetOld(std::int64_t now) {
  // With now = 100000 the cutoff is 13600: a row made at 13599 goes, one made at 13600 stays.
  db_.Prepare("DELETE FROM keyed_purchases WHERE made_at < ?")
      .Bind(1, now - kPurchaseKeyLifetimeSeconds)
      .Run();
}

}  // namespace backend::storage
