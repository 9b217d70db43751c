/*
 * Reads and writes the games table and the user_games rows that tie a player to a game. Entry
 * reads share one SELECT text and one row reader, which must agree on column order. An entry has
 * to be created with EnsureEntry before SetConfig can change anything, since SetConfig is a plain
 * UPDATE.
 */
#include "services/backend/storage/game_store.h"

namespace backend::storage {

std::optional<GameRow> GameStore::FindBySlug(std::string_view slug) {
  auto statement = db_.Prepare("SELECT id, slug, name, version FROM games WHERE slug = ?");
  statement.Bind(1, slug);
  if (!statement.Step()) return std::nullopt;
  return GameRow{statement.Int(0), statement.Text(1), statement.Text(2), statement.Text(3)};
}

GameRow GameStore::SetVersion(std::string_view slug, std::string_view version, std::string_view name) {
  if (auto game = FindBySlug(slug)) {
    // An empty name keeps the stored one: SetVersion("chess", "1.2", "") changes only the version.
    // Parameter 2 is numbered because the CASE uses it twice.
    db_.Prepare("UPDATE games SET version = ?, name = CASE WHEN ?2 = '' THEN name ELSE ?2 END WHERE id = ?3")
        .Bind(1, version)
        .Bind(2, name)
        .Bind(3, game->id)
        .Run();
    // Read back rather than built from the arguments, so the result carries the name that was
    // kept.
    return *FindBySlug(slug);
  }
  db_.Prepare("INSERT INTO games (slug, name, version) VALUES (?, ?, ?)")
      .Bind(1, slug)
      .Bind(2, name.empty() ? slug : name)
      .Bind(3, version)
      .Run();
  return *FindBySlug(slug);
}

namespace {

// The column order is what ReadEntry indexes as 0 to 5, and the trailing space lets callers append
// their WHERE clause directly.
constexpr const char* kEntryColumns =
    "SELECT games.id, games.slug, games.name, games.version, user_games.config, user_games.booked_cents "
    "FROM user_games JOIN games ON games.id = user_games.game_id ";

GameEntryRow ReadEntry(const Statement& statement) {
  return {GameRow{statement.Int(0), statement.Text(1), statement.Text(2), statement.Text(3)},
          statement.Text(4), statement.Int(5)};
}

}  // namespace

std::vector<GameEntryRow> GameStore::EntriesOf(std::int64_t user_id) {
  auto statement =
      db_.Prepare(std::string(kEntryColumns) +
                  "WHERE user_games.user_id = ? ORDER BY user_games.joined_at, user_games.game_id");
  statement.Bind(1, user_id);
  std::vector<GameEntryRow> entries;
  while (statement.Step())
    entries.push_back(ReadEntry(statement));
  return entries;
}

std::optional<GameEntryRow> GameStore::EntryOf(std::int64_t user_id, std::int64_t game_id) {
  auto statement =
      db_.Prepare(std::string(kEntryColumns) + "WHERE user_games.user_id = ? AND user_games.game_id = ?");
  statement.Bind(1, user_id).Bind(2, game_id);
  if (!statement.Step()) return std::nullopt;
  return ReadEntry(statement);
}

bool GameStore::HasEntry(std::int64_t user_id, std::int64_t game_id) {
  // Needs no join with games, because only the existence of the row matters.
  auto statement = db_.Prepare("SELECT 1 FROM user_games WHERE user_id = ? AND game_id = ?");
  statement.Bind(1, user_id).Bind(2, game_id);
  return statement.Step();
}

bool GameStore::EnsureEntry(std::int64_t user_id, std::int64_t game_id, std::int64_t now) {
  // RETURNING gives a row only when the insert took place; on a conflict there is none, so Step is
  // false and the existing config and join time stay untouched.
  auto statement = db_.Prepare(
      "INSERT INTO user_games (user_id, game_id, config, joined_at) VALUES (?, ?, '{}', ?) "
      "ON CONFLICT (user_id, game_id) DO NOTHING RETURNING 1");
  statement.Bind(1, user_id).Bind(2, game_id).Bind(3, now);
  const bool created = statement.Step();
  if (created) statement.Run();  // finishes the statement; stepping a finished one would run it again
  return created;
}

void GameStore::SetConfig(std::int64_t user_id, std::int64_t game_id, std::string_view config_json) {
  // Matches no row when the player has no entry, and then changes nothing without telling the
  // caller.
  db_.Prepare("UPDATE user_games SET config = ? WHERE user_id = ? AND game_id = ?")
      .Bind(1, config_json)
      .Bind(2, user_id)
      .Bind(3, game_id)
      .Run();
}

}  // namespace backend::storage
