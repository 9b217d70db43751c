// Starts the real local backend (switchback-backend serve) as a child process on a free loopback port
// with a fresh database, and runs its admin commands on that database. For tests that need a real
// HTTP peer. The binary is found through SWITCHBACK_TEST_BIN_DIR.
//
// The database is of the store under test: an SQLite file in a temporary folder, or a fresh
// database on a PostgreSQL server that the test program starts for itself on first use (one server
// per program, one database per backend). The table of stores in tests/services/backend runs each
// backend suite once per store, telling it which through SWITCHBACK_TEST_STORE.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/temp_folder.h"

namespace test_support {

// The join signing key the fixture gives the service unless told otherwise (32 lowercase hex
// characters, the form the game uses). A test value, not a deployment secret.
inline constexpr std::string_view kTestSigningKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

enum class Store { SqliteFile, Postgres };
// SWITCHBACK_TEST_STORE: "postgres", or "sqlite" (also when unset); anything else throws.
Store StoreUnderTest();
// A new empty database on the program's own PostgreSQL server (started on first use, stopped when
// the program ends); its postgresql:// URI.
std::string FreshPostgresDatabase();
// A --db value for a new database of the store under test: `folder / file_name`, or a fresh
// PostgreSQL database.
std::string FreshDatabase(const std::filesystem::path& folder, const std::string& file_name);

// $SWITCHBACK_TEST_BIN_DIR/switchback-backend.
std::filesystem::path BackendBinary();

// Runs switchback-backend with args and waits for it. env_overrides are "NAME=value" entries added to
// (or replacing in) the test's environment; "NAME=" with nothing after it removes NAME.
CommandResult RunBackend(const std::vector<std::string>& args,
                         const std::vector<std::string>& env_overrides = {});

struct BackendOptions {
  std::string signing_key = std::string(kTestSigningKey);
  // Both empty: a new database of the store under test. Otherwise this --db value (a file path or a
  // postgresql:// URI), or this file, kept afterwards, which lets a test restart the service on the
  // same data or run a second node on it.
  std::string db = {};
  std::filesystem::path db_file = {};
  std::chrono::milliseconds start_timeout{10'000};
  // More `serve` options, e.g. {"--io-threads", "2"}.
  std::vector<std::string> serve_args = {};
  // Reported scores wait for switchback-verify before they reach the board; the suites about
  // reporting and listing as such run the service with --unverified-scores (false).
  bool verified_scores = false;
};

class BackendProcess {
 public:
  // Starts the service and waits for its "listening:" line; throws std::runtime_error (with the
  // service's log) when it does not come up in time.
  explicit BackendProcess(BackendOptions options = {});
  ~BackendProcess();
  BackendProcess(const BackendProcess&) = delete;
  BackendProcess& operator=(const BackendProcess&) = delete;

  const std::string& BaseUrl() const { return base_url_; }  // "http://127.0.0.1:<port>"
  const std::string& Host() const { return host_; }
  int Port() const { return port_; }
  // The --db value the service runs on: a file path or a postgresql:// URI.
  const std::string& Db() const { return db_; }
  bool OnPostgres() const { return db_.rfind("postgres", 0) == 0; }
  // The SQLite file (empty on PostgreSQL).
  std::filesystem::path DbFile() const {
    return OnPostgres() ? std::filesystem::path() : std::filesystem::path(db_);
  }
  const std::string& SigningKey() const { return options_.signing_key; }

  bool Running();
  // SIGTERM, then waits (SIGKILL after 5 s); the exit status, or -1 when killed. Idempotent.
  int Stop();
  // SIGKILL at once, as a crash would end it; then waits for it.
  void Kill();
  // Everything the service wrote to standard error so far.
  std::string ServiceLog() const;

  // switchback-backend <args> --db <this database>; never throws.
  CommandResult Admin(std::vector<std::string> args) const;

  // Shortcuts over Admin that throw std::runtime_error when the command fails.
  std::int64_t AddUser(const std::string& email = {}) const;
  // An access token; ttl_seconds from the service clock's now (default one day, negative: expired).
  std::string Token(std::int64_t user_id, std::optional<std::int64_t> ttl_seconds = std::nullopt) const;
  std::string AddCoins(std::int64_t user_id, std::string_view amount) const;  // the new balance text
  // A room ticket for the player of `access_token`, asked of the running service over HTTP as the
  // game asks (POST /rooms/tickets); throws when it is not given.
  std::string RoomTicket(const std::string& access_token, const std::string& app_id = "switchback") const;
  std::vector<std::string> Ledger(std::int64_t user_id, const std::string& game_slug = {}) const;
  void SetGameVersion(const std::string& slug, const std::string& version) const;
  void SetMaintenance(bool on) const;
  void SetClockOffset(std::int64_t seconds) const;
  std::int64_t AddNft(std::int64_t user_id, const std::string& image) const;  // PNG file or #rrggbb
  // Writes `config` as the stored document of the player's existing entry for the game straight
  // into the database (a document the service would refuse today, kept from before); throws when
  // the player has no entry for the game.
  void PlantStoredConfig(std::int64_t user_id, const std::string& game_slug, const std::string& config) const;
  // The stored document's text as the database holds it ("" when there is no entry).
  std::string StoredConfig(std::int64_t user_id, const std::string& game_slug) const;

 private:
  CommandResult Checked(std::vector<std::string> args) const;
  std::vector<std::string> ServeArguments() const;

  BackendOptions options_;
  TempFolder folder_;
  std::string db_;
  std::unique_ptr<ListeningProcess> service_;
  std::string host_ = "127.0.0.1";
  int port_ = 0;
  std::string base_url_;
};

}  // namespace test_support
