/*
 * Works out the four folders, from one root or from the environment, and creates them in a
 * separate step.
 */
#include "app/paths/app_paths.h"

#include <cstdlib>
#include <system_error>

namespace app {
namespace {

std::optional<std::string> ProcessEnv(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset.
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// An XDG variable counts only when it holds an absolute path; otherwise the default applies.
std::filesystem::path BaseDir(const EnvLookup& env, const char* variable, const std::filesystem::path& home,
                              const char* fallback) {
  // A relative XDG_CACHE_HOME such as "cache" is ignored and gives ~/.cache.
  if (auto value = env(variable); value && std::filesystem::path(*value).is_absolute()) return *value;
  return home / fallback;
}

}  // namespace

AppPaths ResolvePaths(const std::optional<std::filesystem::path>& dataDir, const EnvLookup& envIn) {
  // An empty std::function would throw when called.
  EnvLookup env = envIn ? envIn : EnvLookup(ProcessEnv);
  if (dataDir) {
    // Made absolute now, so a later change of working directory does not move the folders.
    std::filesystem::path root = std::filesystem::absolute(*dataDir);
    return {root / "config", root, root / "state", root / "cache"};
  }
  std::filesystem::path home = env("HOME").value_or("/tmp");
  const char* app = "switchback";
  return {BaseDir(env, "XDG_CONFIG_HOME", home, ".config") / app,
          BaseDir(env, "XDG_DATA_HOME", home, ".local/share") / app,
          BaseDir(env, "XDG_STATE_HOME", home, ".local/state") / app,
          BaseDir(env, "XDG_CACHE_HOME", home, ".cache") / app};
}

bool CreatePaths(const AppPaths& paths, std::string& error) {
  for (const auto* dir : {&paths.config, &paths.data, &paths.state, &paths.cache}) {
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    // The error code decides, not the return value, which is also false when a folder already
    // exists. The first failure stops the loop, and folders made before it remain.
    if (ec) {
      error = "cannot create " + dir->string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace app
