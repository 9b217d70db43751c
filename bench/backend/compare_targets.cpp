/*
 * Sets up the servers that the comparison benchmark measures and runs one load test at a time
 * against them. Building a Fleet starts the servers asked for, fills the backend's database with
 * players through a second connection, and writes Lua scripts holding their tokens and the signing
 * key. A run then maps the target's name to a port and a kind of request, and drives it either
 * with a wrk process, whose output is parsed, or with the project's own client. Both ways draw
 * join timestamps from the same counter, which moves past a run's whole share before that run
 * starts.
 */
#include "compare_targets.h"

#include "services/backend/auth/crypto.h"
#include "services/backend/auth/tokens.h"
#include "services/backend/service_clock.h"
#include "services/backend/storage/game_store.h"
#include "services/backend/storage/ledger_store.h"
#include "services/backend/storage/settings_store.h"
#include "services/backend/storage/sqlite.h"
#include "services/backend/storage/user_store.h"
#include "support/child_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace backend_bench {
namespace {

using namespace std::chrono_literals;

constexpr int kThreads = 4;  // the service's I/O threads, nginx's workers, wrk's and our client's threads
// FillPlayers adds these before the bulk players and tells the two groups apart by id, so they
// must get ids 1 to 16.
constexpr int kTokenPlayers = 16;

// Resolves the running executable itself, so the result does not depend on the working directory
// or on how the program was called.
std::filesystem::path ProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Searches fixed folders in order instead of PATH, which for ordinary users often lacks the sbin
// folders. The package name serves only the error message.
std::filesystem::path OnPath(const std::string& program, const std::string& package) {
  for (const char* folder : {"/usr/bin", "/usr/sbin", "/usr/local/bin", "/usr/local/sbin"}) {
    const auto path = std::filesystem::path(folder) / program;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  throw std::runtime_error(program + " is missing: install the Debian package " + package +
                           " (scripts/setup does)");
}

// Binding to port 0 lets the kernel choose a free port, and getsockname reads the choice back. The
// socket is closed before returning so that the server started next can bind the port itself.
int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// Probes by connecting, up to 200 times with 50 ms between attempts, so a server gets at least 10
// seconds before this throws.
void WaitForPort(int port, const std::string& what) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int fd = ConnectLoopback(port);
    if (fd >= 0) {
      close(fd);
      return;
    }
    std::this_thread::sleep_for(50ms);
  }
  throw std::runtime_error(what + " did not start listening");
}

// An empty token leaves the Authorization header out. No Connection header is sent, so by the
// HTTP/1.1 default the connection stays open for the next request.
std::string Get(const std::string& target, const std::string& token = {}) {
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
  return request + "\r\n";
}

// Every name other than "join coin 0" gets coin -1, so callers must have sorted out the targets
// that are not joins.
std::string CoinBody(const std::string& target) {
  return target == "join coin 0" ? R"({"coin":0,"config":{}})" : R"({"coin":-1,"config":{}})";
}

