/*
 * Loads the deployment settings in layers: the optional JSON file first, then environment
 * variables over it, then validation of the merged result. Each failure returns an error text and
 * no settings, so a caller never receives a half-checked set.
 */
#include "app/config/deployment_settings.h"

#include "engine/http/url_policy.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace app {
namespace {

DeploymentSettingsOrError Failure(std::string error) {
  return {std::nullopt, std::move(error)};
}

bool IsSigningKey(const std::string& key) {
  // Uppercase digits are refused, so "AB" has to be written "ab".
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Reads the file's members into `settings`; an error text when the file cannot be used.
std::optional<std::string> ReadFile(const std::filesystem::path& file, DeploymentSettings& settings) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return "cannot read the config file " + file.string();
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed JSON comes back as a discarded value, tested next.
  const auto document = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) {
    return "the config file " + file.string() + " is not a JSON object";
  }
  for (const auto& [name, value] : document.items()) {
    // Null counts as absent, so the environment can still supply the setting.
    if (value.is_null()) continue;
    // Applies to unknown names as well: a bare 5 for TestAdSeconds fails the whole load, while "5"
    // passes.
    if (!value.is_string()) return "the setting " + name + " in the config file must be a text";
    if (name == "BaseURL") {
      settings.BaseURL = value.get<std::string>();
    } else if (name == "SigningKey") {
      settings.SigningKey = value.get<std::string>();
    } else {
      settings.others[name] = value.get<std::string>();
    }
  }
  return std::nullopt;
}

void Override(std::string& setting, const EnvironmentLookup& environment, const char* variable) {
  if (!environment) return;
  // A variable that is set but empty does not erase the file's value.
  if (auto value = environment(variable); value && !value->empty()) setting = *value;
}

std::string Missing(const char* setting, const char* variable) {
  return std::string("the deployment setting ") + setting +
         " is missing: give it in the --config file or in " + variable;
}

}  // namespace

std::optional<std::string> SystemEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

DeploymentSettingsOrError LoadDeploymentSettings(const std::optional<std::filesystem::path>& config_file,
                                                 const EnvironmentLookup& environment) {
  DeploymentSettings settings;
  if (config_file) {
    if (auto error = ReadFile(*config_file, settings)) return Failure(*error);
  }
  Override(settings.BaseURL, environment, kBaseUrlVariable);
  Override(settings.SigningKey, environment, kSigningKeyVariable);

  // Checked after the overrides, since either source alone is enough.
  if (settings.BaseURL.empty()) return Failure(Missing("BaseURL", kBaseUrlVariable));
  if (settings.SigningKey.empty()) return Failure(Missing("SigningKey", kSigningKeyVariable));
  // Removes every trailing slash, so a base ending in "//" loses both. The check below adds one
  // back just for the test, and the stored value stays without it.
  while (!settings.BaseURL.empty() && settings.BaseURL.back() == '/')
    settings.BaseURL.pop_back();
  if (auto refusal = engine::RefuseUrl(settings.BaseURL + "/")) {
    return Failure("the deployment setting BaseURL cannot be used: " + *refusal);
  }
  if (!IsSigningKey(settings.SigningKey)) {
    return Failure("the deployment setting SigningKey must be 32 lowercase hexadecimal characters");
  }
  return {std::move(settings), ""};
}

}  // namespace app
