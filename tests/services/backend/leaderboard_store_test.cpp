#include "services/backend/storage/leaderboard_store.h"
#include "services/backend/leaderboards/leaderboard_requests.h"
#include "services/backend/leaderboards/score_bound.h"
#include "services/backend/storage/schema.h"
#include "services/backend/storage/sqlite.h"
#include "services/backend/storage/user_store.h"
#include "services/backend/store_under_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "support/backend_process.h"

namespace backend::storage {
namespace {

class LeaderboardStoreTest : public ::testing::Test {
 protected:
  LeaderboardStoreTest() {
    for (int i = 0; i < 3; ++i)
      players_.push_back(*UserStore(db_).Find(UserStore(db_).Add({}, 1000)));
  }
  test_support::TempFolder folder_;
  std::unique_ptr<Database> owned_ = backend_e2e::OpenStoreUnderTest(folder_.Path());
  Database& db_ = *owned_;
  std::vector<UserRow> players_;
};

TEST_F(LeaderboardStoreTest, KeepsEachPlayersBestAndRanksHigherFirstThenEarlier) {
  LeaderboardStore store(db_);
  EXPECT_EQ(store.Report("b", players_[0].id, 50, 10).rank, 1);
  // 80 beats the 50 reported earlier, so the later player takes the first place.
  const auto second = store.Report("b", players_[1].id, 80, 11);
  EXPECT_EQ(second.rank, 1);
  EXPECT_TRUE(second.improved);
  // A lower report keeps the best and its date.
  const auto lower = store.Report("b", players_[1].id, 20, 12);
  EXPECT_FALSE(lower.improved);
  EXPECT_EQ(lower.best, 80);
  // Equal values: the earlier one stays ahead.
  EXPECT_EQ(store.Report("b", players_[2].id, 50, 13).rank, 3);
  const auto top = store.Top("b");
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[0].user_id, players_[1].id);
  // 11 is when the 80 was reached; the lower report at 12 must not move it.
  EXPECT_EQ(top[0].reached_at, 11);
  EXPECT_EQ(top[1].user_id, players_[0].id);
  EXPECT_EQ(top[2].user_id, players_[2].id);
  EXPECT_EQ(top[2].rank, 3);
  // The second argument caps the list, here at two of the three entries.
  EXPECT_EQ(store.Top("b", 2).size(), 2u);
  EXPECT_TRUE(store.Top("other").empty());
}

TEST_F(LeaderboardStoreTest, AZeroIsAScoreAndBoardsAreSeparate) {
  LeaderboardStore store(db_);
  EXPECT_EQ(store.Report("a", players_[0].id, 0, 10).best, 0);
  store.Report("b", players_[0].id, 9, 10);
  // Dereferencing works because a score of 0 is a stored entry; a player who never reported gets
  // an empty result, as checked below.
  EXPECT_EQ(store.EntryOf("a", players_[0].id)->value, 0);
  EXPECT_EQ(store.EntryOf("b", players_[0].id)->value, 9);
  EXPECT_FALSE(store.EntryOf("a", players_[1].id));
}

TEST_F(LeaderboardStoreTest, BoardIdsTravelAsParametersNotAsSql) {
  // Pasted into a statement, the quote would end the text and the rest would run as SQL.
  const std::string hostile = "x'); DROP TABLE leaderboard_scores; --";
  LeaderboardStore(db_).Report(hostile, players_[0].id, 5, 10);
  EXPECT_EQ(LeaderboardStore(db_).Top(hostile).size(), 1u);
  // The store takes any text as an id; the rule on its form is a separate check.
  EXPECT_FALSE(leaderboards::ValidBoardId(hostile));
}

TEST_F(LeaderboardStoreTest, ReportRequestsRefuseWhatIsNotAWholeNumberARoundCanScore) {
  constexpr std::int64_t kMax = 1000;
  struct Case {
    const char* body;
    int status;
  };
  const Case cases[] = {
      {R"({"value":12})", 200},
      {R"({"value":0})", 200},
      {R"({"value":-1})", 400},
      {R"({"value":12.5})", 400},
      {R"({"value":12.0})", 400},
      {R"({"value":"12"})", 400},
      {R"({"value":true})", 400},
      {R"({"value":18446744073709551615})", 400},
      {R"({"value":9223372036854775807})", 400},
      {R"({"value":1001})", 400},
      {R"({"value":1000})", 200},
      {R"({})", 400},
      {R"([12])", 400},
      {R"(not json)", 400},
      {R"({"value":3,"user_id":2})", 403},
      {R"({"value":3,"user_id":"2"})", 403},
      {R"({"value":3,"user_id":"x"})", 400},
      {R"({"value":3,"user_id":1})", 200},
  };
  const std::string deep = R"({"value":1,"x":)" + std::string(20, '[') + std::string(20, ']') + "}";
  EXPECT_EQ(leaderboards::ReportScore(db_, players_[0], "switchback.best", deep, kMax).status, 400);
  for (const auto& c : cases) {
    const auto reply = leaderboards::ReportScore(db_, players_[0], "switchback.best", c.body, kMax);
    EXPECT_EQ(reply.status, c.status) << c.body;
    EXPECT_EQ(reply.body["success"], c.status == 200) << c.body;
  }
  // Only the accepted ones count: the best is the bound itself.
  EXPECT_EQ(LeaderboardStore(db_).EntryOf("switchback.best", players_[0].id)->value, kMax);
}

// The default bound follows the shipped round tuning: a day of play at its score period.
TEST(ScoreBoundTest, TheDefaultIsADayOfPlayAtTheShippedScorePeriod) {
  std::ifstream file(SWITCHBACK_ROUND_TUNING_FILE);
  ASSERT_TRUE(file) << SWITCHBACK_ROUND_TUNING_FILE;
  const double period = nlohmann::json::parse(file).at("timeToChangeScore").get<double>();
  EXPECT_DOUBLE_EQ(leaderboards::BuiltScorePeriodSeconds(), period);
  const auto day_of_points = static_cast<std::int64_t>(24 * 60 * 60 / period);
  EXPECT_GE(leaderboards::DefaultMaxScore(), day_of_points);
  EXPECT_LE(leaderboards::DefaultMaxScore(), day_of_points + day_of_points / 100);
}

TEST_F(LeaderboardStoreTest, ListRequestsCheckTheLimitAndTheBoardId) {
  EXPECT_EQ(leaderboards::ListScores(db_, "switchback.best", std::nullopt).status, 200);
  EXPECT_EQ(leaderboards::ListScores(db_, "switchback.best", "100").status, 200);
  // The limit runs from 1 to 100. An empty text is refused, unlike an absent limit, and "5x" shows
  // that the whole text must be a number.
  for (const char* limit : {"0", "101", "-1", "ten", "", "5x"})
    EXPECT_EQ(leaderboards::ListScores(db_, "switchback.best", limit).status, 400) << limit;
  // A malformed id is answered with 404 and not 400, just as an id of 65 characters is below.
  for (const char* id : {"", "a/b", "a b", "ü"})
    EXPECT_EQ(leaderboards::ListScores(db_, id, std::nullopt).status, 404) << id;
  EXPECT_EQ(leaderboards::ListScores(db_, std::string(65, 'a'), std::nullopt).status, 404);
}

TEST(LeaderboardQueryTest, TheLimitIsReadFromTheQueryText) {
  using leaderboards::QueryValue;
  EXPECT_EQ(QueryValue("limit=5", "limit"), "5");
  // When a name occurs twice, the first one counts.
  EXPECT_EQ(QueryValue("a=1&limit=7&limit=9", "limit"), "7");
  // A name without "=" is present with an empty value, which differs from a name that is absent.
  EXPECT_EQ(QueryValue("limit", "limit"), "");
  EXPECT_FALSE(QueryValue("", "limit"));
  // Names must match whole: neither "limits" nor "xlimit" counts as "limit".
  EXPECT_FALSE(QueryValue("limits=5&xlimit=3", "limit"));
}

TEST(LeaderboardSchemaTest, ADatabaseMadeBeforeLeaderboardsGetsTheTableOnOpening) {
  SKIP_UNLESS_ON_A_SQLITE_FILE();
  test_support::TempFolder folder;
  {
    SqliteDatabase db(folder.Path() / "old.db");
    EnsureSchema(db);
    // As a file of the version before leaderboards left it.
    db.ExecuteScript("DROP INDEX leaderboard_order; DROP TABLE leaderboard_scores; PRAGMA user_version = 2;");
  }
  SqliteDatabase db(folder.Path() / "old.db");
  EnsureSchema(db);
  const auto id = UserStore(db).Add({}, 5);
  EXPECT_EQ(LeaderboardStore(db).Report("b", id, 3, 5).rank, 1);
}

}  // namespace
}  // namespace backend::storage
