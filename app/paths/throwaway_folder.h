// A folder of its own in the system's temporary folder, removed with everything in it when this
// goes. For runs that must leave the player's files as they were (the screen tour).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app {

class ThrowawayFolder {
 public:
  // Makes "<temp>/<prefix>XXXXXX"; nullopt (and `error` says why) when it cannot.
  static std::optional<ThrowawayFolder> Make(const std::string& prefix, std::string& error);
  ~ThrowawayFolder();
  ThrowawayFolder(ThrowawayFolder&& other) noexcept;
  ThrowawayFolder& operator=(ThrowawayFolder&& other) noexcept;
  ThrowawayFolder(const ThrowawayFolder&) = delete;
  ThrowawayFolder& operator=(const ThrowawayFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  void Remove();
  explicit ThrowawayFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace app
