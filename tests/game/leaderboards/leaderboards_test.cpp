// The board screen's parts with a scripted leaderboard service: the test mode's made-up rows, the
// fill from loaded scores, the rows in the table, and what is reported.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/device/leaderboard_service.h"
#include "engine/http/http_client.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/data/cheat_controller.h"
#include "game/data/game_config_keys.h"
#include "game/data/game_data_manager.h"
#include "game/leaderboards/best_score.h"
#include "game/leaderboards/cell_leaderboard.h"
#include "game/leaderboards/game_center.h"
#include "game/leaderboards/leaderboard_controller.h"
#include "game/leaderboards/leaderboard_status.h"
#include "sdk/api/api_connection.h"

namespace {

// A leaderboard service whose answers the test gives, delivered on the next frame like a real
// one's; it records what it was asked.
class ScriptedBoards final : public engine::LeaderboardService {
 public:
  // Read when the queued answer runs, not when the request is made, so a test can still change it
  // before Deliver. IsAuthenticated returns it at once, even while the sign-in answer is waiting.
  bool signIn = true;
  // The default answer is a load that succeeds with no scores. A test that wants rows fills
  // `scores` before it delivers.
  engine::LeaderboardLoad load{true, "", {}, std::nullopt};
  std::vector<std::pair<std::string, std::int64_t>> reports;
  std::vector<std::string> loads;
  // Answers wait here until the test calls Deliver; running frames alone never releases them. That
  // lets a test look at the state between a request and its answer.
  std::deque<std::function<void()>> pending;

  void Authenticate(SignedIn done) override {
    pending.push_back([this, done] { done(signIn); });
  }
  bool IsAuthenticated() const override { return signIn; }
  void LoadScores(const std::string& id, Loaded done) override {
    loads.push_back(id);
    pending.push_back([this, done] { done(load); });
  }
  void ReportScore(std::int64_t value, const std::string& id, Reported done) override {
    reports.emplace_back(id, value);
    pending.push_back([done] { done(true); });
  }
  void ShowLeaderboardUI(const std::string&) override {}
  // Runs until the queue is empty, so a request made from inside an answer is answered in the same
  // call. Each callback is moved out and popped before it runs, because it may append to the queue
  // itself.
  void Deliver() {
    while (!pending.empty()) {
      auto next = std::move(pending.front());
      pending.pop_front();
      next();
    }
  }
};

// The labels and the separator are created before CellLeaderboard is added, so they already exist
// when the component arrives. The template sets none of the component's own fields, which the
// tests later read as textPosition, textName, textValue and separator.
engine::Template RowTemplate() {
  return engine::Template("Cell", [](engine::SceneObject& row) {
    // The row height of 40 is what the position and content-height checks below are worked out
    // from.
    row.AddComponent<engine::RectTransform>().sizeDelta = {0, 40};
    for (const char* name : {"TextPosition", "TextName", "TextValue"}) {
      auto& label = row.GetWorld().CreateObject(name, &row.transform);
      label.AddComponent<engine::RectTransform>();
      label.AddComponent<engine::Text>();
    }
    auto& line = row.GetWorld().CreateObject("Separator", &row.transform);
    line.AddComponent<engine::RectTransform>();
    line.AddComponent<engine::Image>();
    row.AddComponent<CellLeaderboard>();
  });
}

class LeaderboardTest : public ::testing::Test {
 protected:
  // Preferences and the cheat flag outlive a single test, so both are reset here. Without the
  // wipe, a "highScore" of 12 left by the last test would turn an expected report of 0 into 12.
  LeaderboardTest() : world_(clock_) {
    engine::Prefs::DeleteAll();
    CheatController::IsCheating = false;
    // The player's data stays local: its requests go to a client nobody polls.
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
    OrvikSDK::ApiConnection::SetHttpClient(&http_);
    world_.Scenes().Register("Board", [](engine::World&) {});
    world_.LoadSceneNow("Board");
  }
  // The service and the HTTP client are registered as plain pointers to members of this fixture.
  // They are withdrawn in the destructor body because the members are destroyed right after it.
  ~LeaderboardTest() override {
    engine::LeaderboardService::Use(nullptr);
    OrvikSDK::ApiConnection::SetHttpClient(nullptr);
    OrvikSDK::ApiConnection::BaseURL.clear();
  }

