// Deployment settings: values that differ between deployments and have no built-in value, such as
// the backend's address and its signing key. They come from a JSON file given with --config and
// the environment overrides them:
//
//   { "BaseURL": "https://api.example.net", "SigningKey": "<32 lowercase hex digits>" }
//
//   SWITCHBACK_BASE_URL     overrides "BaseURL"
//   SWITCHBACK_SIGNING_KEY  overrides "SigningKey"
//
// Other text members (the ad key and unit, later) are kept by name. Values are never logged; an
// error names the setting, never its value.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace app {

struct DeploymentSettings {
  std::string BaseURL;                        // https (or http to this machine), without a trailing slash
  std::string SigningKey;                     // 32 lowercase hexadecimal characters
  std::map<std::string, std::string> others;  // further text members of the file, by name
};

struct DeploymentSettingsOrError {
  std::optional<DeploymentSettings> settings;
  std::string error;  // set when `settings` is empty: what is missing or wrong, by name
};

// Reads an environment variable; nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> SystemEnvironment(const char* name);

inline constexpr const char* kBaseUrlVariable = "SWITCHBACK_BASE_URL";
inline constexpr const char* kSigningKeyVariable = "SWITCHBACK_SIGNING_KEY";

// Reads `config_file` (when given), applies the environment, and checks that every setting is
// present and usable. An empty environment variable counts as unset.
DeploymentSettingsOrError LoadDeploymentSettings(const std::optional<std::filesystem::path>& config_file,
                                                 const EnvironmentLookup& environment = SystemEnvironment);

// Hands the settings to the systems that use them (the API client).
void ApplyDeploymentSettings(const DeploymentSettings& settings);

}  // namespace app
