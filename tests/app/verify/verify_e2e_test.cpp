// Verified leaderboards end to end on loopback: the real backend, the real verifier and the real
// game binary as processes of their own. A score reported with its round's replay waits as
// pending, switchback-verify plays the replay again and the board lists the score; forged scores
// and edited or borrowed replays never reach the board. A replay also plays the same in separate
// processes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "backend_client.h"
#include "game/round/replay_format.h"
#include "game/round/replay_player.h"
#include "recorded_round.h"
#include "support/backend_process.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

namespace {

using backend_e2e::Answer;
using backend_e2e::BackendClient;
using backend_e2e::Json;

constexpr const char* kBoard = "switchback.best";

std::filesystem::path Binary(const char* name) {
  return std::filesystem::path(std::getenv("SWITCHBACK_TEST_BIN_DIR")) / name;
}

std::string Base64Url(const std::vector<uint8_t>& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (uint8_t b : bytes) {
    buffer = (buffer << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kAlphabet[(buffer >> bits) & 63];
    }
  }
  if (bits > 0) out += kAlphabet[(buffer << (6 - bits)) & 63];
  return out;
}

std::string ReportBody(int64_t value, const game::Replay& replay) {
  return Json{{"value", value}, {"replay", Base64Url(game::EncodeReplay(replay))}}.dump();
}

class VerifiedBoard : public ::testing::Test {
 protected:
  test_support::BackendProcess backend_{[] {
    test_support::BackendOptions options;
    options.verified_scores = true;
    return options;
  }()};
  BackendClient client_{backend_};

  std::vector<std::string> Board() { return backend_.Admin({"leaderboard", "show", kBoard}).Lines(); }
  test_support::CommandResult Verify() {
    return test_support::RunProgram(Binary("switchback-verify"),
                                    {"--db", backend_.DbFile().string(), "--once"});
  }
};

TEST_F(VerifiedBoard, AScoreWaitsAsPendingUntilItsReplayIsPlayedAgainThenTheBoardListsIt) {
  const int64_t ada = backend_.AddUser();
  const std::string token = backend_.Token(ada);
  replay_test::RoundPlan plan;
  plan.player = std::to_string(ada);
  const game::Replay replay = replay_test::RecordRound(plan);
  ASSERT_GT(replay.result.score, 0);

  const Answer reported = client_.Post(std::string("/leaderboards/") + kBoard + "/scores",
                                       ReportBody(replay.result.score, replay), token);
  ASSERT_EQ(reported.status, 200) << reported.text;
  EXPECT_EQ(reported.body["result"]["status"], "pending");
  EXPECT_TRUE(Board().empty());
  // The player sees their own score marked as pending; the board has nobody yet.
  const Answer listed = client_.Get(std::string("/leaderboards/") + kBoard, token);
  ASSERT_EQ(listed.status, 200) << listed.text;
  EXPECT_TRUE(listed.body["result"].empty());
  EXPECT_EQ(listed.body["pending"]["value"], replay.result.score);

  const test_support::CommandResult verified = Verify();
  ASSERT_EQ(verified.exit_code, 0) << verified.err;
  ASSERT_EQ(verified.Lines().size(), 1u) << verified.out;
  EXPECT_EQ(verified.Lines()[0], "verify: report=1 verified");
  const std::vector<std::string> board = Board();
  ASSERT_EQ(board.size(), 1u) << backend_.Admin({"leaderboard", "reports", kBoard}).out;
  EXPECT_EQ(board[0], "1\t" + std::to_string(ada) + "\t" + std::to_string(replay.result.score));
  EXPECT_TRUE(client_.Get(std::string("/leaderboards/") + kBoard, token).body["pending"].is_null());
}

// The game's signing key ships in every client, so anything a client can send must be checked by
// the round itself: none of these reaches the board.
TEST_F(VerifiedBoard, ForgedScoresAndBorrowedOrEditedReplaysNeverReachTheBoard) {
  const int64_t ada = backend_.AddUser(), bob = backend_.AddUser();
  const std::string adaToken = backend_.Token(ada), bobToken = backend_.Token(bob);
  replay_test::RoundPlan plan;
  plan.player = std::to_string(ada);
  const game::Replay honest = replay_test::RecordRound(plan);
  const std::string scores = std::string("/leaderboards/") + kBoard + "/scores";

  // A plain value, signed and authenticated like the game's own report, has no round to check.
  const Answer bare = client_.Post(scores, R"({"value":9000})", adaToken);
  EXPECT_EQ(bare.status, 400) << bare.text;

  // One tap a frame later, its recorded score and state kept.
  const game::Replay edited = replay_test::WithTapMoved(honest, 5);
  game::Replay higher = honest;  // a score above what the round reaches, recorded as if it did
  higher.result.score += 50;
  struct Case {
    const char* what;
    const std::string* token;
    int64_t value;
    game::Replay replay;
    const char* reason;  // a part of the rejection
  };
  const Case cases[] = {
      {"a value above its replay's score", &adaToken, honest.result.score + 1, honest,
       "is not the replay's score"},
      {"another player's replay", &bobToken, honest.result.score, honest, "another player's"},
      {"an edited replay", &adaToken, honest.result.score, edited, "diverged"},
      {"a replay claiming more than its round reaches", &adaToken, higher.result.score, higher, "diverged"},
  };
  for (const Case& c : cases) {
    const Answer answer = client_.Post(scores, ReportBody(c.value, c.replay), *c.token);
    ASSERT_EQ(answer.status, 200) << c.what << ": " << answer.text;
  }
  const test_support::CommandResult verified = Verify();
  ASSERT_EQ(verified.exit_code, 0) << verified.err;
  const std::vector<std::string> lines = verified.Lines();
  ASSERT_EQ(lines.size(), std::size(cases)) << verified.out;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find("rejected"), std::string::npos) << cases[i].what << ": " << lines[i];
    EXPECT_NE(lines[i].find(cases[i].reason), std::string::npos) << cases[i].what << ": " << lines[i];
  }
  EXPECT_TRUE(Board().empty());

  // The honest report goes on; the same round reported again is counted once.
  ASSERT_EQ(client_.Post(scores, ReportBody(honest.result.score, honest), adaToken).status, 200);
  ASSERT_EQ(client_.Post(scores, ReportBody(honest.result.score, honest), adaToken).status, 200);
  const std::vector<std::string> second = Verify().Lines();
  ASSERT_EQ(second.size(), 2u);
  EXPECT_NE(second[0].find("verified"), std::string::npos) << second[0];
  EXPECT_NE(second[1].find("already counted"), std::string::npos) << second[1];
  ASSERT_EQ(Board().size(), 1u);
}

