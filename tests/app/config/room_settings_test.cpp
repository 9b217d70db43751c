// The room server's address, identity and region come from the deployment settings; the
// environment's SWITCHBACK_ROOMS_URL wins; nothing is built in.
#include <gtest/gtest.h>

#include "app/config/room_settings.h"
#include "engine/net/room_client.h"

namespace {

app::EnvironmentLookup Env(std::optional<std::string> roomsUrl) {
  return [roomsUrl](const char* name) -> std::optional<std::string> {
    if (std::string(name) == app::kRoomsUrlVariable) return roomsUrl;
    return std::nullopt;
  };
}

TEST(RoomSettings, ComeFromTheFileAndTheEnvironmentOverridesTheAddress) {
  app::DeploymentSettings settings;
  settings.others = {
      {"RoomsURL", "udp://127.0.0.1:7000"}, {"RoomsAppId", "switchback"}, {"RoomsRegion", "eu"}};
  struct Case {
    std::optional<std::string> env;
    const char* url;
  };
  const Case cases[] = {{std::nullopt, "udp://127.0.0.1:7000"},
                        {"", "udp://127.0.0.1:7000"},
                        {"udp://127.0.0.1:7100", "udp://127.0.0.1:7100"}};
  for (const auto& c : cases) {
    const auto rooms = app::RoomSettingsFrom(settings, Env(c.env));
    EXPECT_EQ(rooms.serverUrl, c.url);
    EXPECT_EQ(rooms.appId, "switchback");
    EXPECT_EQ(rooms.region, "eu");
    EXPECT_FALSE(rooms.appVersion.empty());
    EXPECT_TRUE(rooms.accessToken.empty());
  }
}

TEST(RoomSettings, NothingIsBuiltIn) {
  const auto rooms = app::RoomSettingsFrom(app::DeploymentSettings{}, Env(std::nullopt));
  EXPECT_TRUE(rooms.serverUrl.empty());
  EXPECT_TRUE(rooms.appId.empty());
}

TEST(RoomSettings, ConnectingUsingThemAsksTheTicketSourceFirst) {
  app::DeploymentSettings settings;
  settings.others = {{"RoomsURL", "not a url"}};
  engine::net::RoomClient::SetProjectSettings(app::RoomSettingsFrom(settings, Env(std::nullopt)));
  EXPECT_EQ(engine::net::RoomClient::ProjectSettings().serverUrl, "not a url");
  engine::net::RoomClient client;
  std::function<void(std::string, std::string)> deliver;
  client.SetTicketSource([&](std::function<void(std::string, std::string)> d) { deliver = std::move(d); });
  EXPECT_TRUE(client.ConnectUsingSettings());
  EXPECT_EQ(client.State(), engine::net::ConnectionState::Connecting);  // the ticket comes first
  EXPECT_FALSE(client.ConnectUsingSettings());                          // one at a time
  ASSERT_TRUE(deliver);
  deliver("t", "switchback");
  client.Poll();
  EXPECT_EQ(client.State(), engine::net::ConnectionState::Disconnected);
  EXPECT_EQ(client.LastDisconnectCause(), engine::net::DisconnectCause::InvalidSettings);  // the address
}

TEST(RoomSettings, ATicketThatComesAfterADisconnectOpensNothing) {
  engine::net::RoomClient client;
  std::function<void(std::string, std::string)> deliver;
  client.SetTicketSource([&](std::function<void(std::string, std::string)> d) { deliver = std::move(d); });
  ASSERT_TRUE(client.ConnectUsingSettings());
  client.Disconnect();
  client.Poll();
  ASSERT_TRUE(deliver);
  deliver("late", "switchback");
  client.Poll();
  EXPECT_EQ(client.State(), engine::net::ConnectionState::Disconnected);
  EXPECT_EQ(client.LastDisconnectCause(), engine::net::DisconnectCause::ClientRequest);
}

}  // namespace
