// Where the game keeps its files, following the XDG base-directory rules:
//   config  $XDG_CONFIG_HOME/switchback  (~/.config/switchback)       deployment settings
//   data    $XDG_DATA_HOME/switchback    (~/.local/share/switchback)  preferences store
//   state   $XDG_STATE_HOME/switchback   (~/.local/state/switchback)  log files
//   cache   $XDG_CACHE_HOME/switchback   (~/.cache/switchback)        downloaded pictures
// With --data-dir DIR everything lives below DIR instead (DIR itself holds the data; config, state
// and cache go to DIR/config, DIR/state and DIR/cache), so a test or a second player never touches
// the home folder.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace app {

struct AppPaths {
  std::filesystem::path config;
  std::filesystem::path data;
  std::filesystem::path state;
  std::filesystem::path cache;

  std::filesystem::path LogFile() const { return state / "switchback.log"; }
  std::filesystem::path PrefsFile() const { return data / "prefs.sqlite3"; }
};

using EnvLookup = std::function<std::optional<std::string>(const char*)>;

// Resolves the folders (does not create them). `env` reads environment variables (the process
// environment when not given).
AppPaths ResolvePaths(const std::optional<std::filesystem::path>& dataDir, const EnvLookup& env = {});

// Creates the folders; returns false and sets `error` when one cannot be made.
bool CreatePaths(const AppPaths& paths, std::string& error);

}  // namespace app
