// The admin helpers that read and write a player's stored document straight in the service's
// database, apart from the process helper so that programs using only that need no SQLite.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>

#include <stdexcept>

#include "support/backend_process.h"

namespace test_support {
namespace {

// Placeholders are filled by position from the vector given to OnServer: here the user id, then
// the slug; in the update below the document comes first.
constexpr const char* kSelectConfig =
    "SELECT config FROM user_games WHERE user_id = $1 AND game_id = (SELECT id FROM games WHERE slug = $2)";
constexpr const char* kUpdateConfig =
    "UPDATE user_games SET config = $1 WHERE user_id = $2 AND game_id = (SELECT id FROM games WHERE slug = "
    "$3)";

// Runs one statement with text parameters on the PostgreSQL database; the result (checked by the
// caller) or nullptr when the server cannot be reached.
std::unique_ptr<PGresult, decltype(&PQclear)> OnServer(const std::string& uri, const char* sql,
                                                       const std::vector<std::string>& parameters) {
  const std::unique_ptr<PGconn, decltype(&PQfinish)> connection(PQconnectdb(uri.c_str()), &PQfinish);
  std::vector<const char*> values;
  // These pointers borrow from the caller's strings, which outlive the call.
  for (const auto& parameter : parameters)
    values.push_back(parameter.c_str());
  if (PQstatus(connection.get()) != CONNECTION_OK) return {nullptr, &PQclear};
  // Null types let the server infer them, so a user id sent as text still compares as a number;
  // the last 0 asks for text results. The result stays valid after the connection closes on
  // return.
  return {PQexecParams(connection.get(), sql, static_cast<int>(values.size()), nullptr, values.data(),
                       nullptr, nullptr, 0),
          &PQclear};
}

}  // namespace

// An empty string stands for a missing row, a NULL column and a database that cannot be read
// alike, so callers cannot tell these apart.
std::string BackendProcess::StoredConfig(std::int64_t user_id, const std::string& game_slug) const {
  if (OnPostgres()) {
    const auto result = OnServer(db_, kSelectConfig, {std::to_string(user_id), game_slug});
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK || PQntuples(result.get()) == 0) return {};
    return PQgetvalue(result.get(), 0, 0);
  }
  sqlite3* db = nullptr;
  std::string config;
  if (sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // Waits up to 5 s for a lock held by another connection instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    const char* sql =
        "SELECT config FROM user_games WHERE user_id = ?1 AND game_id = (SELECT id FROM games WHERE slug = "
        "?2)";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(statement, 1, user_id);
      sqlite3_bind_text(statement, 2, game_slug.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The text belongs to the statement, so it is copied before sqlite3_finalize frees it.
        if (text != nullptr) config = text;
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return config;
}

// Only replaces the document of an existing entry: anything but exactly one changed row throws, so
// a test cannot go on with nothing planted.
void BackendProcess::PlantStoredConfig(std::int64_t user_id, const std::string& game_slug,
                                       const std::string& config) const {
  if (OnPostgres()) {
    const auto result = OnServer(db_, kUpdateConfig, {config, std::to_string(user_id), game_slug});
    // An UPDATE that matches no row still reports PGRES_COMMAND_OK; PQcmdTuples then gives "0",
    // which is why the count is compared as text.
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK ||
        std::string(PQcmdTuples(result.get())) != "1")
      throw std::runtime_error("no entry of that player for that game to plant a document in");
    return;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(db_.c_str(), &db) != SQLITE_OK) {
    // A failed open usually still hands back a handle, which has to be closed.
    sqlite3_close(db);
    throw std::runtime_error("cannot open the backend's database");
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_stmt* statement = nullptr;
  const char* sql =
      "UPDATE user_games SET config = ?1 WHERE user_id = ?2 AND game_id = (SELECT id FROM games WHERE slug = "
      "?3)";
  bool ok = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_bind_text(statement, 1, config.data(), static_cast<int>(config.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(statement, 2, user_id);
    sqlite3_bind_text(statement, 3, game_slug.c_str(), -1, SQLITE_TRANSIENT);
    // SQLITE_DONE also comes back when no row matched, so the change count decides.
    ok = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db) == 1;
  }
  // The statement goes first, since sqlite3_close refuses a connection with unfinalized
  // statements; both are released before the throw.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  if (!ok) throw std::runtime_error("no entry of that player for that game to plant a document in");
}

}  // namespace test_support
