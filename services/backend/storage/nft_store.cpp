/*
 * Reads and writes collectibles through prepared statements on a shared database reference.
 * Listing works in two passes over the same filter, one for the total and one for the requested
 * page, with filter values bound as parameters while the WHERE and ORDER BY texts are joined into
 * the SQL. Adding needs two writes, because the slug and default name are built from an id that
 * exists only after the insert.
 */
#include "services/backend/storage/nft_store.h"

#include "services/backend/auth/crypto.h"

namespace backend::storage {

// Each value holds one of several types, and std::visit picks the Bind overload for it. Values
// take consecutive parameters from first_index, so their order must match the placeholders in
// query.where.
void BindListValues(Statement& statement, const ListQuery& query, int first_index) {
  int index = first_index;
  for (const auto& value : query.values) {
    std::visit([&](const auto& v) { statement.Bind(index, v); }, value);
    ++index;
  }
}

const ListColumns& NftStore::Columns() {
  using Kind = ListColumn::Kind;
  // Maps the member names of a request to SQL columns; the two can differ, as "amount" reads
  // amount_cents. The "nfts." prefix resolves because List selects from nfts without an alias.
  static const ListColumns columns = {
      {"id", {"nfts.id", Kind::Integer}},
      {"owner_id", {"nfts.owner_id", Kind::Integer}},
      {"collection_id", {"nfts.collection_id", Kind::Integer}},
      {"is_listed", {"nfts.is_listed", Kind::Boolean}},
      {"active", {"nfts.active", Kind::Boolean}},
      {"rank", {"nfts.rank", Kind::Integer}},
      {"type", {"nfts.type", Kind::Text}},
      {"slug", {"nfts.slug", Kind::Text}},
      {"name", {"nfts.name", Kind::Text}},
      {"amount", {"nfts.amount_cents", Kind::Coins}},
  };
  return columns;
}

std::int64_t NftStore::Add(const NewNft& nft) {
  Transaction transaction(db_);
  // Stands in for the slug, and for an empty name, until the id is known. The random part keeps
  // two unfinished inserts from using the same slug.
  const std::string pending = "pending-" + crypto::ToHex(crypto::RandomBytes(8));
  auto insert = db_.Prepare(
      "INSERT INTO nfts (owner_id, collection_id, name, slug, amount_cents, rank, type, is_listed, "
      "active, "
      "attributes, picture, picture_nonbg) VALUES (?, ?, ?, ?, ?, 0, ?, ?, 1, ?, ?, ?) RETURNING id");
  insert.Bind(1, nft.owner_id)
      .Bind(2, nft.collection_id)
      .Bind(3, nft.name.empty() ? pending : nft.name)
      .Bind(4, pending)
      .Bind(5, nft.amount)
      .Bind(6, nft.type)
      .Bind(7, nft.is_listed ? 1 : 0)
      .Bind(8, nft.attributes)
      .BindBlob(9, nft.picture)
      .BindBlob(10, nft.picture_nonbg);
  const std::int64_t id = InsertedId(insert);
  const std::string name = nft.name.empty() ? "Skin #" + std::to_string(id) : nft.name;
  // Rank counts the collectibles of the collection in the order they were minted.
  db_.Prepare(
         "UPDATE nfts SET name = ?, slug = ?, "
         "rank = (SELECT COUNT(*) FROM nfts AS others WHERE others.collection_id = ?) WHERE id = ?")
      .Bind(1, name)
      .Bind(2, "skin-" + std::to_string(id))
      .Bind(3, nft.collection_id)
      .Bind(4, id)
      .Run();
  transaction.Commit();
  return id;
}

NftPage NftStore::List(const ListQuery& query) {
  const std::string where = query.where.empty() ? "" : " WHERE " + query.where;
  NftPage page;
  // Counts all rows matching the filter, regardless of limit and offset, so a page past the end
  // still reports the full total.
  auto count = db_.Prepare("SELECT COUNT(*) FROM nfts" + where);
  BindListValues(count, query);
  if (count.Step()) page.total_count = count.Int(0);

  auto rows = db_.Prepare(
      "SELECT id, owner_id, collection_id, name, slug, amount_cents, rank, type, is_listed, active, "
      "attributes "
      "FROM nfts" +
      where + " ORDER BY " + query.order_by + " LIMIT ? OFFSET ?");
  BindListValues(rows, query);
  // Limit and offset follow the filter's parameters: with three values they are bound as 4 and 5.
  const int next = static_cast<int>(query.values.size()) + 1;
  rows.Bind(next, query.limit).Bind(next + 1, query.offset);
  while (rows.Step()) {
    NftRow row;
    row.id = rows.Int(0);
    row.owner_id = rows.Int(1);
    row.collection_id = rows.Int(2);
    row.name = rows.Text(3);
    row.slug = rows.Text(4);
    row.amount = rows.Int(5);
    row.rank = rows.Int(6);
    row.type = rows.Text(7);
    row.is_listed = rows.Int(8) != 0;
    row.active = rows.Int(9) != 0;
    row.attributes = rows.Text(10);
    page.rows.push_back(std::move(row));
  }
  return page;
}

std::optional<CollectionRow> NftStore::Collection(std::int64_t id) {
  auto statement = db_.Prepare(
      "SELECT c.id, c.name, c.title, c.sub_title, c.description, c.slug, c.launched, c.active, "
      "(SELECT COUNT(*) FROM nfts WHERE collection_id = c.id), "
      "(SELECT COUNT(*) FROM nfts WHERE collection_id = c.id AND is_listed = 1), "
      "(SELECT MIN(amount_cents) FROM nfts WHERE collection_id = c.id AND is_listed = 1) "
      "FROM collections AS c WHERE c.id = ?");
  statement.Bind(1, id);
  if (!statement.Step()) return std::nullopt;
  CollectionRow row;
  row.id = statement.Int(0);
  row.name = statement.Text(1);
  row.title = statement.Text(2);
  row.sub_title = statement.Text(3);
  row.description = statement.Text(4);
  row.slug = statement.Text(5);
  row.launched = statement.Int(6) != 0;
  row.active = statement.Int(7) != 0;
  row.collectibles = statement.Int(8);
  row.listed = statement.Int(9);
  // MIN over no listed rows is NULL, so floor_price stays empty instead of reading as a price of
  // 0.
  if (!statement.IsNull(10)) row.floor_price = statement.Int(10);
  return row;
}

std::optional<std::string> NftStore::Picture(std::int64_t id, bool background_free) {
  // A column name cannot be a bound parameter, hence two fixed texts. An empty optional means
  // there is no such id, not that the picture is empty.
  auto statement = db_.Prepare(background_free ? "SELECT picture_nonbg FROM nfts WHERE id = ?"
                                               : "SELECT picture FROM nfts WHERE id = ?");
  statement.Bind(1, id);
  if (!statement.Step()) return std::nullopt;
  return statement.Blob(0);
}

}  // namespace backend::storage
