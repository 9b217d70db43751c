/*
 * Checks how PrefsStore keeps protected strings: what reaches its files and the log, how the plain
 * accessors treat the two token names, and what happens when the key file or the sealed rows
 * change between runs. Most tests let a scoped store close, inspect or alter the files, and then
 * open a second store on the same folder. A secret that can't be opened doesn't make Open fail; it
 * shows up as an absent value and a warning, which is why a LogCapture is set up before the calls
 * it has to observe.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <random>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/prefs/prefs_test_files.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::PrefsStore;
using prefs_test::ReadBytes;
using prefs_test::TempFolder;

// The 48 random hex digits carry 192 bits, so finding the token in a file or in the log can't be a
// coincidence.
std::string RandomToken(const char* prefix) {
  std::random_device device;
  std::string token = prefix;
  for (int i = 0; i < 48; ++i)
    token += "0123456789abcdef"[device() % 16];
  return token;
}

// Every file SQLite may have written for the store: the database, its log, index and journal.
std::string StoreFileBytes(const TempFolder& folder) {
  std::string all;
  // The empty suffix stands for the database itself. Files that don't exist are skipped, so this
  // works both while the store is open and after closing, when SQLite may have removed its side
  // files.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::filesystem::path file = folder.Store().string() + suffix;
    if (std::filesystem::exists(file)) all += ReadBytes(file);
  }
  return all;
}

// The mask drops the file type and keeps the permission and special bits, so a regular file can be
// compared with 0600 directly. stat follows symbolic links, so for a link this is the target's
// mode.
mode_t ModeOf(const std::filesystem::path& file) {
  struct stat info {};
  EXPECT_EQ(stat(file.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST(PrefsSecrets, TokensNeverReachTheFilesOrTheLogInTheClear) {
  TempFolder folder;
  const std::string access = RandomToken("acc-");
  const std::string refresh = RandomToken("ref-");
  LogCapture capture;
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(folder.Store()));
    store.SetProtectedString("access_token", access);
    store.SetProtectedString("refresh_token", refresh);
    store.SetString("access_token", access);  // refused: never stored in the clear
    store.SetString("refresh_token", refresh);
    ASSERT_TRUE(store.Save());
    store.SetInt("coin", 1);
    store.SetProtectedString("access_token", access);  // a second seal of the same value
    ASSERT_TRUE(store.Save());
    // While the store is open its log file holds the commits.
    const std::string live = StoreFileBytes(folder);
    // Searching an empty string would find no token and pass without proving anything.
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.find(access), std::string::npos);
    EXPECT_EQ(live.find(refresh), std::string::npos);
    // Besides checking the fallback, this read produces the "refusing to read" warning expected
    // further down.
    EXPECT_EQ(store.GetString("access_token", "refused"), "refused");
  }
  // Closing can move commits from the log into the database, so the files are searched again in
  // their final state.
  const std::string closed = StoreFileBytes(folder);
  EXPECT_EQ(closed.find(access), std::string::npos);
  EXPECT_EQ(closed.find(refresh), std::string::npos);
  // The key file isn't among the files StoreFileBytes collects, so it is searched separately.
  EXPECT_EQ(ReadBytes(folder.Key()).find(access), std::string::npos);

  PrefsStore reopened;
  ASSERT_TRUE(reopened.Open(folder.Store()));
  // Shows that the tokens really were stored; otherwise the searches above would also pass for a
  // store that had dropped them.
  EXPECT_EQ(reopened.GetProtectedString("access_token"), access);
  EXPECT_EQ(reopened.GetProtectedString("refresh_token"), refresh);
  EXPECT_FALSE(reopened.HasKey("access_token"));

  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "refusing to store the protected entry 'access_token'"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "refusing to read the protected entry 'access_token'"));
  const std::string logged = capture.Joined();
  EXPECT_EQ(logged.find(access), std::string::npos);
  EXPECT_EQ(logged.find(refresh), std::string::npos);
}

TEST(PrefsSecrets, PlainAccessorsRefuseBothTokenNamesInEveryForm) {
  // Without an Open call there is no file behind this store; the refusals and the protected
  // entries have to work all the same.
  PrefsStore store;
  for (const char* name : {"access_token", "refresh_token"}) {
    SCOPED_TRACE(name);
    LogCapture capture;
    store.SetInt(name, 1);
    store.SetFloat(name, 1.0f);
    store.SetString(name, "x");
    EXPECT_FALSE(store.HasKey(name));
    EXPECT_EQ(store.GetInt(name, -1), -1);
    store.SetProtectedString(name, "sealed");
    store.DeleteKey(name);  // refused: the secret stays
    EXPECT_EQ(store.GetProtectedString(name), "sealed");
    // One line for each of the six plain calls: three setters, HasKey, GetInt and DeleteKey. The
    // capture is created anew for each name, so the count starts from zero.
    EXPECT_EQ(capture.Lines().size(), 6u);
  }
}

TEST(PrefsSecrets, TheKeyFileIsOwnerOnlyWhateverTheUmask) {
  TempFolder folder;
  // A umask of 0 removes no permission bits, so the key file's mode depends on the store alone.
  // The setting is process-wide and is put back once the store has closed.
  const mode_t previous = umask(0);
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(folder.Store()));
  }
  umask(previous);
  ASSERT_TRUE(std::filesystem::exists(folder.Key()));
  EXPECT_EQ(ModeOf(folder.Key()), 0600u);
  EXPECT_EQ(std::filesystem::file_size(folder.Key()), 32u);
}

// What happens to stored secrets when the key file is not the one they were sealed with.
struct KeyFileDamage {
  const char* name;
  // Called with the key file's path after the store that created the key has closed.
  std::function<void(const std::filesystem::path&)> damage;
  const char* keyWarning;  // about the key file itself; empty when the file looks fine
};

class PrefsKeyFile : public testing::TestWithParam<KeyFileDamage> {};

TEST_P(PrefsKeyFile, SecretsReadAsAbsentWithAWarningAndTheStoreCarriesOn) {
  TempFolder folder;
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(folder.Store()));
    store.SetProtectedString("access_token", "sealed-under-the-old-key");
    store.SetInt("coin", 8);
  }
  const std::string oldKey = ReadBytes(folder.Key());
  GetParam().damage(folder.Key());

  LogCapture capture;
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(folder.Store()));
    EXPECT_FALSE(store.HasProtected("access_token"));
    EXPECT_EQ(store.GetProtectedString("access_token", "none"), "none");
    // Plain entries don't depend on the key, so they survive its loss.
    EXPECT_EQ(store.GetInt("coin"), 8);
    // Replaces the secret that can't be opened with one sealed under the key now in use; the last
    // store below reads it back.
    store.SetProtectedString("access_token", "new-login");
  }
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "stored secret 'access_token' cannot be opened"));
  if (*GetParam().keyWarning != '\0') {
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, GetParam().keyWarning)) << capture.Joined();
  }
  EXPECT_EQ(ModeOf(folder.Key()), 0600u);
  // ReadableByOthers and SymbolicLink leave the key's bytes as they were, so in those cases a
  // difference here means the store itself replaced the key.
  EXPECT_NE(ReadBytes(folder.Key()), oldKey);

  // The replacement key is the one used from now on.
  capture.Clear();
  // A third store has to find both the key and the new secret on disk, and open without repeating
  // the warnings.
  PrefsStore again;
  ASSERT_TRUE(again.Open(folder.Store()));
  EXPECT_EQ(again.GetProtectedString("access_token"), "new-login");
  EXPECT_FALSE(capture.Contains(LogLevel::Warning, "")) << capture.Joined();
}

INSTANTIATE_TEST_SUITE_P(
    Damage, PrefsKeyFile,
    testing::Values(
        KeyFileDamage{"Missing", [](const std::filesystem::path& key) { std::filesystem::remove(key); }, ""},
        KeyFileDamage{
            "AnotherKey",
            [](const std::filesystem::path& key) { prefs_test::WriteBytes(key, std::string(32, 'k')); }, ""},
        KeyFileDamage{"ReadableByOthers",
                      [](const std::filesystem::path& key) {
                        // Adding group and others read to 0600 gives 0644, the mode quoted in the
                        // expected warning.
                        std::filesystem::permissions(
                            key, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                            std::filesystem::perm_options::add);
                      },
                      "other users may access it (mode 644)"},
        KeyFileDamage{"WrongSize",
                      [](const std::filesystem::path& key) { prefs_test::WriteBytes(key, "short"); },
                      "holds 5 bytes instead of 32"},
        KeyFileDamage{"SymbolicLink",
                      [](const std::filesystem::path& key) {
                        // The old key stays readable through the link with its content and mode
                        // unchanged, so the link itself is the only thing to object to.
                        const auto target = key.parent_path() / "elsewhere.key";
                        std::filesystem::rename(key, target);
                        std::filesystem::create_symlink(target, key);
                      },
                      "it is a symbolic link"}),
    [](const testing::TestParamInfo<KeyFileDamage>& param) { return std::string(param.param.name); });

// A sealed value opens only under the name it was stored with.
TEST(PrefsSecrets, SwappedSealedRowsReadAsAbsent) {
  TempFolder folder;
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(folder.Store()));
    store.SetProtectedString("access_token", "A");
    store.SetProtectedString("refresh_token", "R");
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.Store().c_str(), &db), SQLITE_OK);
  // The temporary name keeps the rows apart. Renaming access_token straight to refresh_token would
  // give both rows one name, and the next update could no longer tell them apart.
  ASSERT_EQ(sqlite3_exec(db,
                         "UPDATE secrets SET key = 'swap' WHERE key = 'access_token';"
                         "UPDATE secrets SET key = 'access_token' WHERE key = 'refresh_token';"
                         "UPDATE secrets SET key = 'refresh_token' WHERE key = 'swap';",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  LogCapture capture;
  PrefsStore store;
  // The key file and the sealed bytes are untouched; only the names they are stored under have
  // changed places. Open still succeeds, and both secrets read as absent.
  ASSERT_TRUE(store.Open(folder.Store()));
  EXPECT_FALSE(store.HasProtected("access_token"));
  EXPECT_FALSE(store.HasProtected("refresh_token"));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "stored secret 'refresh_token' cannot be opened"));
}

}  // namespace
