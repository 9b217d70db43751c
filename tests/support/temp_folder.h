// A folder of the test's own under the system's temporary folder (TMPDIR, else /tmp), with a
// unique name, removed with everything in it on destruction. Tests write only under one of
// these, so two runs at once (two clones, two CI jobs) never meet in a fixed path.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace test_support {

class TempFolder {
 public:
  TempFolder() : TempFolder(SystemTemporaryFolder()) {}
  // Under `base` instead of the system's temporary folder.
  explicit TempFolder(const std::filesystem::path& base) {
    std::string pattern = (base / "switchback-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
  }
  // TMPDIR, else /tmp.
  static std::filesystem::path SystemTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
