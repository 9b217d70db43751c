// A scratch folder per test for store files, and small helpers to look at raw file bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace prefs_test {

// The test's own temporary folder (test_support::TempFolder) with the store's file names.
class TempFolder {
 public:
  const std::filesystem::path& path() const { return folder_.Path(); }
  std::filesystem::path Store() const { return path() / "prefs.sqlite3"; }
  std::filesystem::path Key() const { return path() / "prefs.key"; }

  // Every file in the folder whose name starts with `prefix`.
  std::vector<std::filesystem::path> FilesStartingWith(const std::string& prefix) const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(path())) {
      if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
  }

 private:
  test_support::TempFolder folder_;
};

// Sized and read in one go (stream iterators draw GCC's null-dereference warning when optimised).
inline std::string ReadBytes(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  std::ifstream in(file, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace prefs_test
