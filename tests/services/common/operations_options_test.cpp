// --metrics-listen takes a port (on loopback) or an address with a port, and nothing else.
#include "services/common/operations_options.h"

#include <gtest/gtest.h>

namespace {

TEST(OperationsOptionsTest, MetricsAddresses) {
  struct Case {
    std::string given;
    std::optional<std::string> taken;
  };
  // An IPv6 address needs its brackets, because in "::1:9101" the port cannot be told from the
  // address.
  const std::vector<Case> cases = {
      {"9101", "127.0.0.1:9101"},
      {"0", "127.0.0.1:0"},
      {"127.0.0.1:9101", "127.0.0.1:9101"},
      {"0.0.0.0:9101", "0.0.0.0:9101"},
      {"metrics.internal:9101", "metrics.internal:9101"},
      {"[::1]:9101", "[::1]:9101"},
      {"", std::nullopt},
      {"65536", std::nullopt},
      {"host:", std::nullopt},
      {":9101", std::nullopt},
      {"host:port", std::nullopt},
      {"::1:9101", std::nullopt},
      {"[::1:9101", std::nullopt},
      {"bad host:9101", std::nullopt},
      {"host;rm:9101", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(services::MetricsAddress(c.given), c.taken) << c.given;
}

// Feeds whole argument lists through CLI11, where an option's refusal arrives as an exception
// derived from CLI::ParseError.
TEST(OperationsOptionsTest, TheOptionsRefuseWhatTheyCannotUse) {
  struct Case {
    std::vector<std::string> args;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {{}, true},
      {{"--metrics-listen", "9101", "--log-format", "json", "--drain-seconds", "5"}, true},
      {{"--log-format", "xml"}, false},
      {{"--metrics-listen", "nine"}, false},
      {{"--drain-seconds", "-1"}, false},
  };
  for (const auto& c : cases) {
    // A new parser and new options for each case, so no value is left over from the one before.
    CLI::App app;
    services::OperationsOptions options;
    services::AddOperationsOptions(app, options, true);
    // CLI11 takes a vector of arguments last one first, so {"--log-format", "xml"} has to be
    // passed as {"xml", "--log-format"}.
    std::vector<std::string> reversed(c.args.rbegin(), c.args.rend());
    bool accepted = true;
    try {
      app.parse(reversed);
    } catch (const CLI::ParseError&) {
      accepted = false;
    }
    EXPECT_EQ(accepted, c.accepted) << (c.args.empty() ? "" : c.args.front());
  }
}

}  // namespace
