// switchback-rooms as an operator meets it: help, version, bad flags, a clean stop, the bench line.
#include <gtest/gtest.h>

#include <regex>

#include "support/rooms_process.h"

namespace {

using test_support::RunRooms;

TEST(CommandLine, HelpAndVersion) {
  const auto help = RunRooms({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("serve"), std::string::npos);
  EXPECT_NE(help.out.find("bench"), std::string::npos);
  const auto serveHelp = RunRooms({"serve", "--help"});
  // These flags are looked for in the help of the serve subcommand, not in the top-level help
  // above.
  for (const char* flag : {"--port", "--host", "--region", "--app-id", "--auth-url"})
    EXPECT_NE(serveHelp.out.find(flag), std::string::npos) << flag;
  const auto version = RunRooms({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  // rfind with position 0 can match only at the very start, so this is a prefix test that leaves
  // the version number free.
  EXPECT_EQ(version.out.rfind("switchback-rooms ", 0), 0u);
}

TEST(CommandLine, BadInvocationsFailWithAMessage) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"serve"},  // --port is required
      {"serve", "--port", "nope"},
      {"serve", "--port", "0", "--host", "not-an-ip"},
      {"bench", "--url", "udp://127.0.0.1:1"},  // --rooms and --seconds are required
      {"bench", "--url", "tcp://x", "--rooms", "1", "--seconds", "1"},
  };
  for (const auto& args : cases) {
    const auto result = RunRooms(args);
    EXPECT_NE(result.exit_code, 0) << testing::PrintToString(args);
    // Either stream may carry the message; only a failure that is silent on both is rejected.
    EXPECT_FALSE(result.err.empty() && result.out.empty()) << testing::PrintToString(args);
  }
}

TEST(CommandLine, ServePrintsOneListeningLineAndStopsCleanlyOnSigterm) {
  test_support::RoomsProcess server;
  EXPECT_TRUE(std::regex_match(server.Url(), std::regex(R"(udp://127\.0\.0\.1:[0-9]+)"))) << server.Url();
  EXPECT_GT(server.Port(), 0);
  EXPECT_TRUE(server.Running());
  // The log is searched after Stop returns, because the line it looks for belongs to the shutdown.
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_NE(server.ServiceLog().find("stopped"), std::string::npos);
}

TEST(CommandLine, BenchPrintsItsLine) {
  test_support::RoomsProcess server;
  const auto result = RunRooms({"bench", "--url", server.Url(), "--rooms", "2", "--seconds", "1.5"});
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  // regex_match needs the whole output to fit, so an extra line, a missing newline or a nonzero
  // error count fails the test.
  const std::regex line(
      R"(bench: rooms=2 players=4 rpc_p50_ms=[0-9.]+ rpc_p99_ms=[0-9.]+ sent=([0-9]+) received=([0-9]+) errors=0\n)");
  // The match keeps iterators into result.out, so result has to outlive it.
  std::smatch match;
  ASSERT_TRUE(std::regex_match(result.out, match, line)) << result.out;
  // Four bots at 20 positions and 1 call a second for 1.5 s: about 126 messages each way.
  EXPECT_GT(std::stoi(match[1]), 100);
  // 4 * (20 + 1) * 1.5 = 126, so a floor of 100 tolerates roughly a fifth fewer messages.
  EXPECT_GT(std::stoi(match[2]), 100);
}

}  // namespace
