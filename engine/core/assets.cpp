/*
 * Finds the folder settings assets live in, reads their JSON text and owns the cache that the load
 * templates fill. The root is chosen once, on first use, and stays until SetRoot replaces it.
 * SetRoot leaves the cache alone, so assets loaded earlier are still returned from it.
 */
#include "engine/core/assets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine::Resources {
namespace {
// An installed program finds its settings assets beside itself (<prefix>/bin/.. ->
// <prefix>/<data dir>), so it runs wherever the package put it and without the source tree.
std::filesystem::path InstalledRoot() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  // Two parents up from <prefix>/bin/game is <prefix>.
  std::filesystem::path root = exe.parent_path().parent_path() / SWITCHBACK_INSTALLED_ASSET_SUBDIR;
  return std::filesystem::is_directory(root, error) ? root : std::filesystem::path{};
}

std::filesystem::path& RootPath() {
  static std::filesystem::path root = [] {
    // The environment wins over an installed folder, and the source tree comes last; a variable
    // set to an empty string counts as unset.
    if (const char* env = std::getenv("SWITCHBACK_RESOURCES"); env && *env) return std::filesystem::path(env);
    if (std::filesystem::path installed = InstalledRoot(); !installed.empty()) return installed;
    return std::filesystem::path(SWITCHBACK_ASSET_DIR);
  }();
  return root;
}
}  // namespace

void SetRoot(std::filesystem::path root) {
  RootPath() = std::move(root);
}

const std::filesystem::path& Root() {
  return RootPath();
}

std::filesystem::path FileFor(std::string_view resourcePath) {
  return RootPath() / (std::string(resourcePath) + ".json");
}

nlohmann::json ReadJson(std::string_view resourcePath) {
  std::filesystem::path file = FileFor(resourcePath);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file.string(), "(file)", "cannot be opened");
  std::stringstream text;
  text << in.rdbuf();
  try {
    // Parse errors become AssetError because that is the type Load catches.
    return nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw AssetError(file.string(), "(file)", std::string("is not valid JSON: ") + e.what());
  }
}

namespace detail {
std::map<std::string, std::shared_ptr<void>>& Cache() {
  static std::map<std::string, std::shared_ptr<void>> cache;
  return cache;
}
}  // namespace detail

// The cache owns the assets, so references and pointers from earlier loads must not be used after
// this.
void ClearCache() {
  detail::Cache().clear();
}

}  // namespace engine::Resources
