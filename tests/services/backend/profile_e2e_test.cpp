#include "backend_client.h"

namespace backend_e2e {
namespace {

using ProfileTest = BackendTest;

TEST_F(ProfileTest, AnswersTheUserWithCoinAsTextAndFreshTokens) {
  const auto player = NewPlayer("12.5");
  const auto answer = client_.Profile(player.token);
  ASSERT_EQ(answer.status, 200) << answer.text;
  EXPECT_EQ(answer.content_type, "application/json");
  const Json& body = answer.body;
  EXPECT_EQ(body["success"], true);
  EXPECT_TRUE(body["message"].is_string());
  const Json& user = body["user"];
  EXPECT_EQ(user["id"], player.id);
  EXPECT_EQ(user["coin"], "12.5");
  EXPECT_EQ(user["under_construction"], false);
  EXPECT_TRUE(user["games"].is_array());
  EXPECT_TRUE(user["roles"].is_array());
  // The members in the order the records declare them.
  std::vector<std::string> names;
  // This works only while Json keeps members in the order of the text; a type that sorts its keys
  // would put "active" first.
  for (const auto& [name, value] : user.items())
    names.push_back(name);
  const std::vector<std::string> expected = {
      "id",        "active", "is_new", "email",       "first_name",      "last_name",         "username",
      "full_name", "image",  "source", "is_gift_get", "mail_is_allowed", "gift_date",         "coin",
      "unique_id", "gsm",    "roles",  "games",       "version",         "under_construction"};
  EXPECT_EQ(names, expected);

  const std::string access = body["tokens"]["access_token"];
  const std::string refresh = body["tokens"]["refresh_token"];
  // Three parts joined by two dots, as in a signed web token.
  EXPECT_EQ(std::count(access.begin(), access.end(), '.'), 2);
  EXPECT_NE(access, refresh);
  EXPECT_EQ(client_.Profile(access).status, 200);
}

TEST_F(ProfileTest, GamesListTheJoinedEntryWithItsVersionAndConfig) {
  const auto player = NewPlayer();
  // is_new is read before and after the join because joining is what clears it; asking for the
  // profile does not create a game entry.
  EXPECT_TRUE(client_.Profile(player.token).body["user"]["is_new"]);
  ASSERT_EQ(client_.Join(player.token, R"({"coin":0,"config":{}})").status, 200);
  const Json user = client_.Profile(player.token).body["user"];
  EXPECT_FALSE(user["is_new"]);
  ASSERT_EQ(user["games"].size(), 1u);
  const Json& game = user["games"][0];
  EXPECT_EQ(game["game_slug"], kGame);
  EXPECT_EQ(game["game__name"], kGame);
  EXPECT_EQ(game["version"], "1.0");
  EXPECT_EQ(game["config"], Json::object());
  EXPECT_TRUE(game["game_id"].is_number_integer());
  // The coin of a game entry is a JSON number, whereas the user's own coin above is text.
  EXPECT_TRUE(game["coin"].is_number());
}

TEST_F(ProfileTest, MaintenanceAndExpectedVersionFollowTheAdminCommandsWhileRunning) {
  const auto player = NewPlayer();
  ASSERT_EQ(client_.Join(player.token, R"({"coin":0,"config":{}})").status, 200);
  // Both commands reach the service without a restart, so neither value may be read once at start
  // and then kept. The entry was joined before the version changed and still reports 1.1, the
  // version now expected.
  backend_.SetMaintenance(true);
  backend_.SetGameVersion(kGame, "1.1");
  Json user = client_.Profile(player.token).body["user"];
  EXPECT_EQ(user["under_construction"], true);
  EXPECT_EQ(user["games"][0]["version"], "1.1");
  backend_.SetMaintenance(false);
  EXPECT_EQ(client_.Profile(player.token).body["user"]["under_construction"], false);
}

TEST_F(ProfileTest, RefreshTradesARefreshTokenForANewPair) {
  const auto player = NewPlayer();
  const std::string refresh = client_.Profile(player.token).body["tokens"]["refresh_token"];
  const auto answer = client_.Get("/authenticate/refresh", refresh);
  ASSERT_EQ(answer.status, 200) << answer.text;
  EXPECT_EQ(answer.body["success"], true);
  // The new pair sits under "result" here, not under "tokens" as in the profile.
  const std::string access = answer.body["result"]["access_token"];
  EXPECT_EQ(client_.Profile(access).status, 200);
  // Neither kind stands in for the other.
  EXPECT_EQ(client_.Get("/authenticate/refresh", player.token).status, 401);
  EXPECT_EQ(client_.Profile(refresh).status, 401);
}

TEST_F(ProfileTest, TokensSurviveARestartOnTheSameDatabase) {
  test_support::TempFolder folder;
  const auto db = test_support::FreshDatabase(folder.Path(), "kept.db");
  std::string token;
  {
    test_support::BackendProcess first({.db = db});
    token = first.Token(first.AddUser());
    EXPECT_EQ(BackendClient(first).Profile(token).status, 200);
  }
  test_support::BackendProcess second({.db = db});
  EXPECT_EQ(BackendClient(second).Profile(token).status, 200);
  // The other service of this test has its own database, hence its own secret.
  EXPECT_EQ(client_.Profile(token).status, 401);
}

}  // namespace
}  // namespace backend_e2e
