// Collectibles, their collections and their pictures.
#pragma once

#include "services/backend/money.h"
#include "services/backend/storage/database.h"
#include "services/backend/storage/list_query.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backend::storage {

struct NftRow {
  std::int64_t id = 0;
  std::int64_t owner_id = 0;
  std::int64_t collection_id = 0;
  std::string name;
  std::string slug;
  Cents amount = 0;
  std::int64_t rank = 0;
  std::string type;
  bool is_listed = false;
  bool active = true;
  std::string attributes;  // JSON text
};

struct NewNft {
  std::int64_t owner_id = 0;
  std::int64_t collection_id = 1;
  std::string name;  // empty: "Skin #<id>"
  std::string type = "skin";
  Cents amount = 0;
  bool is_listed = false;
  std::string attributes = "[]";
  std::string picture;        // PNG bytes, with background
  std::string picture_nonbg;  // PNG bytes, background-free variant
};

struct CollectionRow {
  std::int64_t id = 0;
  std::string name, title, sub_title, description, slug;
  bool launched = false;
  bool active = false;
  std::int64_t collectibles = 0;
  std::int64_t listed = 0;
  std::optional<Cents> floor_price;  // lowest amount among listed collectibles
};

struct NftPage {
  std::int64_t total_count = 0;
  std::vector<NftRow> rows;
};

class NftStore {
 public:
  explicit NftStore(Database& db) : db_(db) {}

  // Returns the new collectible's id. Throws StorageError for an unknown owner or collection.
  std::int64_t Add(const NewNft& nft);
  NftPage List(const ListQuery& query);
  std::optional<CollectionRow> Collection(std::int64_t id);
  std::optional<std::string> Picture(std::int64_t id, bool background_free);

  // The members a list request may filter and sort by.
  static const ListColumns& Columns();

 private:
  Database& db_;
};

// Binds the query's values from parameter 1 on.
void BindListValues(Statement& statement, const ListQuery& query, int first_index = 1);

}  // namespace backend::storage