// Several verifiers on one file share the work: each report is settled exactly once.
TEST_F(VerifiedBoard, VerifiersRunningAtOnceNeverCheckAReportTwice) {
  const int64_t ada = backend_.AddUser();
  const std::string token = backend_.Token(ada);
  const std::string scores = std::string("/leaderboards/") + kBoard + "/scores";
  constexpr int kReports = 12;
  for (int i = 0; i < kReports; ++i) {
    replay_test::RoundPlan plan;
    plan.player = std::to_string(ada);
    plan.seed = 100 + static_cast<uint64_t>(i);
    plan.continues = 0;
    const game::Replay replay = replay_test::RecordRound(plan);
    ASSERT_EQ(client_.Post(scores, ReportBody(replay.result.score, replay), token).status, 200);
  }
  test_support::CommandResult results[3];
  std::vector<std::thread> verifiers;
  for (auto& result : results)
    verifiers.emplace_back([this, &result] { result = Verify(); });
  for (auto& t : verifiers)
    t.join();
  std::multiset<std::string> settled;
  for (const auto& result : results) {
    EXPECT_EQ(result.exit_code, 0) << result.err;
    for (const std::string& line : result.Lines())
      settled.insert(line);
  }
  EXPECT_EQ(settled.size(), static_cast<size_t>(kReports));
  for (int id = 1; id <= kReports; ++id)
    EXPECT_EQ(settled.count("verify: report=" + std::to_string(id) + " verified"), 1u) << id;
  EXPECT_EQ(Board().size(), 1u);  // one player: their best
}

