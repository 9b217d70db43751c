// The items a player can buy with coins, and the purchases made.
#pragma once

#include "services/backend/money.h"
#include "services/backend/storage/database.h"
#include "services/backend/storage/list_query.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backend::storage {

// Declares the storage interface for purchasable items over a Database that the caller owns. A
// ListQuery carries the filter, order and page bounds into List, which answers with a
// GameItemPage.
struct GameItemRow {
  std::int64_t id = 0;
  std::string name;
  std::string description;
  Cents amount = 0;
  std::string slug;
  std::int64_t value = 0;
  bool active = false;
};

struct GameItemPage {
  std::int64_t total_count = 0;
  std::vector<GameItemRow> rows;
};

class GameItemStore {
 public:
  explicit GameItemStore(Database& db) : db_(db) {}

  GameItemPage List(const ListQuery& query);
  std::optional<GameItemRow> Find(std::int64_t id);
  void RecordPurchase(std::int64_t user_id, std::int64_t item_id, std::int64_t now);

  static const ListColumns& Columns();

 private:
  // Held by reference, so the Database must outlive this store.
  Database& db_;
};

}  // namespace backend::storage
