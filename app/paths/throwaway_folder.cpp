/*
 * Creates a uniquely named folder with mkdtemp and deletes its tree from the destructor or before
 * a move assignment; an empty path_ means nothing is owned.
 */
#include "app/paths/throwaway_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace app {

std::optional<ThrowawayFolder> ThrowawayFolder::Make(const std::string& prefix, std::string& error) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) {
    error = "no temporary folder: " + ec.message();
    return std::nullopt;
  }
  std::string pattern = (base / (prefix + "XXXXXX")).string();
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  if (!mkdtemp(text.data())) {
    error = "cannot make a folder in " + base.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return ThrowawayFolder(std::filesystem::path(text.data()));
}

ThrowawayFolder::ThrowawayFolder(ThrowawayFolder&& other) noexcept : path_(std::move(other.path_)) {
  // A moved-from path may keep its text; left uncleared, both objects could delete the same
  // folder.
  other.path_.clear();
}

ThrowawayFolder& ThrowawayFolder::operator=(ThrowawayFolder&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

ThrowawayFolder::~ThrowawayFolder() {
  Remove();
}

void ThrowawayFolder::Remove() {
  if (path_.empty()) return;
  // With an error_code a failed delete is dropped instead of thrown out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  path_.clear();
}

}  // namespace app