// Watched (paced as it was played; headless here, as a window needs a display) it comes to the
// same line.
TEST(ReplayProcesses, AWatchedReplayComesToTheSameLine) {
  test_support::TempFolder folder;
  replay_test::RoundPlan plan;
  plan.taps = false;
  plan.continues = 0;
  const game::Replay replay = replay_test::RecordRound(plan);
  ASSERT_LT(replay.result.frames, 60 * 30) << "a short round, watched in real time";
  const std::filesystem::path file = folder.Path() / "short.swr";
  {
    const std::vector<uint8_t> bytes = game::EncodeReplay(replay);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const auto result = test_support::RunProgram(
      Binary("switchback"),
      {"--replay", file.string(), "--headless", "--data-dir", (folder.Path() / "d").string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  ASSERT_EQ(result.Lines().size(), 1u) << result.out;
  EXPECT_EQ(result.Lines()[0], game::ReplayLine(file.string(), replay.result));
}

// The same replay played in three processes of the game reaches the same score and state.
TEST(ReplayProcesses, ThreeSeparateRunsOfOneReplayAgree) {
  test_support::TempFolder folder;
  const game::Replay replay = replay_test::RecordRound({});
  const std::filesystem::path file = folder.Path() / "round.swr";
  {
    const std::vector<uint8_t> bytes = game::EncodeReplay(replay);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string expected = game::ReplayLine(file.string(), replay.result);
  for (int run = 0; run < 3; ++run) {
    const auto result = test_support::RunProgram(Binary("switchback"),
                                                 {"--replay", file.string(), "--fast", "--data-dir",
                                                  (folder.Path() / ("run" + std::to_string(run))).string()});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    ASSERT_EQ(result.Lines().size(), 1u) << result.out;
    EXPECT_EQ(result.Lines()[0], expected);
  }
  // An edited one says where it went another way, and fails.
  game::Replay edited = replay;
  edited.result.score += 1;
  {
    const std::vector<uint8_t> bytes = game::EncodeReplay(edited);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const auto bad = test_support::RunProgram(
      Binary("switchback"),
      {"--replay", file.string(), "--fast", "--data-dir", (folder.Path() / "bad").string()});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("diverged at frame"), std::string::npos) << bad.err;
}

}  // namespace

namespace {

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The whole way, with the game itself: the human autoplay player plays rounds against the backend
// (watching the ad for a continue), the game keeps each round's replay and reports its best with
// the replay; the score waits as pending until switchback-verify has played it again, then the
// board lists it. Each kept replay also plays again to its line with --replay.
TEST_F(VerifiedBoard, AGamesHumanRoundWithAContinueGoesPendingThenVerifiedOntoTheBoard) {
  backend_.SetGameVersion("switchback", SWITCHBACK_VERSION);
  const int64_t player = backend_.AddUser();
  const std::string token = backend_.Token(player);
  test_support::TempFolder data;
  // The local test ads need an ad account shaped like a real one (86 letters and digits, 16 hex).
  const auto ads = data.Path() / "ads.json";
  std::ofstream(ads) << R"({"AdSdkKey":")" << std::string(86, 'a')
                     << R"(","RewardedAdUnit":"0123456789abcdef",)"
                     << R"("TestAdFillRate":"1","TestAdSeconds":"2"})";
  const auto out = data.Path() / "game.out";
  const pid_t game = test_support::StartWithOutput(
      Binary("switchback"),
      {"--config", ads.string(), "--headless", "--fast", "--seconds", "240", "--autoplay", "--autoplay-skill",
       "human", "--autoplay-seed", "4", "--autoplay-offer", "ad", "--data-dir", (data.Path() / "d").string(),
       "switchback://mylink?access_token=" + token},
      {"SWITCHBACK_BASE_URL=" + backend_.BaseUrl(), "SWITCHBACK_SIGNING_KEY=" + backend_.SigningKey(),
       "SWITCHBACK_LAUNCHER_INSTALLED=1"},
      out);
  ASSERT_GT(game, 0);
  int status = 0;
  waitpid(game, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << FileText(out);

  // "round:" and "replay:" lines, one pair per finished round.
  const std::string text = FileText(out);
  const std::regex roundLine(R"(round: score=(\d+) .* continues_ad=(\d+) end=\w+)");
  const std::regex replayLine(R"(replay: file=(\S+) score=(\d+) frames=\d+ hash=[0-9a-f]{16})");
  std::vector<std::pair<std::string, std::string>> replays;  // file, the whole line
  bool continued = false;
  for (std::sregex_iterator it(text.begin(), text.end(), replayLine), end; it != end; ++it)
    replays.emplace_back((*it)[1], (*it)[0]);
  for (std::sregex_iterator it(text.begin(), text.end(), roundLine), end; it != end; ++it)
    if (std::stoi((*it)[2]) > 0) continued = true;
  ASSERT_FALSE(replays.empty()) << text;
  EXPECT_TRUE(continued) << "no round was continued after an ad:\n" << text;
  for (const auto& [file, line] : replays) {
    const auto again = test_support::RunProgram(
        Binary("switchback"), {"--replay", file, "--fast", "--data-dir", (data.Path() / "again").string()});
    EXPECT_EQ(again.exit_code, 0) << again.err;
    ASSERT_EQ(again.Lines().size(), 1u) << again.out;
    EXPECT_EQ(again.Lines()[0], line);
  }

  // The best was reported with its round: pending, then verified onto the board.
  EXPECT_TRUE(Board().empty());
  const std::vector<std::string> reports = backend_.Admin({"leaderboard", "reports", kBoard}).Lines();
  ASSERT_FALSE(reports.empty()) << text;
  for (const std::string& report : reports)
    EXPECT_NE(report.find("\tpending"), std::string::npos) << report;
  const test_support::CommandResult verified = Verify();
  ASSERT_EQ(verified.exit_code, 0) << verified.err;
  for (const std::string& line : verified.Lines())
    EXPECT_NE(line.find(" verified"), std::string::npos) << line;
  const std::vector<std::string> board = Board();
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].substr(0, board[0].rfind('\t')), "1\t" + std::to_string(player));
}

}  // namespace
