/*
 * Serves the items for sale and records who bought them. List runs two statements over the same
 * WHERE text, first a count of the matches and then one page of them, while Find reads a single
 * row; both build their rows through ReadItem. RecordPurchase adds one row and leaves the buyer's
 * coins alone.
 */
#include "services/backend/storage/game_item_store.h"

#include "services/backend/storage/nft_store.h"

namespace backend::storage {
namespace {

// The column order is a contract with ReadItem, which reads by position: a column added in the
// middle would shift the later fields.
constexpr const char* kItemColumns =
    "SELECT id, name, description, amount_cents, slug, value, active FROM game_items";

GameItemRow ReadItem(const Statement& statement) {
  return {statement.Int(0),  statement.Text(1), statement.Text(2),    statement.Int(3),
          statement.Text(4), statement.Int(5),  statement.Int(6) != 0};
}

}  // namespace

const ListColumns& GameItemStore::Columns() {
  using Kind = ListColumn::Kind;
  static const ListColumns columns = {
      {"id", {"id", Kind::Integer}},
      {"name", {"name", Kind::Text}},
      {"slug", {"slug", Kind::Text}},
      {"value", {"value", Kind::Integer}},
      {"amount", {"amount_cents", Kind::Coins}},
      {"active", {"active", Kind::Boolean}},
  };
  return columns;
}

GameItemPage GameItemStore::List(const ListQuery& query) {
  const std::string where = query.where.empty() ? "" : " WHERE " + query.where;
  GameItemPage page;
  auto count = db_.Prepare("SELECT COUNT(*) FROM game_items" + where);
  BindListValues(count, query);
  if (count.Step()) page.total_count = count.Int(0);

  auto rows =
      db_.Prepare(std::string(kItemColumns) + where + " ORDER BY " + query.order_by + " LIMIT ? OFFSET ?");
  BindListValues(rows, query);
  // LIMIT and OFFSET come after the filter's own placeholders: with two filter values they are
  // parameters 3 and 4.
  const int next = static_cast<int>(query.values.size()) + 1;
  rows.Bind(next, query.limit).Bind(next + 1, query.offset);
  while (rows.Step())
    page.rows.push_back(ReadItem(rows));
  return page;
}

std::optional<GameItemRow> GameItemStore::Find(std::int64_t id) {
  auto statement = db_.Prepare(std::string(kItemColumns) + " WHERE id = ?");
  statement.Bind(1, id);
  if (!statement.Step()) return std::nullopt;
  return ReadItem(statement);
}

void GameItemStore::RecordPurchase(std::int64_t user_id, std::int64_t item_id, std::int64_t now) {
  db_.Prepare("INSERT INTO purchases (user_id, item_id, bought_at) VALUES (?, ?, ?)")
      .Bind(1, user_id)
      .Bind(2, item_id)
      .Bind(3, now)
      .Run();
}

}  // namespace backend::storage
