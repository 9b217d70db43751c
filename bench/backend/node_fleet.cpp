#include "node_fleet.h"

#include "services/backend/auth/tokens.h"
#include "services/backend/service_clock.h"
#include "services/backend/storage/database_file.h"
#include "services/backend/storage/database_location.h"
#include "services/backend/storage/game_store.h"
#include "services/backend/storage/ledger_store.h"
#include "services/backend/storage/settings_store.h"
#include "services/backend/storage/user_store.h"
#include "support/child_process.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace backend_bench {
namespace {

constexpr int kWrkThreads = 4;

#ifndef SWITCHBACK_WRK
#error "the build names wrk"
#endif

// Each request takes the next player's token, so that concurrent requests are of different players
// (a million daily players rarely send two at once) and no single row is the bottleneck.
constexpr const char* kProfileLua = R"(
function init(args) n = id end
function request()
  n = n + 1
  return wrk.format("GET", "/authenticate/me", {["Authorization"] = "Bearer " .. tokens[n % #tokens + 1]})
end
)";

// Joins signed as the game signs them (HMAC-SHA256 of the timestamp text, through libcrypto); the
// timestamp is args[1] (its high digits) followed by nine low digits counted from args[2], each
// thread taking every args[3]-th one.
constexpr const char* kJoinLua = R"(
local ffi = require("ffi")
ffi.cdef[[
typedef struct evp_md_st EVP_MD;
const EVP_MD *EVP_sha256(void);
unsigned char *HMAC(const EVP_MD *md, const void *key, int key_len, const unsigned char *d, size_t n,
                    unsigned char *out, unsigned int *out_len);
]]
local crypto = ffi.load("crypto")
local digest = ffi.new("unsigned char[32]")
local digest_length = ffi.new("unsigned int[1]")
function init(args)
  high = args[1]
  low = tonumber(args[2]) + id
  step = tonumber(args[3])
  n = id
end
function request()
  local stamp = high .. string.format("%09d", low)
  low = low + step
  n = n + 1
  crypto.HMAC(crypto.EVP_sha256(), key, #key, stamp, #stamp, digest, digest_length)
  local hex = {}
  for i = 0, 31 do hex[i + 1] = string.format("%02x", digest[i]) end
  return wrk.format("POST", "/game/join/switchback", {
    ["Content-Type"] = "application/json",
    ["Authorization"] = "Bearer " .. tokens[n % #tokens + 1],
    ["x-orvik-request-timestamp"] = stamp,
    ["x-orvik-signature"] = table.concat(hex),
  }, '{"coin":-1,"config":{}}')
end
)";

// Players with coins for every join of the runs, each with an entry for the game, and a token for
// each; written through the service's own stores, on either database.
std::vector<std::string> FillPlayers(const std::string& db_value, int players) {
  auto opened = backend::storage::OpenBackendDatabase(backend::storage::ParseDatabaseLocation(db_value));
  backend::storage::Database& db = *opened.db;
  const std::int64_t now = backend::UnixSeconds(std::chrono::system_clock::now());
  const std::string secret = backend::storage::SettingsStore(db).TokenSecret();
  backend::storage::GameStore games(db);
  const auto game = games.FindBySlug("switchback");
  if (!game) throw std::runtime_error("the game switchback is missing");
  std::vector<std::string> tokens;
  backend::storage::Transaction transaction(db);
  for (int player = 0; player < players; ++player) {
    const std::int64_t id = backend::storage::UserStore(db).Add({}, now);
    games.EnsureEntry(id, game->id, now);
    backend::storage::LedgerStore(db).Book(
        {id, std::nullopt, 1'000'000'00, false, backend::storage::BookingSource::Admin, now});
    tokens.push_back(
        backend::auth::IssueToken(secret, {id, backend::auth::TokenKind::Access, now, now + 86'400, {}, {}}));
  }
  transaction.Commit();
  return tokens;
}

}  // namespace

std::int64_t ReserveStamps(std::int64_t count) {
  static std::mutex mutex;
  static std::int64_t next = 0;
  std::lock_guard lock(mutex);
  // From the clock (within the service's signature window), and never below a stamp handed out.
  next = std::max(next, backend::ToFileTime(std::chrono::system_clock::now()));
  // Nine low digits with room to count up: the high part moves on when they would overflow.
  if (next % 1'000'000'000 + count >= 1'000'000'000) next = (next / 1'000'000'000 + 1) * 1'000'000'000;
  const std::int64_t first = next;
  next += count;
  return first;
}

NodeFleet::NodeFleet(const std::filesystem::path& folder, const std::string& db, int nodes,
                     const std::vector<int>& fronts, const NodeSettings& settings)
    : folder_(folder) {
  std::filesystem::create_directories(folder_);
  test_support::BackendOptions options;
  options.db = db;
  options.start_timeout = std::chrono::seconds(60);
  // HAProxy's connections all come from 127.0.0.1.
  options.serve_args = {"--io-threads", std::to_string(settings.io_threads), "--max-connections-per-address",
                        "4096"};
  if (settings.db_writers > 0) {
    options.serve_args.insert(options.serve_args.end(),
                              {"--db-writers", std::to_string(settings.db_writers)});
  }
  if (settings.db_readers > 0) {
    options.serve_args.insert(options.serve_args.end(),
                              {"--db-readers", std::to_string(settings.db_readers)});
  }
  // The first node makes the schema; the others find it.
  nodes_.push_back(std::make_unique<test_support::BackendProcess>(options));
  for (int node = 1; node < nodes; ++node)
    nodes_.push_back(std::make_unique<test_support::BackendProcess>(options));
  signing_key_ = nodes_[0]->SigningKey();
  const auto version = nodes_[0]->Admin({"game", "set-version", "switchback", "1.0"});
  if (version.exit_code != 0) throw std::runtime_error("game set-version failed: " + version.err);
  const std::vector<std::string> tokens = FillPlayers(db, settings.players);
  std::ofstream(folder_ / "profile.lua") << LuaTokens(tokens) << kProfileLua;
  std::ofstream(folder_ / "join.lua") << LuaTokens(tokens) << "local key = \"" << signing_key_ << "\"\n"
                                      << kJoinLua;
  for (const int count : fronts) {
    std::vector<int> ports;
    for (int node = 0; node < count; ++node)
      ports.push_back(nodes_.at(static_cast<std::size_t>(node))->Port());
    fronts_[count] = std::make_unique<test_support::HaproxyProcess>(ports);
  }
}

NodeFleet::~NodeFleet() = default;

RateFigures NodeFleet::Run(int nodes, const std::string& request, int connections,
                           std::chrono::seconds duration) {
  const std::string base = fronts_.at(nodes)->BaseUrl() + "/";
  std::vector<std::string> args = {"-t",       std::to_string(kWrkThreads),
                                   "-c",       std::to_string(connections),
                                   "-d",       std::to_string(duration.count()) + "s",
                                   "--latency"};
  if (request == "/authenticate/me") {
    args.insert(args.end(), {"-s", (folder_ / "profile.lua").string(), base});
  } else if (request == "join moving coins") {
    // Far more stamps than a run can use (a million per second would be ten times the fastest run).
    const std::int64_t first = ReserveStamps(duration.count() * 1'000'000 + 1000);
    args.insert(args.end(),
                {"-s", (folder_ / "join.lua").string(), base, "--", std::to_string(first / 1'000'000'000),
                 std::to_string(first % 1'000'000'000), std::to_string(kWrkThreads)});
  } else {
    throw std::invalid_argument("no such request: " + request);
  }
  const auto output = folder_ / "wrk.out";
  const pid_t pid = test_support::StartWithOutput(SWITCHBACK_WRK, args, {}, output);
  if (pid < 0) throw std::runtime_error("cannot start wrk");
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream file(output);
  std::stringstream text;
  text << file.rdbuf();
  return ParseWrk(text.str());
}

}  // namespace backend_bench
