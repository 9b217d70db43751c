// The local backend under load, against the bare reference (the same HTTP layer answering a fixed body
// from its I/O threads). Each benchmark runs one closed loop for a fixed time and reports requests per
// second, the ratio to the bare reference at the same connection count (measured just before), and
// latency percentiles.
//   build/release/bin/backend_load_bench
#include "load_client.h"
#include "services/backend/auth/crypto.h"
#include "services/backend/auth/tokens.h"
#include "services/backend/service_clock.h"
#include "services/backend/storage/game_store.h"
#include "services/backend/storage/ledger_store.h"
#include "services/backend/storage/settings_store.h"
#include "services/backend/storage/sqlite.h"
#include "services/backend/storage/user_store.h"
#include "support/backend_process.h"

#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace backend_bench {
namespace {

using namespace std::chrono_literals;

// Five rounds of 400 ms load one server for 2 s per benchmark; a benchmark that alternates with
// the bare reference takes twice that.
constexpr int kRounds = 5;
constexpr auto kRoundTime = 400ms;
constexpr int kPlayers = 256;
// Text because it goes on the command line. Both servers get the same value, so that vs_bare does
// not compare different thread counts.
constexpr const char* kIoThreads = "4";
constexpr std::int64_t kLongLedger = 400'000;

std::filesystem::path ProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

test_support::BackendOptions ServiceOptions() {
  test_support::BackendOptions options;
  // All load comes from the loopback address, so the limit per address must hold the largest
  // crowd: 1000 slow connections plus 8 measured ones.
  options.serve_args = {"--max-connections-per-address", "4096", "--io-threads", kIoThreads};
  return options;
}

// Both servers, and players with tokens, made once for the whole program.
struct Peers {
  // Members are built in the order they are declared, so both servers are constructed before this
  // body opens the backend's database file.
  Peers() : bare((ProgramFolder() / "backend_bare_server").string(), kIoThreads), backend(ServiceOptions()) {
    backend.SetGameVersion("switchback", "1.0");
    backend::storage::SqliteDatabase db(backend.DbFile());
    const std::string secret = backend::storage::SettingsStore(db).TokenSecret();
    const std::int64_t now = backend::UnixSeconds(std::chrono::system_clock::now());
    const auto game = backend::storage::GameStore(db).FindBySlug("switchback");
    // One transaction covers all players and the long ledger; without it SQLite would commit each
    // statement on its own.
    backend::storage::Transaction transaction(db);
    // The <= makes 257 players: indexes 0 to 255 share the ordinary load and index 256 takes the
    // long ledger.
    for (int i = 0; i <= kPlayers; ++i) {
      const auto id = backend::storage::UserStore(db).Add({}, now);
      backend::storage::GameStore(db).EnsureEntry(id, game->id, now);
      // Enough coins for every coin-moving join of the run.
      backend::storage::LedgerStore(db).Book(
          {id, std::nullopt, 10'000'000'00, false, backend::storage::BookingSource::Admin, now});
      // Signed with the secret read from the service's own settings, and valid for 86,400 s, one
      // day, which outlasts the run.
      tokens.push_back(backend::auth::IssueToken(
          secret, {id, backend::auth::TokenKind::Access, now, now + 86'400, {}, {}}));
    }
    // The last player gets a long ledger of joins (its running totals kept in step).
    const std::int64_t long_id = static_cast<std::int64_t>(kPlayers) + 1;
    // Counts from 1 to 400,000 inside SQL and inserts a one-cent row for each number. long_id is
    // computed as 256 + 1, not read back, so it relies on the loop's users getting ids 1 to 257 in
    // order.
    db.Prepare(
          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
          "INSERT INTO ledger (user_id, game_id, amount_cents, booked_at, signed, source) "
          "SELECT ?, ?, 1, ?, 1, 'join' FROM n")
        .Bind(1, kLongLedger)
        .Bind(2, long_id)
        .Bind(3, game->id)
        .Bind(4, now)
        .Run();
    // The rows above bypass LedgerStore::Book, so the totals are raised by hand: 400,000 rows of
    // one cent add 400,000 cents.
    db.Prepare("UPDATE users SET balance_cents = balance_cents + ? WHERE id = ?")
        .Bind(1, kLongLedger)
        .Bind(2, long_id)
        .Run();
    db.Prepare("UPDATE user_games SET booked_cents = booked_cents + ? WHERE user_id = ?")
        .Bind(1, kLongLedger)
        .Bind(2, long_id)
        .Run();
    transaction.Commit();
    stamp_base = backend::ToFileTime(std::chrono::system_clock::now());
  }

  ChildServer bare;
  test_support::BackendProcess backend;
  std::vector<std::string> tokens;  // kPlayers + 1; the last one has the long ledger
  std::int64_t stamp_base = 0;
  std::atomic<std::int64_t> next_stamp{0};
};

Peers& Shared() {
  // Comes before the static is built, since building it starts the servers. The 0 leaves a value
  // already set in the environment alone.
  setenv("SWITCHBACK_TEST_BIN_DIR", ProgramFolder().c_str(), 0);
  static Peers peers;
  return peers;
}

std::string Get(const std::string& target, const std::string& token = {}) {
  std::string request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\naccept: application/json\r\n";
  if (!token.empty()) request += "Authorization: Bearer " + token + "\r\n";
  return request + "\r\n";
}

std::string Join(Peers& peers, const std::string& token, const std::string& body) {
  // The atomic counter gives each join its own stamp (base, base + 1, and so on) even if several
  // threads build requests. The signature is taken over this exact text, so the header must carry
  // the same string.
  const std::string stamp = std::to_string(peers.stamp_base + peers.next_stamp++);
  const std::string signature =
      backend::crypto::ToHex(backend::crypto::HmacSha256(peers.backend.SigningKey(), stamp));
  return "POST /game/join/switchback HTTP/1.1\r\nHost: 127.0.0.1\r\naccept: application/json\r\n"
         "Content-Type: application/json\r\nAuthorization: Bearer " +
         token + "\r\nx-orvik-request-timestamp: " + stamp + "\r\nx-orvik-signature: " + signature +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Sorts its own copy, so the caller's order stays. Five values give index 2, the middle; four also
// give index 2, the upper of the two middle ones.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Rates and percentiles are medians of the rounds, while failures are added up so that a single
// bad round still shows. A reference of 0 means there is none and gives vs_bare 0; otherwise
// 30,000 against 60,000 requests per second gives 0.5.
void Report(benchmark::State& state, const std::vector<LoadResult>& rounds, double reference) {
  std::vector<double> rates, p50s, p99s;
  double failures = 0;
  for (const auto& round : rounds) {
    rates.push_back(round.requests_per_second);
    p50s.push_back(round.p50_ms);
    p99s.push_back(round.p99_ms);
    failures += static_cast<double>(round.failures);
  }
  const double rate = Median(rates);
  state.counters["req_per_s"] = rate;
  state.counters["vs_bare"] = reference > 0 ? rate / reference : 0;
  state.counters["p50_ms"] = Median(p50s);
  state.counters["p99_ms"] = Median(p99s);
  state.counters["p99_worst_ms"] = p99s.empty() ? 0 : *std::max_element(p99s.begin(), p99s.end());
  state.counters["failures"] = failures;
}

// Short runs of the service alternate with runs of the bare reference at the same connection count,
// so both see the same machine (other programs' load moves both alike); medians of the rounds.
template <class Maker>
void RunAgainstService(benchmark::State& state, Maker make) {
  // Called before the timed loop, so that starting the servers on first use is not timed.
  auto& peers = Shared();
  const int connections = static_cast<int>(state.range(0));
  std::vector<LoadResult> rounds;
  std::vector<double> bare;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      bare.push_back(RunLoad(peers.bare.Port(), connections, kRoundTime, [](int) {
                       return Get("/health?1");
                     }).requests_per_second);
      rounds.push_back(RunLoad(peers.backend.Port(), connections, kRoundTime, make));
    }
  }
  Report(state, rounds, Median(bare));
}

// Rounds against one server only.
template <class Maker>
std::vector<LoadResult> Rounds(int port, int connections, Maker make) {
  std::vector<LoadResult> rounds;
  for (int round = 0; round < kRounds; ++round)
    rounds.push_back(RunLoad(port, connections, kRoundTime, make));
  return rounds;
}

void BM_BareReference(benchmark::State& state) {
  std::vector<LoadResult> rounds;
  for (auto _ : state)
    rounds =
        Rounds(Shared().bare.Port(), static_cast<int>(state.range(0)), [](int) { return Get("/health?1"); });
  Report(state, rounds, 0);
}

void BM_Health(benchmark::State& state) {
  RunAgainstService(state, [](int) { return Get("/health?123"); });
}

void BM_Profile(benchmark::State& state) {
  RunAgainstService(state, [](int c) {
    return Get("/authenticate/me?4711", Shared().tokens[static_cast<std::size_t>(c % kPlayers)]);
  });
}

void BM_ZeroCoinJoin(benchmark::State& state) {
  RunAgainstService(state, [](int c) {
    return Join(Shared(), Shared().tokens[static_cast<std::size_t>(c % kPlayers)],
                R"({"coin":0,"config":{}})");
  });
}

void BM_CoinMovingJoin(benchmark::State& state) {
  RunAgainstService(state, [](int c) {
    return Join(Shared(), Shared().tokens[static_cast<std::size_t>(c % kPlayers)],
                R"({"coin":-1,"config":{}})");
  });
}

// One connection asking for one profile at a time: a player with no bookings through the game
// against one with kLongLedger of them.
void BM_ProfileByLedgerLength(benchmark::State& state) {
  auto& peers = Shared();
  const std::string& token = state.range(0) == 0 ? peers.tokens[0] : peers.tokens.back();
  std::vector<LoadResult> rounds;
  for (auto _ : state)
    rounds = Rounds(peers.backend.Port(), 1, [&](int) { return Get("/authenticate/me?1", token); });
  Report(state, rounds, 0);
  state.counters["ledger_rows"] = static_cast<double>(state.range(0));
}

// Connections that send a request header one byte a second (reopened when the service cuts them off).
class SlowCrowd {
 public:
  // The first sockets are opened before the thread starts, so the crowd exists once construction
  // ends. One that could not connect holds -1 and is tried again by the thread.
  SlowCrowd(int port, int count) : port_(port), sockets_(static_cast<std::size_t>(count), -1) {
    for (auto& fd : sockets_)
      fd = Open();
    thread_ = std::thread([this] {
      while (!stop_) {
        for (auto& fd : sockets_) {
          // A failed send is taken as a closed connection, which is then replaced. MSG_NOSIGNAL
          // turns a broken pipe into an error result instead of a SIGPIPE that would end the
          // program.
          if (fd < 0 || send(fd, "a", 1, MSG_NOSIGNAL) != 1) {
            if (fd >= 0) close(fd);
            fd = Open();
          }
        }
        // The one-second pause is cut into ten, so the destructor's join need not wait it out.
        for (int i = 0; i < 10 && !stop_; ++i)
          std::this_thread::sleep_for(100ms);
      }
    });
  }
  // The thread must be joined before the sockets are closed: it uses sockets_ without a lock and
  // could reopen one.
  ~SlowCrowd() {
    stop_ = true;
    thread_.join();
    for (const int fd : sockets_) {
      if (fd >= 0) close(fd);
    }
  }

 private:
  int Open() const {
    const int fd = ConnectLoopback(port_);
    if (fd < 0) return -1;
    // No line end follows X-Slow, so the header stays unfinished and each later "a" just lengthens
    // its value.
    const std::string start = "GET /health HTTP/1.1\r\nHost: a\r\nX-Slow: ";
    send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    return fd;
  }

  const int port_;
  std::vector<int> sockets_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void BM_HealthWithSlowConnections(benchmark::State& state) {
  auto& peers = Shared();
  SlowCrowd crowd(peers.backend.Port(), static_cast<int>(state.range(0)));
  std::this_thread::sleep_for(500ms);
  std::vector<LoadResult> rounds;
  for (auto _ : state)
    rounds = Rounds(peers.backend.Port(), 8, [](int) { return Get("/health?1"); });
  Report(state, rounds, 0);
  state.counters["slow_connections"] = static_cast<double>(state.range(0));
}

// One iteration, as each body already runs a fixed number of timed rounds, and more iterations
// would overwrite or pile up results. Real time, since the work happens in other threads and
// processes.
#define LOAD_BENCHMARK(name) BENCHMARK(name)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond)

LOAD_BENCHMARK(BM_BareReference)->Arg(64)->Arg(256);
LOAD_BENCHMARK(BM_Health)->Arg(64)->Arg(256);
LOAD_BENCHMARK(BM_Profile)->Arg(64)->Arg(256);
LOAD_BENCHMARK(BM_ZeroCoinJoin)->Arg(64)->Arg(256);
LOAD_BENCHMARK(BM_CoinMovingJoin)->Arg(64)->Arg(256);
LOAD_BENCHMARK(BM_ProfileByLedgerLength)->Arg(0)->Arg(kLongLedger);
LOAD_BENCHMARK(BM_HealthWithSlowConnections)->Arg(1000);

}  // namespace
}  // namespace backend_bench
