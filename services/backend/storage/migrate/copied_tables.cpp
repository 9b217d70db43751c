/*
 * Describes the tables of the schema as data, so that the migration can check, read and write them
 * with generic code. The same list drives the comparison of both schemas, the SELECT and INSERT
 * texts, the row counts and the removal of a failed copy. A schema change therefore has to be
 * entered here too, or the shape checks refuse to migrate.
 */
#include "services/backend/storage/migrate/copied_tables.h"

namespace backend::storage::migrate {
namespace {

// The kind decides how a cell is read from SQLite and which typed bind writes it to PostgreSQL.
constexpr auto kInt = ColumnKind::Integer;
constexpr auto kText = ColumnKind::Text;
constexpr auto kBytes = ColumnKind::Bytes;

// Tables are copied in the order given, so a table must come after those it refers to: ledger
// follows users and games. A third value of true in a column marks it as nullable; a NULL in any
// other column stops the copy with an error. The text after the columns goes into ORDER BY as it
// stands, which is why a compound key is written "user_id, game_id". A second text names the
// identity column, and tables without one leave it out, so their counter step is skipped.
std::vector<CopiedTable> MakeTables() {
  return {
      {"settings", {{"key", kText}, {"value", kText}}, "key"},
      {"users",
       {{"id", kInt},
        {"email", kText},
        {"username", kText},
        {"first_name", kText},
        {"last_name", kText},
        {"unique_id", kText},
        {"source", kText},
        {"active", kInt},
        {"balance_cents", kInt},
        {"created_at", kInt},
        {"refresh_not_before", kInt}},
       "id",
       "id"},
      {"games", {{"id", kInt}, {"slug", kText}, {"name", kText}, {"version", kText}}, "id", "id"},
      {"user_games",
       {{"user_id", kInt}, {"game_id", kInt}, {"config", kText}, {"joined_at", kInt}, {"booked_cents", kInt}},
       "user_id, game_id"},
      {"ledger",
       {{"id", kInt},
        {"user_id", kInt},
        {"game_id", kInt, true},
        {"amount_cents", kInt},
        {"booked_at", kInt},
        {"signed", kInt},
        {"source", kText}},
       "id",
       "id"},
      {"collections",
       {{"id", kInt},
        {"name", kText},
        {"title", kText},
        {"sub_title", kText},
        {"description", kText},
        {"slug", kText},
        {"launched", kInt},
        {"active", kInt}},
       "id",
       "id"},
      {"nfts",
       {{"id", kInt},
        {"owner_id", kInt},
        {"collection_id", kInt},
        {"name", kText},
        {"slug", kText},
        {"amount_cents", kInt},
        {"rank", kInt},
        {"type", kText},
        {"is_listed", kInt},
        {"active", kInt},
        {"attributes", kText},
        {"picture", kBytes},
        {"picture_nonbg", kBytes}},
       "id",
       "id"},
      {"game_items",
       {{"id", kInt},
        {"name", kText},
        {"description", kText},
        {"amount_cents", kInt},
        {"slug", kText},
        {"value", kInt},
        {"active", kInt}},
       "id",
       "id"},
      {"purchases", {{"id", kInt}, {"user_id", kInt}, {"item_id", kInt}, {"bought_at", kInt}}, "id", "id"},
      {"signed_joins",
       {{"stamp", kText}, {"user_id", kInt}, {"sent_at", kInt}, {"status", kInt}, {"answer", kText}},
       "stamp"},
      {"spent_refresh_tokens", {{"token_id", kText}, {"user_id", kInt}, {"expires_at", kInt}}, "token_id"},
      {"leaderboard_scores",
       {{"board", kText}, {"user_id", kInt}, {"value", kInt}, {"reached_at", kInt}},
       "board, user_id"},
      {"room_tickets",
       {{"ticket_hash", kText},
        {"user_id", kInt},
        {"app_id", kText},
        {"expires_at", kInt},
        {"family", kText}},
       "ticket_hash"},
      {"revoked_token_families", {{"family", kText}, {"user_id", kInt}, {"revoked_at", kInt}}, "family"},
      {"keyed_purchases",
       {{"user_id", kInt},
        {"request_key", kText},
        {"item_id", kInt},
        {"made_at", kInt},
        {"status", kInt},
        {"answer", kText}},
       "user_id, request_key"},
      {"score_reports",
       {{"id", kInt},
        {"board", kText},
        {"user_id", kInt},
        {"value", kInt},
        {"replay", kBytes},
        {"status", kText},
        {"reason", kText},
        {"reported_at", kInt},
        {"claimed_by", kText, true},
        {"claimed_at", kInt, true},
        {"settled_at", kInt, true},
        {"round", kText, true}},
       "id",
       "id"},
  };
}

}  // namespace

const std::vector<CopiedTable>& CopiedTables() {
  // Built on the first call and kept until the program ends, so callers may hold the reference and
  // every pass sees the same order.
  static const std::vector<CopiedTable> tables = MakeTables();
  return tables;
}

// Joins the names in list order, for example "key, value" for settings. Both the SELECT and the
// INSERT take their columns from here, so the value at position n of a row belongs to column n on
// both sides.
std::string ColumnList(const CopiedTable& table) {
  std::string list;
  for (const auto& column : table.columns) {
    if (!list.empty()) list += ", ";
    list += column.name;
  }
  return list;
}

}  // namespace backend::storage::migrate