// The Lua of a wrk run: each wrk thread takes one player's token; joins are signed as the game
// signs them (HMAC-SHA256 of the timestamp text, through libcrypto) with a timestamp of their own.
constexpr const char* kProfileLua = R"(
function init(args)
  req = wrk.format("GET", "/authenticate/me?1", {["Authorization"] = "Bearer " .. tokens[id % #tokens + 1]})
end
function request() return req end
)";

// Threads start at low + id and step by 64, so their stamps stay apart as long as the ids differ
// and are below 64: from low 5, thread 0 sends 5, 69, 133 and thread 1 sends 6, 70, 134. The %09d
// keeps the leading zeros, so high 133 and low 5 give 133000000005. The tokens and the key must be
// defined ahead of this text.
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
  -- The timestamp is args[1] (its high digits) followed by nine low digits counted from args[2].
  high = args[1]
  low = tonumber(args[2]) + id
  body = args[3]
  token = tokens[id % #tokens + 1]
end
function request()
  local stamp = high .. string.format("%09d", low)
  low = low + 64
  crypto.HMAC(crypto.EVP_sha256(), key, #key, stamp, #stamp, digest, digest_length)
  local hex = {}
  for i = 0, 31 do hex[i + 1] = string.format("%02x", digest[i]) end
  return wrk.format("POST", "/game/join/switchback", {
    ["Content-Type"] = "application/json",
    ["Authorization"] = "Bearer " .. token,
    ["x-orvik-request-timestamp"] = stamp,
    ["x-orvik-signature"] = table.concat(hex),
  }, body)
end
)";

// Works on the database file of a backend that is already running. The tokens are signed with the
// secret stored there, and only the first kTokenPlayers players get one.
void FillPlayers(test_support::BackendProcess& backend, std::int64_t players,
                 std::vector<std::string>& tokens) {
  backend.SetGameVersion("switchback", "1.0");
  backend::storage::SqliteDatabase db(backend.DbFile());
  const std::string secret = backend::storage::SettingsStore(db).TokenSecret();
  const std::int64_t now = backend::UnixSeconds(std::chrono::system_clock::now());
  const auto game = backend::storage::GameStore(db).FindBySlug("switchback");
  backend::storage::Transaction transaction(db);
  for (int i = 0; i < kTokenPlayers; ++i) {
    const auto id = backend::storage::UserStore(db).Add({}, now);
    backend::storage::GameStore(db).EnsureEntry(id, game->id, now);
    // Enough coins for every coin-moving join of the run.
    backend::storage::LedgerStore(db).Book(
        {id, std::nullopt, 10'000'000'00, false, backend::storage::BookingSource::Admin, now});
    tokens.push_back(
        backend::auth::IssueToken(secret, {id, backend::auth::TokenKind::Access, now, now + 86'400, {}, {}}));
  }
  // The other players, each with an entry for the game and one booking, as a played-in file has.
  db.Prepare(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO users (email, username, unique_id, balance_cents, created_at) "
        "SELECT 'bulk' || i || '@switchback.local', 'bulk' || i, 'bulk-' || i, 100, ? FROM n")
      .Bind(1, players - kTokenPlayers)
      .Bind(2, now)
      .Run();
  // The id test selects the bulk players alone, because the token players already got their
  // entries in the loop above. With 1,000 players in a new file, these are ids 17 to 1,000.
  db.Prepare("INSERT INTO user_games (user_id, game_id, joined_at) SELECT id, ?, ? FROM users WHERE id > ?")
      .Bind(1, game->id)
      .Bind(2, now)
      .Bind(3, kTokenPlayers)
      .Run();
  // The amount equals the balance_cents of the bulk insert, so each bulk player's ledger adds up
  // to the stored balance.
  db.Prepare(
        "INSERT INTO ledger (user_id, game_id, amount_cents, booked_at, signed, source) "
        "SELECT id, NULL, 100, ?, 0, 'admin' FROM users WHERE id > ?")
      .Bind(1, now)
      .Bind(2, kTokenPlayers)
      .Run();
  // One commit for all the inserts spares a disk sync per row, which matters with a million
  // players, and the running service sees either none or all of them.
  transaction.Commit();
}

}  // namespace

NginxProcess::NginxProcess(const std::filesystem::path& folder, int workers) {
  std::filesystem::create_directories(folder);
  port_ = FreeLoopbackPort();
  const auto conf = folder / "nginx.conf";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before nginx reads it. With "daemon off" nginx stays the direct child, so pid_ is the process
  // to signal and wait for. The temp paths keep nginx out of system folders, and the high
  // keepalive_requests stops it from closing connections during a run.
  std::ofstream(conf) << "worker_processes " << workers << ";\n"
                      << "daemon off;\npid " << (folder / "nginx.pid").string() << ";\n"
                      << "error_log " << (folder / "error.log").string() << " warn;\n"
                      << "events { worker_connections 8192; }\n"
                      << "http {\n  access_log off;\n"
                      << "  client_body_temp_path " << (folder / "body").string() << ";\n"
                      << "  proxy_temp_path " << (folder / "proxy").string() << ";\n"
                      << "  fastcgi_temp_path " << (folder / "fastcgi").string() << ";\n"
                      << "  uwsgi_temp_path " << (folder / "uwsgi").string() << ";\n"
                      << "  scgi_temp_path " << (folder / "scgi").string() << ";\n"
                      << "  keepalive_requests 100000000;\n"
                      << "  server {\n    listen 127.0.0.1:" << port_ << ";\n"
                      << "    location / { default_type application/json;"
                      << " return 200 '{\"success\":true,\"message\":\"static\"}'; }\n  }\n}\n";
  // The -e option covers messages nginx writes before it has read error_log from the
  // configuration.
  pid_ = test_support::StartWithOutput(
      OnPath("nginx", "nginx"),
      {"-p", folder.string(), "-e", (folder / "error.log").string(), "-c", conf.string()}, {},
      folder / "output.log");
  if (pid_ < 0) throw std::runtime_error("cannot start nginx");
  WaitForPort(port_, "nginx");
}

NginxProcess::~NginxProcess() {
  // The pid must be positive here: kill with -1 would signal every process this user may signal,
  // and with 0 the benchmark's own process group.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Waiting reaps the child and makes sure that nginx has ended before the destructor returns.
  waitpid(pid_, &status, 0);
}

Fleet::Fleet(const std::filesystem::path& folder, std::int64_t players, bool with_nginx, bool with_bare,
             const std::filesystem::path& bin_dir, const std::vector<std::string>& extra_serve_args)
    : folder_(folder) {
  std::filesystem::create_directories(folder_);
  // The choice goes into the environment of the whole process, so each Fleet built replaces the
  // folder set by the one before.
  const auto bin = bin_dir.empty() ? ProgramFolder() : bin_dir;
  // BackendProcess and its admin commands find the service there.
  setenv("SWITCHBACK_TEST_BIN_DIR", bin.c_str(), 1);
  if (with_nginx) nginx_ = std::make_unique<NginxProcess>(folder_ / "nginx", kThreads);
  if (with_bare)
    bare_ = std::make_unique<ChildServer>((bin / "backend_bare_server").string(), std::to_string(kThreads));
  test_support::BackendOptions options;
  options.db_file = folder_ / "backend.db";
  options.serve_args = {"--max-connections-per-address", "4096", "--io-threads", std::to_string(kThreads)};
  options.serve_args.insert(options.serve_args.end(), extra_serve_args.begin(), extra_serve_args.end());
  backend_ = std::make_unique<test_support::BackendProcess>(options);
  // Needs the running backend and its database file, and must come before the scripts are written,
  // since they embed the tokens.
  FillPlayers(*backend_, players, tokens_);
  std::ofstream(folder_ / "profile.lua") << LuaTokens(tokens_) << kProfileLua;
  // The key is a Lua local in the same file as the script, placed first so that request() can
  // refer to it.
  std::ofstream(folder_ / "join.lua")
      << LuaTokens(tokens_) << "local key = \"" << backend_->SigningKey() << "\"\n"
      << kJoinLua;
}

// Members are destroyed in reverse order of declaration, so the backend goes first, then the bare
// server, then nginx.
Fleet::~Fleet() = default;

std::string Fleet::Describe() const {
  std::string text = "backend " + std::to_string(backend_->Port()) + "\n";
  if (nginx_) text += "nginx " + std::to_string(nginx_->Port()) + "\n";
  if (bare_) text += "bare " + std::to_string(bare_->Port()) + "\n";
  return text;
}

// nginx_ and bare_ are null unless the constructor was asked for them, so their targets are valid
// only on such a Fleet. Any other name, even an unknown one, leads to the backend.
int Fleet::PortOf(const std::string& target) const {
  if (target == "nginx static") return nginx_->Port();
  if (target == "bare server") return bare_->Port();
  return backend_->Port();
}

// The result is always above the previous stamp_, even when that is ahead of the clock: with
// stamp_ at 1,000 and the clock at 900 it is 1,001.
std::string Fleet::NextStamp() {
  // Each run starts from the clock (a run uses far fewer ticks than it lasts), so stamps never repeat.
  stamp_ = std::max(stamp_ + 1, backend::ToFileTime(std::chrono::system_clock::now()));
  return std::to_string(stamp_);
}

// Blocks until wrk has ended. Each run overwrites the same output file and moves stamp_, so runs
// on one Fleet must follow one another.
RateFigures Fleet::RunWrk(const std::string& target, int connections, std::chrono::seconds duration) {
  const std::string base = "http://127.0.0.1:" + std::to_string(PortOf(target));
  std::vector<std::string> args = {"-t",       std::to_string(kThreads),
                                   "-c",       std::to_string(connections),
                                   "-d",       std::to_string(duration.count()) + "s",
                                   "--latency"};
  if (target == "nginx static") {
    args.push_back(base + "/");
  } else if (target == "bare server" || target == "/health") {
    args.push_back(base + "/health?1");
  } else if (target == "/authenticate/me") {
    args.insert(args.end(), {"-s", (folder_ / "profile.lua").string(), base + "/"});
  } else {
    std::string stamp = NextStamp();
    // Nine low digits with room to count up: the high part moves on when they would overflow.
    std::int64_t high = stamp_ / 1'000'000'000, low = stamp_ % 1'000'000'000;
    // For example, 133,850,000,123 splits into 133 and 850,000,123, which becomes 134 and 0. Low
    // therefore starts at 800,000,000 at most, and the 100,000,000 reserved below still fit in
    // nine digits; a tenth digit would break the joined stamp.
    if (low > 800'000'000) {
      ++high;
      low = 0;
    }
    stamp_ = high * 1'000'000'000 + low + 100'000'000;  // what this run may use at most
    // wrk hands what follows "--" to the script's init, where it arrives as args[1] to args[3].
    args.insert(args.end(), {"-s", (folder_ / "join.lua").string(), base + "/", "--", std::to_string(high),
                             std::to_string(low), CoinBody(target)});
  }
  const auto output = folder_ / "wrk.out";
  const pid_t pid = test_support::StartWithOutput(OnPath("wrk", "wrk"), args, {}, output);
  if (pid < 0) throw std::runtime_error("cannot start wrk");
  int status = 0;
  // The output file is complete only once wrk has exited, so the wait must come before the
  // parsing.
  waitpid(pid, &status, 0);
  std::ifstream file(output);
  std::stringstream text;
  text << file.rdbuf();
  return ParseWrk(text.str());
}

RateFigures Fleet::RunOwn(const std::string& target, int connections, std::chrono::seconds duration) {
  RequestMaker make;
  if (target == "nginx static") {
    make = [](int) { return Get("/"); };
  } else if (target == "bare server" || target == "/health") {
    make = [](int) { return Get("/health?1"); };
  } else if (target == "/authenticate/me") {
    // Connections beyond the number of tokens share players: with 16 tokens, connections 1 and 17
    // both use tokens_[1].
    make = [this](int c) {
      return Get("/authenticate/me?1", tokens_[static_cast<std::size_t>(c) % tokens_.size()]);
    };
  } else {
    const std::string body = CoinBody(target);
    const std::int64_t first = std::stoll(NextStamp());
    // An atomic cannot be copied, but a std::function needs a copyable callable. The shared
    // pointer solves this and lets every copy and client thread count on the same number, so no
    // stamp is used twice.
    auto next = std::make_shared<std::atomic<std::int64_t>>(first);
    // Reserves the run's share up front, so the next NextStamp returns at least first +
    // 100,000,001.
    stamp_ = first + 100'000'000;
    const std::string key = backend_->SigningKey();
    make = [this, body, next, key](int c) {
      const std::string stamp = std::to_string((*next)++);
      // The HMAC covers the decimal text exactly as the header carries it, so both must come from
      // the same string.
      const std::string signature = backend::crypto::ToHex(backend::crypto::HmacSha256(key, stamp));
      return "POST /game/join/switchback HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
             "Authorization: Bearer " +
             tokens_[static_cast<std::size_t>(c) % tokens_.size()] +
             "\r\nx-orvik-request-timestamp: " + stamp + "\r\nx-orvik-signature: " + signature +
             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
  }
  // Uses as many client threads as wrk does, so the two tools' figures can be set side by side.
  const auto load = RunLoad(PortOf(target), connections, duration, make, kThreads);
  return {load.requests_per_second, load.p99_ms, load.failures};
}

}  // namespace backend_bench
