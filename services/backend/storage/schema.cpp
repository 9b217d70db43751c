#include "services/backend/storage/schema.h"

#include "services/backend/auth/crypto.h"
#include "services/backend/storage/leaderboard_store.h"
#include "services/backend/storage/postgres/postgres_database.h"
#include "services/backend/storage/postgres/postgres_schema.h"
#include "services/backend/storage/room_ticket_store.h"
#include "services/backend/storage/score_report_store.h"
#include "services/backend/storage/settings_store.h"

#include <chrono>

namespace backend::storage {
namespace {

constexpr int kFirstVersion = 1;
// 2: running game totals; 3: leaderboards (leaderboard_store.h); 4: room tickets
// (room_ticket_store.h); 5: revoked logins and purchases answered by their request key; 6: reported
// scores waiting for their replay's check (score_report_store.h); 7: the login each room ticket was
// minted under.
constexpr int kSchemaVersion = 7;

// Amounts are in hundredths of a coin (see money.h); times are Unix seconds of the service clock.
constexpr const char* kSchema = R"sql(
CREATE TABLE settings (
  key   TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE users (
  id            INTEGER PRIMARY KEY AUTOINCREMENT,
  email         TEXT NOT NULL UNIQUE,
  username      TEXT NOT NULL,
  first_name    TEXT NOT NULL DEFAULT '',
  last_name     TEXT NOT NULL DEFAULT '',
  unique_id     TEXT NOT NULL UNIQUE,
  source        TEXT NOT NULL DEFAULT 'local',
  active        INTEGER NOT NULL DEFAULT 1,
  balance_cents INTEGER NOT NULL DEFAULT 0 CHECK (balance_cents >= 0),
  created_at    INTEGER NOT NULL
);
CREATE TABLE games (
  id      INTEGER PRIMARY KEY AUTOINCREMENT,
  slug    TEXT NOT NULL UNIQUE,
  name    TEXT NOT NULL,
  version TEXT NOT NULL
);
CREATE TABLE user_games (
  user_id   INTEGER NOT NULL REFERENCES users(id),
  game_id   INTEGER NOT NULL REFERENCES games(id),
  config    TEXT NOT NULL DEFAULT '{}',
  joined_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, game_id)
);
CREATE TABLE ledger (
  id           INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id      INTEGER NOT NULL REFERENCES users(id),
  game_id      INTEGER REFERENCES games(id),
  amount_cents INTEGER NOT NULL,
  booked_at    INTEGER NOT NULL,
  signed       INTEGER NOT NULL,
  source       TEXT NOT NULL
);
CREATE INDEX ledger_by_user ON ledger (user_id, id);
CREATE TABLE collections (
  id          INTEGER PRIMARY KEY AUTOINCREMENT,
  name        TEXT NOT NULL,
  title       TEXT NOT NULL,
  sub_title   TEXT NOT NULL,
  description TEXT NOT NULL,
  slug        TEXT NOT NULL UNIQUE,
  launched    INTEGER NOT NULL,
  active      INTEGER NOT NULL
);
CREATE TABLE nfts (
  id             INTEGER PRIMARY KEY AUTOINCREMENT,
  owner_id       INTEGER NOT NULL REFERENCES users(id),
  collection_id  INTEGER NOT NULL REFERENCES collections(id),
  name           TEXT NOT NULL,
  slug           TEXT NOT NULL UNIQUE,
  amount_cents   INTEGER NOT NULL,
  rank           INTEGER NOT NULL,
  type           TEXT NOT NULL,
  is_listed      INTEGER NOT NULL,
  active         INTEGER NOT NULL,
  attributes     TEXT NOT NULL,
  picture        BLOB NOT NULL,
  picture_nonbg  BLOB NOT NULL
);
CREATE TABLE game_items (
  id           INTEGER PRIMARY KEY AUTOINCREMENT,
  name         TEXT NOT NULL,
  description  TEXT NOT NULL,
  amount_cents INTEGER NOT NULL,
  slug         TEXT NOT NULL UNIQUE,
  value        INTEGER NOT NULL,
  active       INTEGER NOT NULL
);
CREATE TABLE purchases (
  id        INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id   INTEGER NOT NULL REFERENCES users(id),
  item_id   INTEGER NOT NULL REFERENCES game_items(id),
  bought_at INTEGER NOT NULL
);

INSERT INTO collections (name, title, sub_title, description, slug, launched, active) VALUES
  ('Switchback Skins', 'Switchback Skins', 'Characters for the zig-zag run',
   'Collectible characters that can be worn in every Switchback round.', 'switchback-skins', 1, 1);

INSERT INTO game_items (name, description, amount_cents, slug, value, active) VALUES
  ('Energy Refill', 'Fills the energy counter to the top.', 2000, 'energy-refill', 5, 1),
  ('Clone Booster', 'One Clone booster for the next rounds.', 1500, 'clone-booster', 1, 1),
  ('Destroy Booster', 'One Destroy booster for the next rounds.', 1500, 'destroy-booster', 1, 1),
  ('Starter Pack', 'Three boosters of each kind.', 6000, 'starter-pack', 6, 1),
  ('Retired Pack', 'No longer sold.', 100, 'retired-pack', 1, 0);
)sql";

// Version 2: running totals beside the ledger (the ledger stays the record; the totals of an older
// file are computed from it once), the signed joins already answered, and spent refresh tokens.
constexpr const char* kVersion2 = R"sql(
ALTER TABLE user_games ADD COLUMN booked_cents INTEGER NOT NULL DEFAULT 0;
UPDATE user_games SET booked_cents = (
  SELECT COALESCE(SUM(amount_cents), 0) FROM ledger
  WHERE ledger.user_id = user_games.user_id AND ledger.game_id = user_games.game_id);
ALTER TABLE users ADD COLUMN refresh_not_before INTEGER NOT NULL DEFAULT 0;
CREATE INDEX ledger_by_user_game ON ledger (user_id, game_id, id);
CREATE TABLE signed_joins (
  stamp     TEXT PRIMARY KEY,
  user_id   INTEGER NOT NULL REFERENCES users(id),
  sent_at   INTEGER NOT NULL,
  status    INTEGER NOT NULL,
  answer    TEXT NOT NULL
) WITHOUT ROWID;
CREATE INDEX signed_joins_by_time ON signed_joins (sent_at);
CREATE TABLE spent_refresh_tokens (
  token_id   TEXT PRIMARY KEY,
  user_id    INTEGER NOT NULL REFERENCES users(id),
  expires_at INTEGER NOT NULL
) WITHOUT ROWID;
)sql";

