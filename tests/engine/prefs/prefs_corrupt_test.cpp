/*
 * Damages a preferences file on disk and checks that PrefsStore still opens at that path, with the
 * old bytes moved to a sibling file and an empty, usable store in their place. The parameterized
 * test runs once per StoreDamage entry, whose function writes the damaged file; the last test does
 * the same with a well-formed SQLite database of another layout. Both read the file's bytes before
 * Open, because afterwards that path holds the new store. The log capture also has to exist before
 * Open, or the warning would be missed.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/prefs/prefs_test_files.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::PrefsStore;
using prefs_test::ReadBytes;
using prefs_test::TempFolder;
using prefs_test::WriteBytes;

// A closed store with enough entries to span several pages.
void WriteHealthyStore(const std::filesystem::path& file) {
  // The destructor closes the store on return, so callers can then read and rewrite the file. The
  // values alone come to 400 * 40 = 16000 bytes, above the 12288 that PagesScribbled requires.
  PrefsStore store;
  ASSERT_TRUE(store.Open(file));
  for (int i = 0; i < 400; ++i)
    store.SetString("entry" + std::to_string(i), std::string(40, 'v'));
}

struct StoreDamage {
  // Becomes the last part of the test's name, so it must be unique in the list and made of
  // letters, digits or underscores.
  const char* name;
  std::function<void(const std::filesystem::path&)> damage;
};

class PrefsCorruptStore : public testing::TestWithParam<StoreDamage> {};

TEST_P(PrefsCorruptStore, IsMovedAsideWithAWarningAndAFreshStoreStarts) {
  TempFolder folder;
  GetParam().damage(folder.Store());
  const std::string damaged = ReadBytes(folder.Store());

  LogCapture capture;
  {
    PrefsStore store;
    ASSERT_TRUE(store.Open(folder.Store()));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "is damaged")) << capture.Joined();
    EXPECT_FALSE(store.HasKey("entry0"));
    // There is no Save call, so the value has to reach the disk by the time the store is destroyed
    // at the end of this block.
    store.SetInt("coin", 3);
  }
  const auto aside = folder.FilesStartingWith("prefs.sqlite3.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), damaged);  // kept byte for byte
  EXPECT_TRUE(capture.Contains(aside[0].string()));

  // Drops the first open's warning, so the second open is judged by its own log lines.
  capture.Clear();
  PrefsStore reopened;
  ASSERT_TRUE(reopened.Open(folder.Store()));
  EXPECT_EQ(reopened.GetInt("coin"), 3);
  EXPECT_FALSE(capture.Contains(LogLevel::Warning, "")) << capture.Joined();
}

INSTANTIATE_TEST_SUITE_P(
    Damage, PrefsCorruptStore,
    testing::Values(StoreDamage{"NotADatabase",
                                [](const std::filesystem::path& file) {
                                  std::string text;
                                  for (int i = 0; i < 200; ++i)
                                    text += "these are not the preferences you are looking for\n";
                                  WriteBytes(file, text);
                                }},
                    StoreDamage{"HeaderWiped",
                                [](const std::filesystem::path& file) {
                                  WriteHealthyStore(file);
                                  std::string bytes = ReadBytes(file);
                                  // An SQLite file starts with a 100-byte header. Only that is
                                  // zeroed; the entries behind it stay intact.
                                  std::fill_n(bytes.begin(), 100, '\0');
                                  WriteBytes(file, bytes);
                                }},
                    StoreDamage{"PagesScribbled",
                                [](const std::filesystem::path& file) {
                                  WriteHealthyStore(file);
                                  std::string bytes = ReadBytes(file);
                                  ASSERT_GT(bytes.size(), 3 * 4096u);
                                  // Overwrites bytes 4096 to 12287 and leaves the start of the
                                  // file alone, so the header still looks valid and the damage has
                                  // to be noticed further in. The size check above keeps the fill
                                  // inside the string.
                                  std::fill_n(bytes.begin() + 4096, 2 * 4096, '\xA5');
                                  WriteBytes(file, bytes);
                                }},
                    StoreDamage{"Truncated",
                                [](const std::filesystem::path& file) {
                                  WriteHealthyStore(file);
                                  // The header survives and still describes the full-length
                                  // database, while the second half of the file is gone.
                                  std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
                                }}),
    [](const testing::TestParamInfo<StoreDamage>& param) { return std::string(param.param.name); });

// A database that is healthy but not laid out as a preferences store is not ours to overwrite.
TEST(PrefsCorruptStoreLayout, AForeignDatabaseIsSetAsideToo) {
  TempFolder folder;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.Store().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "CREATE TABLE entries(name TEXT, score INTEGER); INSERT INTO entries VALUES('x', 1);",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);

  const std::string foreign = ReadBytes(folder.Store());

  LogCapture capture;
  PrefsStore store;
  ASSERT_TRUE(store.Open(folder.Store()));
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "is damaged")) << capture.Joined();
  const auto aside = folder.FilesStartingWith("prefs.sqlite3.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), foreign);  // set aside without a single write
  store.SetInt("coin", 1);
  EXPECT_TRUE(store.Save());
}

}  // namespace
