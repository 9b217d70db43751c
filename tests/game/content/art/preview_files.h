// Where the art tests write their images: into the test's own temporary folder, where the test
// checks them, and then, for people to look at, into the build's preview folder in one step (a
// rename), so two runs at once never read or overwrite each other's half-written file.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "support/temp_folder.h"

namespace game::art {

class PreviewFiles {
 public:
  std::filesystem::path Scratch(const std::string& name) const { return folder_.Path() / name; }

  // Puts a finished scratch file into the preview folder under its own name. Best effort: the
  // preview is for people, a failure here fails no test.
  void Publish(const std::filesystem::path& scratch) const {
    const std::filesystem::path dir(SWITCHBACK_PREVIEW_DIR);
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const auto part = dir / (scratch.filename().string() + "." + folder_.Path().filename().string());
    std::filesystem::copy_file(scratch, part, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) std::filesystem::rename(part, dir / scratch.filename(), error);
    if (error) std::filesystem::remove(part, error);
  }

 private:
  test_support::TempFolder folder_;
};

}  // namespace game::art