// Version 5: logins (token families) revoked after a copied refresh token was shown, and purchases
// with the client's request key, so that a repeat is answered with the first outcome.
constexpr const char* kVersion5 = R"sql(
CREATE TABLE IF NOT EXISTS revoked_token_families (
  family     TEXT PRIMARY KEY,
  user_id    INTEGER NOT NULL REFERENCES users(id),
  revoked_at INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS revoked_token_families_by_time ON revoked_token_families (revoked_at);
CREATE TABLE IF NOT EXISTS keyed_purchases (
  user_id     INTEGER NOT NULL REFERENCES users(id),
  request_key TEXT NOT NULL,
  item_id     INTEGER NOT NULL,
  made_at     INTEGER NOT NULL,
  status      INTEGER NOT NULL,
  answer      TEXT NOT NULL,
  PRIMARY KEY (user_id, request_key)
) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS keyed_purchases_by_time ON keyed_purchases (made_at);
)sql";

// Version 7: the login (token family) a room ticket was minted under, so that ending the login
// ends its unredeemed tickets too. Tickets of an older file have none and keep their short life.
constexpr const char* kVersion7 = R"sql(
ALTER TABLE room_tickets ADD COLUMN family TEXT NOT NULL DEFAULT '';
)sql";

bool HasColumn(Database& db, const char* table, const char* column) {
  auto statement = db.Prepare("SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
  statement.Bind(1, table).Bind(2, column);
  return statement.Step();
}

bool HasTables(Database& db) {
  auto statement = db.Prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
  return statement.Step() && statement.Int(0) > 0;
}

// SQLite reports 0 when the number was never set, which is why 0 stands for an unmarked file and
// the versions here start at 1.
int UserVersion(Database& db) {
  auto statement = db.Prepare("PRAGMA user_version");
  return statement.Step() ? static_cast<int>(statement.Int(0)) : 0;
}

}  // namespace

void EnsureSchema(Database& db) {
  if (auto* server = dynamic_cast<PostgresDatabase*>(&db))
    return postgres::EnsureSchema(server->Connection());
  Transaction transaction(db);
  int version = UserVersion(db);
  if (version == kSchemaVersion) return;
  if (version > kSchemaVersion || version < 0) {
    throw StorageError("database has schema version " + std::to_string(version) + ", this build knows " +
                       std::to_string(kSchemaVersion));
  }
  if (version == 0) {
    // Tables without our version mark belong to some other program: never write into them.
    if (HasTables(db)) throw StorageError("the file is an SQLite database of another program");
    db.ExecuteScript(kSchema);
    SettingsStore settings(db);
    settings.Set(SettingsStore::kTokenSecret, crypto::ToHex(crypto::RandomBytes(32)));
    settings.Set(SettingsStore::kMaintenance, "off");
    settings.Set(SettingsStore::kClockOffset, "0");
    version = kFirstVersion;
  }
  if (version == 1) db.ExecuteScript(kVersion2);
  if (version <= 2) db.ExecuteScript(kLeaderboardSchema);
  if (version <= 3) db.ExecuteScript(kRoomTicketSchema);
  if (version <= 4) db.ExecuteScript(kVersion5);
  if (version <= 5) db.ExecuteScript(kScoreReportSchema);
  // Like the other steps, this one may meet the table in its latest layout already.
  if (version <= 6 && !HasColumn(db, "room_tickets", "family")) db.ExecuteScript(kVersion7);
  db.ExecuteScript("PRAGMA user_version = " + std::to_string(kSchemaVersion));
  transaction.Commit();
}

}  // namespace backend::storage