  // The board screen's named parts, as the game's scene builds them.
  GameCenter& BuildBoard(bool testMode) {
    auto& canvas = world_.CreateObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    engine::SceneObject* at = &canvas;
    for (const char* name : {"TableScoreGlobal", "Scroll View", "Viewport", "Content"}) {
      at = &world_.CreateObject(name, &at->transform);
      at->AddComponent<engine::RectTransform>();
    }
    content_ = at->GetComponent<engine::RectTransform>();
    auto& center = world_.CreateObject("GameCenter").AddComponent<GameCenter>();
    center.isTestMode = testMode;
    // Both fields get the same value, so the checks on what reaches the service hold whichever of
    // the two is passed on.
    center.leaderboardID = center.leaderboardName = "switchback.best";
    auto& controller = world_.CreateObject("LeaderboardController").AddComponent<LeaderboardController>();
    controller.cell = RowTemplate();
    controller_ = &controller;
    return center;
  }

  engine::HttpClient http_;
  // Declared before the world, which is built on it: members are constructed in this order and
  // destroyed in reverse, so the clock outlives the world.
  engine::VirtualClock clock_;
  engine::World world_;
  ScriptedBoards boards_;
  engine::RectTransform* content_ = nullptr;
  LeaderboardController* controller_ = nullptr;
};

TEST_F(LeaderboardTest, AFreshComponentKeepsTheDefaultsWithTestModeOn) {
  // Built without a scene object or a world, so these are the values construction alone gives.
  // BuildBoard overwrites the first three.
  GameCenter center;
  EXPECT_TRUE(center.isTestMode);
  EXPECT_EQ(center.leaderboardName, "leaderboard01");
  EXPECT_EQ(center.leaderboardID, "com.company.game.leaderboardname");
  EXPECT_FALSE(center.dataIsReady);
}

TEST_F(LeaderboardTest, TestModeShowsTenMadeUpRowsAndHidesTheLastSeparator) {
  engine::LeaderboardService::Use(&boards_);
  BuildBoard(true);
  world_.RunFrames(2);
  EXPECT_TRUE(boards_.loads.empty());  // the service is never asked
  ASSERT_EQ(controller_->cellsCount, 10);
  ASSERT_EQ(content_->Object().ChildCount(), 10u);
  for (int i = 0; i < 10; ++i) {
    CellLeaderboard* row = controller_->cells[i].Get();
    // Stops the test before the lines below dereference a missing row.
    ASSERT_NE(row, nullptr);
    // Positions count from 1 but names from 0, so the last row (i = 9) reads "10", "Player 9" and
    // 234 - 90 = 144.
    EXPECT_EQ(row->textPosition->text, std::to_string(i + 1));
    EXPECT_EQ(row->textName->text, "Player " + std::to_string(i));
    EXPECT_EQ(row->textValue->text, std::to_string(234 - 10 * i));
    EXPECT_EQ(row->separator->ActiveSelf(), i != 9) << i;
    // Stacked down from the content's top: centres half a row down, a row apart.
    EXPECT_FLOAT_EQ(row->Object().GetComponent<engine::RectTransform>()->anchoredPosition.y, 20 + 40 * i);
  }
  // Ten rows of 40; the last row's centre at 20 + 360 = 380 puts its lower edge exactly at 400.
  EXPECT_FLOAT_EQ(content_->sizeDelta.y, 400);
  // Built once: later frames add nothing.
  world_.RunFrames(3);
  EXPECT_EQ(content_->Object().ChildCount(), 10u);
}

TEST_F(LeaderboardTest, WithTestModeOffAnEmptyBoardLogsNoScoresAndBuildsNoRows) {
  engine::LeaderboardService::Use(&boards_);
  engine::LogCapture log;
  GameCenter& center = BuildBoard(false);
  world_.RunFrames(1);
  boards_.Deliver();  // the sign-in and the first load
  boards_.Deliver();  // the load after the sign-in
  world_.RunFrames(2);
  EXPECT_TRUE(log.Contains("Authenticated, checking achievements"));
  EXPECT_TRUE(log.Contains("No scores have been loaded."));
  // An empty answer does not count as ready data; loadedEmpty is what tells it apart from a load
  // still on its way.
  EXPECT_FALSE(center.dataIsReady);
  EXPECT_TRUE(center.loadedEmpty);
  EXPECT_EQ(content_->Object().ChildCount(), 0u);
  // The same board is asked for twice, so handling an answer has to tolerate a repeat.
  EXPECT_EQ(boards_.loads, (std::vector<std::string>{"switchback.best", "switchback.best"}));
}

TEST_F(LeaderboardTest, LoadedScoresFillTheListInTheOrderReceived) {
  engine::LeaderboardService::Use(&boards_);
  // The second field is the user identifier and the third the display name, which the second row
  // leaves empty. The value is given both as a number and as text.
  boards_.load.scores = {{1, "12", "rook", 300, "300", "2026-12-24T01:00:00"},
                         {2, "7", "", 120, "120", "2026-12-24T01:05:00"}};
  engine::LogCapture log;
  GameCenter& center = BuildBoard(false);
  world_.RunFrames(1);
  boards_.Deliver();
  boards_.Deliver();
  world_.RunFrames(1);
  ASSERT_TRUE(center.dataIsReady);
  ASSERT_EQ(center.data.size(), 2u);
  EXPECT_EQ(center.data[0].position, 1);
  EXPECT_EQ(center.data[0].name, "12");  // the user identifier, even with a display name
  EXPECT_EQ(center.data[0].score, "300");
  EXPECT_EQ(center.data[1].name, "7");
  EXPECT_TRUE(log.Contains("Received 2 scores"));
  EXPECT_TRUE(log.Contains("Leaderboard: \n\t12 300 2026-12-24T01:00:00\n\t7 120 2026-12-24T01:05:00\n"));
  EXPECT_EQ(controller_->cellsCount, 2);
  // Index 1 is the last of two rows, so its separator is hidden just as row 9's is in the ten-row
  // board.
  EXPECT_FALSE(controller_->cells[1]->separator->ActiveSelf());
}

TEST_F(LeaderboardTest, AFailedSignInIsLoggedAndTheStatusSaysTheBoardIsNotAvailable) {
  engine::LeaderboardService::Use(&boards_);
  boards_.signIn = false;
  engine::LogCapture log;
  GameCenter& center = BuildBoard(false);
  auto& label = world_.CreateObject("Status").AddComponent<engine::Text>();
  auto& status = label.Object().AddComponent<LeaderboardStatus>();
  // Set before the first frame, so the status has its board and its label when it first runs.
  status.gameCenter = center;
  status.label = label;
  world_.RunFrames(1);
  EXPECT_EQ(label.text, LeaderboardStatus::kLoading);
  boards_.Deliver();
  // The label is checked only after another frame has followed the answer, which gives the status
  // a chance to rewrite it.
  world_.RunFrames(1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Failed to authenticate with Game Center."));
  EXPECT_EQ(label.text, LeaderboardStatus::kNotAvailable);
  EXPECT_EQ(content_->Object().ChildCount(), 0u);
}

TEST_F(LeaderboardTest, ABestOfZeroIsReportedAsZero) {
  engine::LeaderboardService::Use(&boards_);
  engine::LogCapture log;
  GameCenter& center = BuildBoard(true);
  // Test mode is on here, yet the report still goes to the service: the mode replaces the loaded
  // rows, not the reporting.
  center.ReportScore();
  boards_.Deliver();
  EXPECT_EQ(boards_.reports, (std::vector<std::pair<std::string, std::int64_t>>{{"switchback.best", 0}}));
  EXPECT_TRUE(log.Contains("Reporting score 0 on leaderboard switchback.best"));
  EXPECT_TRUE(log.Contains("Reported score to leaderboard successfully"));
}

TEST_F(LeaderboardTest, TheReportedBestIsTheHigherOfTheTwoPlayerAndTheSinglePlayerBest) {
  struct Case {
    int twoPlayer;     // preferences "highScore"
    int singlePlayer;  // game configuration "HighScore"
    int reported;
  };
  // The cases cover a missing two-player best, both present with the two-player one higher, and a
  // missing single-player best.
  for (const Case c : {Case{0, 57, 57}, Case{90, 57, 90}, Case{12, 0, 12}}) {
    // Both stores are written on every pass, zeros included. Otherwise the 57 of the second case
    // would survive into the third and win over 12.
    engine::Prefs::SetInt("highScore", c.twoPlayer);
    GameDataManager::Instance()->UpdateGameConfig(GameConfigKeys::HighScore, ConfigValue(c.singlePlayer));
    EXPECT_EQ(BestScoreToReport(), c.reported) << c.twoPlayer << " " << c.singlePlayer;
  }
}

}  // namespace
