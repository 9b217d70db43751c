// The game catalogue and each player's entry for a game (with the game's stored config document).
#pragma once

#include "services/backend/money.h"
#include "services/backend/storage/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace backend::storage {

struct GameRow {
  std::int64_t id = 0;
  std::string slug;
  std::string name;
  std::string version;  // the app version the backend expects
};

struct GameEntryRow {
  GameRow game;
  std::string config;  // JSON text as stored
  Cents booked = 0;    // running total of the player's bookings through this game
};

class GameStore {
 public:
  explicit GameStore(Database& db) : db_(db) {}

  std::optional<GameRow> FindBySlug(std::string_view slug);
  // Creates the game when it is new (named name, or the slug when name is empty); otherwise changes
  // its expected version (and its name when one is given).
  GameRow SetVersion(std::string_view slug, std::string_view version, std::string_view name = {});

  // The player's entries in the order the games were joined.
  std::vector<GameEntryRow> EntriesOf(std::int64_t user_id);
  std::optional<GameEntryRow> EntryOf(std::int64_t user_id, std::int64_t game_id);
  bool HasEntry(std::int64_t user_id, std::int64_t game_id);
  // Creates the entry (with an empty config object) when it does not exist; true when it was created.
  bool EnsureEntry(std::int64_t user_id, std::int64_t game_id, std::int64_t now);
  void SetConfig(std::int64_t user_id, std::int64_t game_id, std::string_view config_json);

 private:
  Database& db_;
};

}  // namespace backend::storage
