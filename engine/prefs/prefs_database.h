// The SQLite file behind a PrefsStore: loading it whole, writing batches of changes as single
// transactions, and setting aside a file that is not a healthy store. Private to engine/prefs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/prefs/prefs_value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefsDatabase {
 public:
  struct Contents {
    std::vector<std::pair<std::string, PrefValue>> values;
    std::vector<std::pair<std::string, std::string>> secrets;  // name, sealed blob
  };

  // One flush. A null value or secret deletes its row.
  struct Batch {
    bool clearAll = false;
    std::vector<std::pair<std::string_view, const PrefValue*>> values;
    std::vector<std::pair<std::string_view, const std::string*>> secrets;
    bool Empty() const { return !clearAll && values.empty() && secrets.empty(); }
  };

  // Opens (or creates) the store at `file` and reads everything into `contents`. A file that is
  // not a database or fails its integrity check is renamed to "<file>.corrupt-<UTC time>" with a
  // warning and a fresh store is created in its place. Null when the file cannot be used at all
  // (for instance an unwritable folder); that is logged as an error.
  static std::unique_ptr<PrefsDatabase> Open(const std::filesystem::path& file, Contents& contents);

  ~PrefsDatabase();
  PrefsDatabase(const PrefsDatabase&) = delete;
  PrefsDatabase& operator=(const PrefsDatabase&) = delete;

  // Applies the whole batch in one transaction, or nothing of it. False (logged) on failure.
  bool Write(const Batch& batch);

  const std::filesystem::path& File() const { return file_; }

 private:
  struct Statements;
  PrefsDatabase(std::filesystem::path file, sqlite3* db);

  std::filesystem::path file_;
  sqlite3* db_;
  std::unique_ptr<Statements> statements_;
};

}  // namespace engine
