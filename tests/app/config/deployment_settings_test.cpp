// Deployment settings from the config file and the environment.
#include "app/config/deployment_settings.h"

#include "sdk/api/api_connection.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <map>

namespace {

constexpr const char* kKey = "00112233445566778899aabbccddeeff";
constexpr const char* kOtherKey = "ffeeddccbbaa99887766554433221100";

class ConfigFile {
 public:
  explicit ConfigFile(const std::string& text)
      : path_(std::filesystem::temp_directory_path() / ("switchback-config-" + std::to_string(getpid()) +
                                                        "-" + std::to_string(counter_++) + ".json")) {
    std::ofstream(path_) << text;
  }
  ~ConfigFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

app::EnvironmentLookup Environment(std::map<std::string, std::string> values) {
  return [values](const char* name) -> std::optional<std::string> {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(DeploymentSettings, FileGivesTheSettingsAndKeepsOtherMembers) {
  ConfigFile file(std::string(R"({"BaseURL":"https://api.example.net/","SigningKey":")") + kKey +
                  R"(","AdKey":"ad-key","AdUnit":"unit-1"})");
  const auto loaded = app::LoadDeploymentSettings(file.Path(), Environment({}));
  ASSERT_TRUE(loaded.settings) << loaded.error;
  EXPECT_EQ(loaded.settings->BaseURL, "https://api.example.net");
  EXPECT_EQ(loaded.settings->SigningKey, kKey);
  EXPECT_EQ(loaded.settings->others,
            (std::map<std::string, std::string>{{"AdKey", "ad-key"}, {"AdUnit", "unit-1"}}));
}

TEST(DeploymentSettings, EnvironmentOverridesTheFile) {
  ConfigFile file(std::string(R"({"BaseURL":"https://a.example.net","SigningKey":")") + kKey + R"("})");
  const auto loaded = app::LoadDeploymentSettings(
      file.Path(),
      Environment({{"SWITCHBACK_BASE_URL", "http://127.0.0.1:8080"}, {"SWITCHBACK_SIGNING_KEY", kOtherKey}}));
  ASSERT_TRUE(loaded.settings) << loaded.error;
  EXPECT_EQ(loaded.settings->BaseURL, "http://127.0.0.1:8080");
  EXPECT_EQ(loaded.settings->SigningKey, kOtherKey);

  const auto env_only = app::LoadDeploymentSettings(
      std::nullopt,
      Environment({{"SWITCHBACK_BASE_URL", "https://b.example.net"}, {"SWITCHBACK_SIGNING_KEY", kKey}}));
  ASSERT_TRUE(env_only.settings) << env_only.error;
  EXPECT_EQ(env_only.settings->BaseURL, "https://b.example.net");
}

TEST(DeploymentSettings, ProblemsAreNamedWithoutTheirValues) {
  struct Case {
    std::optional<std::string> file;
    std::map<std::string, std::string> environment;
    const char* error_part;
  };
  const std::string key = kKey;
  const Case cases[] = {
      {std::nullopt, {}, "BaseURL is missing"},
      {std::nullopt, {{"SWITCHBACK_BASE_URL", "https://a.example.net"}}, "SigningKey is missing"},
      {R"({"BaseURL":"https://a.example.net"})", {{"SWITCHBACK_SIGNING_KEY", ""}}, "SigningKey is missing"},
      {R"({"SigningKey":")" + key + R"("})", {}, "BaseURL is missing"},
      {R"({"BaseURL":"http://a.example.net","SigningKey":")" + key + R"("})", {}, "BaseURL cannot be used"},
      {R"({"BaseURL":"https://a.example.net","SigningKey":"SECRETSECRET"})", {}, "SigningKey must be 32"},
      {R"({"BaseURL":"https://a.example.net","SigningKey":"00112233445566778899AABBCCDDEEFF"})",
       {},
       "SigningKey must be 32"},
      {R"({"BaseURL":5})", {}, "BaseURL in the config file must be a text"},
      {"[1,2]", {}, "is not a JSON object"},
      {"{broken", {}, "is not a JSON object"},
  };
  for (const Case& c : cases) {
    std::optional<ConfigFile> file;
    if (c.file) file.emplace(*c.file);
    const auto loaded = app::LoadDeploymentSettings(file ? std::optional(file->Path()) : std::nullopt,
                                                    Environment(c.environment));
    EXPECT_FALSE(loaded.settings);
    EXPECT_NE(loaded.error.find(c.error_part), std::string::npos) << loaded.error;
    EXPECT_EQ(loaded.error.find("SECRET"), std::string::npos);
    EXPECT_EQ(loaded.error.find(kKey), std::string::npos);
  }
  const auto unreadable =
      app::LoadDeploymentSettings(std::filesystem::path("/nonexistent/switchback.json"), {});
  EXPECT_NE(unreadable.error.find("cannot read the config file /nonexistent/switchback.json"),
            std::string::npos);
}

TEST(DeploymentSettings, ApplyingHandsThemToTheApiClient) {
  app::DeploymentSettings settings;
  settings.BaseURL = "https://api.example.net";
  settings.SigningKey = kKey;
  app::ApplyDeploymentSettings(settings);
  EXPECT_EQ(OrvikSDK::ApiConnection::BaseURL, "https://api.example.net");
  OrvikSDK::ApiConnection::BaseURL.clear();
  OrvikSDK::ApiConnection::SetSecret("");
}

}  // namespace
