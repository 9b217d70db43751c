/*
 * Asks a running service for its health over HTTP and checks the answer's layout, its agreement
 * with real time and its behaviour under a shifted clock. ParseUtc and NowSeconds bring both sides
 * to Unix seconds, and comparisons with the present allow five seconds for the request to travel.
 */
#include "backend_client.h"

#include <ctime>
#include <regex>

namespace backend_e2e {
namespace {

using HealthTest = BackendTest;

// Seconds since 1970 of a "YYYY-MM-DDTHH:MM:SS" UTC text.
std::int64_t ParseUtc(const std::string& text) {
  // Zeroed first, because strptime fills in only the fields its format names.
  std::tm parts{};
  EXPECT_NE(strptime(text.c_str(), "%Y-%m-%dT%H:%M:%S", &parts), nullptr) << text;
  // timegm reads the fields as UTC; mktime would apply the machine's local zone.
  return static_cast<std::int64_t>(timegm(&parts));
}

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(Clock::now().time_since_epoch()).count();
}

TEST_F(HealthTest, CompactAnswerWithTheDateAtCharacter47) {
  const auto answer = client_.Get("/health?123");
  ASSERT_EQ(answer.status, 200);
  EXPECT_TRUE(std::regex_match(
      answer.text,
      std::regex(R"(\{"success":true,"timestamp":\d{10},"date":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d"\})")))
      << answer.text;
  const std::string date = answer.text.substr(47, 19);
  EXPECT_EQ(date, answer.body["date"]);
  EXPECT_EQ(ParseUtc(date), answer.body["timestamp"].get<std::int64_t>());
  EXPECT_NEAR(static_cast<double>(ParseUtc(date)), static_cast<double>(NowSeconds()), 5.0);
  // The same answer without the query number and without any header, as the lives clock asks.
  httplib::Client plain(backend_.Host(), backend_.Port());
  const auto bare = plain.Get("/health");
  ASSERT_TRUE(bare);
  // Only the sizes are compared, as the second may have turned between the two requests.
  EXPECT_EQ(bare->body.size(), answer.text.size());
}

TEST_F(HealthTest, ClockOffsetShiftsTheReportedTimeBothWays) {
  for (const std::int64_t offset : {7200LL, -86400LL}) {
    backend_.SetClockOffset(offset);
    const auto answer = client_.Get("/health");
    ASSERT_EQ(answer.status, 200);
    EXPECT_NEAR(static_cast<double>(ParseUtc(answer.text.substr(47, 19))),
                static_cast<double>(NowSeconds() + offset), 5.0)
        << offset;
    EXPECT_EQ(answer.body["timestamp"].get<std::int64_t>(), ParseUtc(answer.body["date"]));
  }
}

TEST_F(HealthTest, SignatureWindowFollowsTheShiftedClock) {
  const auto player = NewPlayer("10");
  backend_.SetClockOffset(3600);
  // With the service an hour ahead, a join without an explicit time is refused and one stamped an
  // hour ahead is accepted.
  EXPECT_EQ(client_.Join(player.token, R"({"coin":-1,"config":{}})").status, 403);
  EXPECT_EQ(
      client_.Join(player.token, R"({"coin":-1,"config":{}})", kGame, Clock::now() + std::chrono::hours(1))
          .status,
      200);
  EXPECT_EQ(backend_.Ledger(player.id, kGame), (std::vector<std::string>{"-1"}));
}

}  // namespace
}  // namespace backend_e2e
