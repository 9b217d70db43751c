#include "backend_client.h"

#include "services/backend/leaderboards/score_bound.h"

namespace backend_e2e {
namespace {

using LeaderboardTest = BackendTest;

// The last part of the path is the board's id, which the admin command takes on its own.
constexpr const char* kBoard = "/leaderboards/switchback.best";

TEST_F(LeaderboardTest, ReportsKeepTheBestAndTheListShowsBestFirst) {
  const auto ada = NewPlayer();
  const auto bob = NewPlayer();
  Answer answer = client_.Post(std::string(kBoard) + "/scores", R"({"value":120})", ada.token);
  ASSERT_EQ(answer.status, 200) << answer.text;
  EXPECT_EQ(answer.body, Json::parse(R"({"success":true,"message":"Score reported",
                                         "result":{"value":120,"rank":1}})"));
  // The rank in a reply already counts the score just reported: 300 passes 120, so Bob is first at
  // once.
  answer = client_.Post(std::string(kBoard) + "/scores", R"({"value":300})", bob.token);
  EXPECT_EQ(answer.body["result"], Json::parse(R"({"value":300,"rank":1})"));
  // 90 is below Ada's 120, so the reply repeats her best. Her rank is now 2 because of Bob's
  // report in between.
  answer = client_.Post(std::string(kBoard) + "/scores", R"({"value":90})", ada.token);
  EXPECT_EQ(answer.body["result"], Json::parse(R"({"value":120,"rank":2})"));

  answer = client_.Get(std::string(kBoard) + "?limit=5", ada.token);
  ASSERT_EQ(answer.status, 200) << answer.text;
  EXPECT_EQ(answer.body["success"], true);
  // Refers into answer, so answer must not be assigned again while the rows are in use; the later
  // request therefore uses a temporary.
  const Json& rows = answer.body["result"];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["rank"], 1);
  // User ids travel as text, values as numbers.
  EXPECT_EQ(rows[0]["user_id"], std::to_string(bob.id));
  EXPECT_EQ(rows[0]["display_name"], "player" + std::to_string(bob.id));
  EXPECT_EQ(rows[0]["value"], 300);
  EXPECT_EQ(rows[0]["formatted_value"], "300");
  // Only the length is checked, as the moment of the report is not known in advance.
  EXPECT_EQ(rows[0]["date"].get<std::string>().size(), 19u);
  EXPECT_EQ(rows[1]["user_id"], std::to_string(ada.id));
  EXPECT_EQ(rows[1]["value"], 120);
  EXPECT_EQ(client_.Get(std::string(kBoard) + "?limit=1", ada.token).body["result"].size(), 1u);

  const auto shown = backend_.Admin({"leaderboard", "show", "switchback.best"});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_EQ(shown.Lines(), (std::vector<std::string>{"1\t" + std::to_string(bob.id) + "\t300",
                                                     "2\t" + std::to_string(ada.id) + "\t120"}));
  // A well-formed id without scores prints no lines, whereas an id with a space makes the command
  // fail.
  EXPECT_TRUE(backend_.Admin({"leaderboard", "show", "nobody.plays"}).Lines().empty());
  EXPECT_NE(backend_.Admin({"leaderboard", "show", "bad id"}).exit_code, 0);
}

TEST_F(LeaderboardTest, RefusalsNeedATokenAndChangeNothing) {
  const auto ada = NewPlayer();
  const auto bob = NewPlayer();
  const std::string scores = std::string(kBoard) + "/scores";
  struct Case {
    std::string body;
    std::string token;
    int status;
  };
  // The first two bodies would be fine and fail for their token; the next two fail for their
  // value. The last is a valid score, but Ada's token may not report for Bob.
  const Case cases[] = {
      {R"({"value":5})", "", 401},
      {R"({"value":5})", "forged.token.value", 401},
      {R"({"value":-5})", ada.token, 400},
      {R"({"value":5.5})", ada.token, 400},
      {R"({"value":5,"user_id":)" + std::to_string(bob.id) + "}", ada.token, 403},
  };
  for (const auto& c : cases) {
    const Answer answer = client_.Post(scores, c.body, c.token);
    EXPECT_EQ(answer.status, c.status) << c.body;
    EXPECT_EQ(answer.body["success"], false) << c.body;
  }
  EXPECT_EQ(client_.Get(kBoard).status, 401);
  EXPECT_EQ(client_.Get(std::string(kBoard) + "?limit=0", ada.token).status, 400);
  // Ada's refused reports left no row behind, not even one with value 0.
  EXPECT_TRUE(client_.Get(kBoard, ada.token).body["result"].empty());
  // A body over the service's cap is refused before it is read.
  EXPECT_EQ(client_.Post(scores, std::string(2 << 20, ' '), ada.token).status, 413);
}

TEST_F(LeaderboardTest, ValuesAboveWhatARoundCanScoreAreRefused) {
  const std::int64_t bound = backend::leaderboards::DefaultMaxScore();
  test_support::BackendOptions strict_options;
  strict_options.serve_args = {"--max-score", "50"};
  test_support::BackendProcess strict(strict_options);
  struct Case {
    const char* what;
    test_support::BackendProcess* service;
    std::string value;
    int status;
  };
  const Case cases[] = {
      {"the built bound", &backend_, std::to_string(bound), 200},
      {"one above the built bound", &backend_, std::to_string(bound + 1), 400},
      {"the largest 64-bit value", &backend_, "9223372036854775807", 400},
      {"a bound set by --max-score", &strict, "50", 200},
      {"one above --max-score", &strict, "51", 400},
  };
  for (const auto& c : cases) {
    BackendClient client(*c.service);
    const std::string token = c.service->Token(c.service->AddUser());
    const auto rows_before = client.Get(kBoard, token).body["result"].size();
    const auto answer = client.Post(std::string(kBoard) + "/scores", R"({"value":)" + c.value + "}", token);
    EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.text;
    EXPECT_EQ(client.Get(kBoard, token).body["result"].size(), rows_before + (c.status == 200 ? 1 : 0))
        << c.what;
  }
}

}  // namespace
}  // namespace backend_e2e
