// The service's database file: who may read it, what a held lock costs, and files that are not ours.
#include "backend_client.h"
#include "services/backend/storage/sqlite.h"

#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

namespace backend_e2e {
namespace {

using DatabaseTest = BackendTest;

// About the SQLite file itself (its modes, its lock, files that are not ours): nothing of it exists
// when the service runs on a database server.
#define SKIP_UNLESS_ON_A_FILE()                                          \
  if (test_support::StoreUnderTest() != test_support::Store::SqliteFile) \
  GTEST_SKIP() << "about the SQLite file"
using namespace std::chrono_literals;

unsigned ModeOf(const std::filesystem::path& file) {
  struct stat status {};
  // A file that cannot be examined gives 0, which never equals the expected 0600. The mask drops
  // the file type bits, leaving the permissions.
  if (stat(file.c_str(), &status) != 0) return 0;
  return status.st_mode & 0777;
}

std::vector<std::string> ServeEnvironment() {
  // Supplies the signing key to a service started by hand, so that a failed start is not caused by
  // a missing key.
  return {"SWITCHBACK_SIGNING_KEY=" + std::string(test_support::kTestSigningKey)};
}

TEST_F(DatabaseTest, TheDatabaseAndItsJournalFilesAreReadableByTheirOwnerOnly) {
  SKIP_UNLESS_ON_A_FILE();
  const auto player = NewPlayer("5");
  ASSERT_EQ(client_.Join(player.token, R"({"coin":-1,"config":{}})").status, 200);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::filesystem::path file = backend_.DbFile().string() + suffix;
    ASSERT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(ModeOf(file), 0600u) << file;
  }
  // A file an admin command creates, too.
  test_support::TempFolder folder;
  ASSERT_EQ(test_support::RunBackend({"user", "add", "--db", (folder.Path() / "new.db").string()}).exit_code,
            0);
  EXPECT_EQ(ModeOf(folder.Path() / "new.db"), 0600u);
}

TEST(DatabaseFileTest, AFileOthersCanReadIsTightenedWithAWarning) {
  SKIP_UNLESS_ON_A_FILE();
  test_support::TempFolder folder;
  const auto file = folder.Path() / "open.db";
  ASSERT_EQ(test_support::RunBackend({"user", "add", "--db", file.string()}).exit_code, 0);
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  test_support::BackendOptions options;
  options.db_file = file;
  test_support::BackendProcess backend(options);
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_NE(backend.ServiceLog().find("readable by other users"), std::string::npos) << backend.ServiceLog();
}

TEST_F(DatabaseTest, AWriteLockHeldElsewhereDelaysNeitherHealthNorReads) {
  SKIP_UNLESS_ON_A_FILE();
  const auto player = NewPlayer("5");
  ASSERT_EQ(client_.Join(player.token, R"({"coin":0,"config":{}})").status, 200);
  backend::storage::SqliteDatabase holder(backend_.DbFile());
  holder.ExecuteScript("BEGIN IMMEDIATE");
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(client_.Get("/health").status, 200);
  EXPECT_EQ(client_.Profile(player.token).status, 200);
  EXPECT_EQ(client_.Join(player.token, R"({"coin":0,"config":{}})").status, 200);  // changes nothing
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);

  // A booking cannot wait: it is refused at once with a hint to come back.
  httplib::Client http(backend_.Host(), backend_.Port());
  const std::string stamp = FileTimeText(Clock::now());
  const auto spend = [&] {
    return http.Post(("/game/join/" + std::string(kGame)).c_str(),
                     {{"Authorization", "Bearer " + player.token},
                      {"x-orvik-request-timestamp", stamp},
                      {"x-orvik-signature", SignatureOf(backend_.SigningKey(), stamp)}},
                     R"({"coin":-1,"config":{}})", "application/json");
  };
  const auto busy = spend();
  ASSERT_TRUE(busy);
  EXPECT_EQ(busy->status, 503);
  EXPECT_EQ(busy->get_header_value("Retry-After"), "1");
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  EXPECT_EQ(client_.Get("/health").status, 200);
  holder.ExecuteScript("ROLLBACK");
  // The same request once the lock is gone is booked: the busy answer was not remembered.
  const auto retried = spend();
  ASSERT_TRUE(retried);
  EXPECT_EQ(retried->status, 200);
  EXPECT_EQ(backend_.Ledger(player.id, kGame), (std::vector<std::string>{"-1"}));
}

TEST(DatabaseFileTest, EmptyForeignAndBrokenFilesAreRefusedAndLeftAlone) {
  SKIP_UNLESS_ON_A_FILE();
  test_support::TempFolder folder;
  const auto empty = folder.Path() / "empty.db";
  std::ofstream{empty};
  const auto garbage = folder.Path() / "garbage.db";
  std::ofstream{garbage} << std::string(8192, 'x');
  const auto foreign = folder.Path() / "foreign.db";
  {
    backend::storage::SqliteDatabase other(foreign);
    other.ExecuteScript("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')");
  }
  struct Case {
    std::filesystem::path file;
    const char* message;
  };
  const Case cases[] = {{empty, "empty"},
                        {garbage, "not a switchback-backend database"},
                        {foreign, "not a switchback-backend database"}};
  for (const auto& c : cases) {
    const auto size_before = std::filesystem::file_size(c.file);
    const auto served =
        test_support::RunBackend({"serve", "--db", c.file.string(), "--port", "0"}, ServeEnvironment());
    EXPECT_NE(served.exit_code, 0) << c.file;
    EXPECT_NE(served.err.find(c.message), std::string::npos) << served.err;
    EXPECT_EQ(served.out.find("listening"), std::string::npos);
    EXPECT_NE(test_support::RunBackend({"user", "add", "--db", c.file.string()}).exit_code, 0) << c.file;
    EXPECT_EQ(std::filesystem::file_size(c.file), size_before) << c.file;
  }
  backend::storage::SqliteDatabase other(foreign);
  auto notes = other.Prepare("SELECT COUNT(*) FROM notes");
  ASSERT_TRUE(notes.Step());
  EXPECT_EQ(notes.Int(0), 1);
}

