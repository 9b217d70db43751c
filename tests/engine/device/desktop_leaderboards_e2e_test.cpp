// The desktop leaderboard service over the real local backend: signing in, reporting, loading,
// and a failed report sent again with the next one.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/device/desktop_leaderboards.h"
#include "engine/http/http_client.h"
#include "support/backend_process.h"

namespace {

using engine::DesktopLeaderboards;
using engine::LeaderboardLoad;

// Googletest builds a new fixture object for each test, so the users, the client and the strings
// start afresh. backend_ is declared before http_ and is therefore destroyed after it, which keeps
// the backend object there for as long as the client exists.
class DesktopLeaderboardsTest : public ::testing::Test {
 protected:
  DesktopLeaderboardsTest() {
    ada_ = backend_.AddUser();
    bob_ = backend_.AddUser();
    baseUrl_ = backend_.BaseUrl();
  }

  DesktopLeaderboards Service() {
    engine::DesktopLeaderboardsOptions options;
    // The callbacks read the fixture's members when they are called, not when the service is
    // built. A test can therefore switch user or address by assigning token_ or baseUrl_ while
    // keeping the same service. They capture this, so the service must not outlive the fixture.
    options.baseUrl = [this] { return baseUrl_; };
    options.accessToken = [this] { return token_; };
    options.showBoard = [this](const std::string& id) { shown_ = id; };
    return DesktopLeaderboards(http_, options);
  }
  // Polls until `done` holds (real time, bounded): answers come from the client's Poll only.
  template <class F>
  bool Wait(F done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      http_.WaitForActivity(std::chrono::milliseconds(5));
      http_.Poll();
    }
    // Asks once more after the loop, so an answer delivered by the last poll before the limit
    // still counts.
    return done();
  }
  bool Report(DesktopLeaderboards& service, std::int64_t value) {
    // An empty optional means no answer yet, which a plain bool could not tell apart from an
    // answer of false.
    std::optional<bool> answer;
    service.ReportScore(value, "switchback.best", [&answer](bool ok) { answer = ok; });
    EXPECT_FALSE(answer) << "answered from inside the call";
    EXPECT_TRUE(Wait([&] { return answer.has_value(); }));
    return answer.value_or(false);
  }
  LeaderboardLoad Load(DesktopLeaderboards& service) {
    std::optional<LeaderboardLoad> answer;
    service.LoadScores("switchback.best", [&answer](LeaderboardLoad load) { answer = std::move(load); });
    EXPECT_TRUE(Wait([&] { return answer.has_value(); }));
    // A wait that runs out has already failed the expectation above; the default value only lets
    // the test go on to its next check.
    return answer.value_or(LeaderboardLoad{});
  }
  bool SignIn(DesktopLeaderboards& service) {
    std::optional<bool> answer;
    service.Authenticate([&answer](bool ok) { answer = ok; });
    EXPECT_FALSE(answer) << "answered from inside the call";
    EXPECT_TRUE(Wait([&] { return answer.has_value(); }));
    return answer.value_or(false);
  }

  test_support::BackendProcess backend_;
  engine::HttpClient http_;
  std::int64_t ada_ = 0, bob_ = 0;
  std::string baseUrl_;
  std::string token_;
  std::string shown_;
};

TEST_F(DesktopLeaderboardsTest, SigningInNeedsATokenTheBackendAccepts) {
  DesktopLeaderboards service = Service();
  EXPECT_FALSE(SignIn(service));  // no token
  EXPECT_FALSE(service.IsAuthenticated());
  token_ = "forged.token.value";
  EXPECT_FALSE(SignIn(service));
  // One service is used throughout and only token_ changes, so each attempt shows that the current
  // token is judged and not an earlier result.
  token_ = backend_.Token(ada_, -10);  // expired
  EXPECT_FALSE(SignIn(service));
  token_ = backend_.Token(ada_);
  EXPECT_TRUE(SignIn(service));
  EXPECT_TRUE(service.IsAuthenticated());
}

TEST_F(DesktopLeaderboardsTest, ReportsKeepEachBestAndTheLoadListsThemBestFirst) {
  DesktopLeaderboards service = Service();
  token_ = backend_.Token(ada_);
  EXPECT_TRUE(Report(service, 0));
  // Three reports leave two rows: ada's 140 takes the place of her 0, and bob's 90 comes second.
  // The 0 also shows that zero is a valid score, while -1 further down is not.
  EXPECT_TRUE(Report(service, 140));
  token_ = backend_.Token(bob_);
  EXPECT_TRUE(Report(service, 90));
  const LeaderboardLoad load = Load(service);
  // Fatal checks here, because the lines below index into scores.
  ASSERT_TRUE(load.ok) << load.error;
  ASSERT_EQ(load.scores.size(), 2u);
  EXPECT_EQ(load.scores[0].rank, 1);
  EXPECT_EQ(load.scores[0].userId, std::to_string(ada_));
  EXPECT_EQ(load.scores[0].value, 140);
  EXPECT_EQ(load.scores[0].formattedValue, "140");
  EXPECT_EQ(load.scores[0].displayName, "player" + std::to_string(ada_));
  EXPECT_EQ(load.scores[1].userId, std::to_string(bob_));
  // Checks only the length, so the result does not depend on when the score was stored.
  EXPECT_EQ(load.scores[1].date.size(), 19u);
  EXPECT_FALSE(Report(service, -1));  // refused before it is sent
  service.ShowLeaderboardUI("switchback.best");
  // Checked without polling, so showBoard has to be called from inside ShowLeaderboardUI.
  EXPECT_EQ(shown_, "switchback.best");
}

TEST_F(DesktopLeaderboardsTest, AFailedReportIsSentAgainWithTheNext) {
  DesktopLeaderboards service = Service();
  token_ = backend_.Token(ada_);
  const std::string up = baseUrl_;
  baseUrl_ = "http://127.0.0.1:9";  // nothing listens there
  EXPECT_FALSE(Report(service, 500));
  const LeaderboardLoad down = Load(service);
  EXPECT_FALSE(down.ok);
  EXPECT_FALSE(down.error.empty());
  baseUrl_ = up;
  // 20 is lower than the unsent 500, so the board tells the two apart: it would show 20 if the
  // failed report had been dropped.
  EXPECT_TRUE(Report(service, 20));  // carries the unsent 500
  const LeaderboardLoad load = Load(service);
  ASSERT_EQ(load.scores.size(), 1u);
  EXPECT_EQ(load.scores[0].value, 500);
  // Reads the board through the backend's admin command as well, so the result does not rest on
  // the service's own loading. The expected line is rank, user id and score, separated by tabs.
  EXPECT_EQ(backend_.Admin({"leaderboard", "show", "switchback.best"}).Lines(),
            (std::vector<std::string>{"1\t" + std::to_string(ada_) + "\t500"}));
}

TEST_F(DesktopLeaderboardsTest, BoardIdsOutsideThePlainSetAreRefusedWithoutARequest) {
  DesktopLeaderboards service = Service();
  token_ = backend_.Token(ada_);
  std::optional<LeaderboardLoad> answer;
  // Placed unchecked into a request path, the dots could lead to another endpoint. The log check
  // below looks for exactly that path.
  service.LoadScores("../authenticate/me", [&answer](LeaderboardLoad load) { answer = std::move(load); });
  EXPECT_TRUE(Wait([&] { return answer.has_value(); }));
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(backend_.ServiceLog().find("/authenticate/me"), std::string::npos);
}

}  // namespace
