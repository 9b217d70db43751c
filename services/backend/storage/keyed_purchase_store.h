// Purchases made with the client's request key (its Idempotency-Key header): the first outcome is
// kept with the key, so a client that lost an answer can ask again and pay at most once.
#pragma once

#include "services/backend/storage/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend::storage {

// How long a key is remembered: far longer than any client waits before asking again.
inline constexpr std::int64_t kPurchaseKeyLifetimeSeconds = 24 * 60 * 60;

struct KeyedPurchaseRow {
  std::int64_t item_id = 0;
  int status = 0;
  std::string answer;  // the JSON body that was sent
};

class KeyedPurchaseStore {
 public:
  explicit KeyedPurchaseStore(Database& db) : db_(db) {}

  std::optional<KeyedPurchaseRow> Find(std::int64_t user_id, std::string_view key);
  void Record(std::int64_t user_id, std::string_view key, std::int64_t now, const KeyedPurchaseRow& row);
  // Drops keys older than kPurchaseKeyLifetimeSeconds.
  void ForgetOld(std::int64_t now);

 private:
  Database& db_;
};

}  // namespace backend::storage