TEST_F(DatabaseTest, AdminInputOutsideItsRangeIsRefused) {
  // A starting value other than 0 makes a bad offset visible, whether it was stored or reset the
  // clock: the offset must still read 3600 after the loop.
  backend_.SetClockOffset(3600);
  // The limit is 630720000 seconds, which is 20 years of 365 days, so 630720001 is the first value
  // above it. The large negative number is the lowest 64-bit integer, which has no positive
  // counterpart.
  const struct {
    std::vector<std::string> args;
  } cases[] = {
      {{"clock", "--offset", "10000000000"}},
      {{"clock", "--offset", "-9223372036854775808"}},
      {{"clock", "--offset", "630720001"}},
      {{"game", "set-version", "bad slug/..", "1.0"}},
      {{"token", "0"}},
  };
  for (const auto& c : cases) {
    const auto result = backend_.Admin(c.args);
    EXPECT_NE(result.exit_code, 0) << c.args[0] << " " << c.args.back();
    EXPECT_FALSE(result.err.empty());
  }
  EXPECT_EQ(backend_.Admin({"clock"}).Lines(), (std::vector<std::string>{"3600"}));
  EXPECT_EQ(backend_.Admin({"clock", "--offset", "630720000"}).exit_code, 0);
  // Twenty years ahead the health answer keeps its ten-digit timestamp and its date position.
  const auto health = client_.Get("/health");
  // Compares 19 characters at offset 47 of the raw text with the parsed date, so a shift by a
  // single character fails.
  EXPECT_EQ(health.text.substr(47, 19), health.body["date"]);
}

TEST(DatabaseCrashTest, EveryAnsweredBookingSurvivesAKill) {
  test_support::TempFolder folder;
  test_support::BackendOptions options;
  options.db = test_support::FreshDatabase(folder.Path(), "crash.db");
  auto backend = std::make_unique<test_support::BackendProcess>(options);
  backend->SetGameVersion(kGame, "1.0");
  const auto player = backend->AddUser();
  backend->AddCoins(player, "1000");
  const std::string token = backend->Token(player);
  // Many joins in flight at once, so the kill lands among commits that each carry many of them.
  constexpr int kSpenders = 32;
  struct Answered {
    httplib::Headers headers;
    std::string text;
  };
  std::mutex answered_mutex;
  std::vector<Answered> answered;
  std::atomic<bool> stop = false;
  std::atomic<std::int64_t> next_tick = 0;
  const auto start = Clock::now();
  std::vector<std::thread> spenders;
  for (int t = 0; t < kSpenders; ++t) {
    spenders.emplace_back([&] {
      BackendClient own(*backend);
      for (int i = 0; i < 200 && !stop; ++i) {
        // Each join its own 100 ns tick: a shared stamp would be answered as a repeat.
        const auto at =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(100) * next_tick++);
        const std::string stamp = FileTimeText(at);
        const httplib::Headers headers = {{"x-orvik-request-timestamp", stamp},
                                          {"x-orvik-signature", SignatureOf(backend->SigningKey(), stamp)}};
        const auto answer = own.JoinWithHeaders(token, R"({"coin":-1,"config":{}})", headers);
        if (answer.status != 200) continue;
        std::lock_guard lock(answered_mutex);
        answered.push_back({headers, answer.text});
      }
    });
  }
  // Kill in the middle of the burst: once a good number of joins have been answered.
  for (int wait = 0; wait < 3000; ++wait) {
    {
      std::lock_guard lock(answered_mutex);
      if (answered.size() >= 150) break;
    }
    std::this_thread::sleep_for(10ms);
  }
  backend->Kill();
  stop = true;
  for (auto& spender : spenders)
    spender.join();
  ASSERT_GT(answered.size(), 0u);

  backend = std::make_unique<test_support::BackendProcess>(options);
  const auto booked = backend->Ledger(player, kGame);
  EXPECT_GE(booked.size(), answered.size());  // answered means on the disk
  const Json user = BackendClient(*backend).Profile(token).body["user"];
  EXPECT_EQ(user["coin"], std::to_string(1000 - booked.size()));
  EXPECT_EQ(user["games"][0]["coin"], -static_cast<double>(booked.size()));
  // Each answered join by its own stamp: sent again, it is known with its first answer and books
  // nothing more.
  BackendClient again(*backend);
  for (const auto& join : answered) {
    const auto repeat = again.JoinWithHeaders(token, R"({"coin":-1,"config":{}})", join.headers);
    ASSERT_EQ(repeat.status, 200) << repeat.text;
    EXPECT_EQ(repeat.text, join.text);
  }
  EXPECT_EQ(backend->Ledger(player, kGame).size(), booked.size());
}

}  // namespace
}  // namespace backend_e2e
