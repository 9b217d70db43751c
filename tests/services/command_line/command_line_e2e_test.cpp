// The services' command lines as an operator meets them: a mistake exits 2 with a line naming it
// and the hint, as the game's does; a service that cannot start says why and exits 1.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/backend_process.h"
#include "support/rooms_process.h"
#include "support/temp_folder.h"

namespace {

enum class Service { Backend, Rooms };

// Gives the program name that the tests expect at the start of each error line.
const char* Name(Service service) {
  return service == Service::Backend ? "switchback-backend" : "switchback-rooms";
}

// Runs the program to its end and hands back its exit code and both output streams. Entries of env
// have the form NAME=value.
test_support::CommandResult RunService(Service service, const std::vector<std::string>& args,
                                       const std::vector<std::string>& env = {}) {
  return service == Service::Backend ? test_support::RunBackend(args, env)
                                     : test_support::RunProgram(test_support::RoomsBinary(), args, env);
}

// Splits at newlines without making an extra entry for a final one: "a\nb\n" and "a\nb" both give
// {"a", "b"}. Blank lines inside the text are kept as empty strings, and an empty text gives no
// lines, so the count of lines can be compared exactly.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A socket of the test that holds a loopback port, so a service asked for it finds it taken.
class HeldPort {
 public:
  // The address asks for port 0, which lets the system choose a free one; getsockname then tells
  // which it was. If binding or listening fails, the constructor returns early and the port stays
  // 0.
  explicit HeldPort(int type) : fd_(socket(AF_INET, type, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    // Only a stream socket can listen; for a datagram socket, being bound is enough to occupy the
    // port.
    if (type == SOCK_STREAM && listen(fd_, 1) != 0) return;
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }
  ~HeldPort() { close(fd_); }
  // A copy would hold the same descriptor and close it a second time.
  HeldPort(const HeldPort&) = delete;
  HeldPort& operator=(const HeldPort&) = delete;
  std::string Port() const { return std::to_string(port_); }

 private:
  int fd_;
  int port_ = 0;
};

// Runs each faulty command line and compares the whole of the output: nothing on standard output,
// and exactly two lines on standard error. The first has to start with the program's name and
// contain the case's text, the second is the fixed hint.
TEST(ServicesCommandLine, AMistakeExitsTwoWithALineNamingItAndTheHint) {
  test_support::TempFolder folder;
  const std::string db = (folder.Path() / "b.db").string();
  struct Case {
    Service service;
    std::vector<std::string> args;
    const char* mentions;
  };
  // The rows cover both levels of command, options that are unknown, missing or lack their value,
  // values out of range or of the wrong form (99999 is above the highest port, 65535), and options
  // that need another one beside them. Where the exact wording is not at issue, only the option's
  // name is looked for.
  const Case cases[] = {
      {Service::Backend, {}, "a command is required: serve, user"},
      {Service::Backend, {"bogus"}, "unknown command \"bogus\""},
      {Service::Backend, {"nft", "bogus"}, "unknown command \"bogus\" for switchback-backend nft"},
      {Service::Backend, {"serve", "--db", db, "--frobnicate"}, "--frobnicate"},
      {Service::Backend, {"serve", "--db"}, "--db needs a value"},
      {Service::Backend, {"user"}, "switchback-backend user needs a command: add"},
      {Service::Backend, {"serve", "--port", "0"}, "--db is required"},
      {Service::Backend, {"serve", "--db", db, "--port", "99999"}, "--port"},
      {Service::Backend, {"serve", "--db", db, "--workers", "many"}, "--workers"},
      {Service::Backend, {"token", "--db", db}, "USER"},
      {Service::Rooms, {}, "a command is required: serve, bench"},
      {Service::Rooms, {"bogus"}, "unknown command \"bogus\""},
      {Service::Rooms, {"serve"}, "--port is required"},
      {Service::Rooms, {"serve", "--port", "99999"}, "--port"},
      {Service::Rooms, {"serve", "--port", "nope"}, "--port"},
      {Service::Rooms, {"serve", "--port", "0", "--host", "not-an-ip"}, "--host"},
      {Service::Rooms,
       {"serve", "--port", "0", "--idle-seconds", "-5"},
       "--idle-seconds: must be more than 0, not -5"},
      {Service::Rooms, {"serve", "--port", "0", "--inactive-seconds", "soon"}, "\"soon\" is not a number"},
      {Service::Rooms,
       {"serve", "--port", "0", "--public-url", "udp://127.0.0.1:5055"},
       "--public-url requires --redis"},
      {Service::Rooms, {"serve", "--port", "0", "--node-id", "a"}, "--node-id requires --redis"},
      {Service::Rooms, {"bench", "--url", "udp://127.0.0.1:1", "--seconds", "1"}, "--rooms is required"},
  };
  for (const Case& c : cases) {
    const std::string shown = std::string(Name(c.service)) + " " + testing::PrintToString(c.args);
    const auto result = RunService(c.service, c.args);
    EXPECT_EQ(result.exit_code, 2) << shown << "\n" << result.err;
    EXPECT_EQ(result.out, "") << shown;
    const auto lines = SplitLines(result.err);
    // An ASSERT rather than an EXPECT, since the checks below index lines[0] and lines[1].
    ASSERT_EQ(lines.size(), 2u) << shown << "\n" << result.err;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(lines[0].rfind(std::string(Name(c.service)) + ": ", 0), 0u) << shown << "\n" << lines[0];
    EXPECT_NE(lines[0].find(c.mentions), std::string::npos) << shown << "\n" << lines[0];
    EXPECT_EQ(lines[1], "Run with --help for the options.") << shown;
    // Short: one line of message, no 309-digit range.
    EXPECT_LT(lines[0].size(), 200u) << shown << "\n" << lines[0];
  }
}

// These command lines are well formed, so parsing succeeds and the fault shows only when the
// service tries to start; hence exit code 1, not 2. The held ports must outlive the loop, or a
// service could bind its port and keep running instead of exiting.
TEST(ServicesCommandLine, AServiceThatCannotStartSaysWhyAndExitsOne) {
  test_support::TempFolder folder;
  const std::string db = (folder.Path() / "b.db").string();
  // One socket of each type, because TCP and UDP ports are separate: the backend is tested against
  // a taken TCP port and the rooms server against a taken UDP port.
  const HeldPort tcp(SOCK_STREAM);
  const HeldPort udp(SOCK_DGRAM);
  // A well-formed key for the case with the taken port, so that the backend gets past its key
  // check and fails at listening.
  const std::string key = "SWITCHBACK_SIGNING_KEY=" + std::string(test_support::kTestSigningKey);
  struct Case {
    Service service;
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string mentions;
  };
  // The short key has 16 digits and the long one 34. Each malformed key has to bring up the same
  // message, which states the required form.
  const std::vector<Case> cases = {
      {Service::Backend,
       {"serve", "--db", db},
       {"SWITCHBACK_SIGNING_KEY="},
       "SWITCHBACK_SIGNING_KEY is not set"},
      // Keys the game would refuse: upper case, too short, too long, not hexadecimal.
      {Service::Backend,
       {"serve", "--db", db},
       {"SWITCHBACK_SIGNING_KEY=0F1E2D3C4B5A69788796A5B4C3D2E1F0"},
       "32 lowercase"},
      {Service::Backend, {"serve", "--db", db}, {"SWITCHBACK_SIGNING_KEY=0f1e2d3c4b5a6978"}, "32 lowercase"},
      {Service::Backend,
       {"serve", "--db", db},
       {"SWITCHBACK_SIGNING_KEY=0f1e2d3c4b5a69788796a5b4c3d2e1f0aa"},
       "32 lowercase"},
      {Service::Backend,
       {"serve", "--db", db},
       {"SWITCHBACK_SIGNING_KEY=my secret signing key, 32 chars"},
       "32 lowercase"},
      {Service::Backend,
       {"serve", "--db", db, "--port", tcp.Port()},
       {key},
       "cannot listen on 127.0.0.1:" + tcp.Port() + ": Address already in use"},
      {Service::Rooms,
       {"serve", "--port", udp.Port()},
       {},
       "cannot listen on udp://127.0.0.1:" + udp.Port() + ": Address already in use"},
  };
  for (const Case& c : cases) {
    const std::string shown = std::string(Name(c.service)) + " " + testing::PrintToString(c.args) + " " +
                              testing::PrintToString(c.env);
    const auto result = RunService(c.service, c.args, c.env);
    EXPECT_EQ(result.exit_code, 1) << shown << "\n" << result.err;
    // The service must not announce that it is listening before it gives up.
    EXPECT_EQ(result.out.find("listening"), std::string::npos) << shown;
    EXPECT_NE(result.err.find(c.mentions), std::string::npos) << shown << "\n" << result.err;
    // A refused key is never echoed.
    for (const std::string& setting : c.env) {
      // Takes what follows the first equals sign, as the program would see it.
      const std::string value = setting.substr(setting.find('=') + 1);
      // Searching for an empty text succeeds at position 0 and would look like an echo, so short
      // values are skipped. The limit of 16 still takes in the shortest malformed key above.
      if (value.size() >= 16) {
        EXPECT_EQ(result.err.find(value), std::string::npos) << shown;
      }
    }
  }
}

}  // namespace
