/*
 * Tests the channel that passes a link from a second start of the program to the running one, the
 * desktop device built from options, and the check for what counts as a link. The channel tests
 * derive a socket path from the test's folder and an install name, listen on it, send to it and
 * then poll, all on one thread, so nothing is delivered until a test polls. The device tests talk
 * to the device through small files in the same folder, which is made before each test and removed
 * after it.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/device/deep_link_channel.h"
#include "engine/device/desktop_device.h"

namespace engine {
namespace {

class DeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Socket paths must stay short (about 100 bytes at most).
    static int counter = 0;
    // The process id keeps test programs running side by side apart, and the counter does the same
    // for tests within one process, giving names that end in -0, -1 and so on.
    dir = std::filesystem::temp_directory_path() /
          ("sb-dev-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // An earlier process with the same id may have left a folder behind after a crash, so it is
    // cleared first.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // A file that cannot be opened reads as an empty string.
  std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir;
};

TEST_F(DeviceTest, ALinkFromASecondStartReachesTheRunningInstance) {
  // Two installs that share a folder must still get different sockets, or a link could reach the
  // wrong one.
  auto socket = DeepLinkChannel::SocketPath(dir, "/data/one");
  EXPECT_NE(socket, DeepLinkChannel::SocketPath(dir, "/data/two"));
  EXPECT_FALSE(DeepLinkChannel::HandOver(socket, "switchback://x"));  // nobody listens yet

  DeepLinkChannel running;
  std::string error;
  ASSERT_TRUE(running.Listen(socket, error)) << error;
  DeepLinkChannel second;
  EXPECT_FALSE(second.Listen(socket, error));  // one listener per install
  EXPECT_EQ(error, "another instance is running");

  // Succeeds although the running side has not polled yet: the link waits until the loop below
  // collects it.
  ASSERT_TRUE(DeepLinkChannel::HandOver(socket, "switchback://mylink?access_token=abc"));
  std::vector<std::string> got;
  // Taking the connection and reading the link may need more than one poll, so it tries up to ten
  // times and stops at the first link.
  for (int i = 0; i < 10 && got.empty(); ++i)
    running.Poll([&](const std::string& url) { got.push_back(url); });
  EXPECT_EQ(got, (std::vector<std::string>{"switchback://mylink?access_token=abc"}));
}

TEST_F(DeviceTest, HostileMessagesAreDropped) {
  auto socket = DeepLinkChannel::SocketPath(dir, "x");
  DeepLinkChannel running;
  std::string error;
  ASSERT_TRUE(running.Listen(socket, error));
  // Created before anything is sent, so that the warnings checked at the end are captured.
  LogCapture captured;
  std::vector<std::string> got;
  // Writes to the socket directly instead of through HandOver, so the listener gets bytes that
  // HandOver might not send.
  auto sendRaw = [&](const std::string& bytes) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address starts zeroed and at most size minus one bytes are copied, so the path stays
    // terminated.
    std::strncpy(addr.sun_path, socket.c_str(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    size_t sent = 0;
    while (sent < bytes.size()) {
      // Without MSG_NOSIGNAL, a listener that closes the connection early would end the test
      // program with SIGPIPE; this way send returns an error and the loop stops.
      ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
      // The reader runs on this same thread, so it polls between sends. Otherwise a long message
      // could fill the socket buffer and block send for good.
      running.Poll([&](const std::string& url) { got.push_back(url); });
    }
    close(fd);
    // Gives the listener a few turns to read what is left and notice that the sender has closed.
    for (int i = 0; i < 5; ++i)
      running.Poll([&](const std::string& url) { got.push_back(url); });
  };
  sendRaw("not a link\n");
  sendRaw("rm -rf /; echo\x01\n");
  // 100 bytes over the limit before the newline, so this message is dropped for its length.
  sendRaw(std::string(DeepLinkChannel::kMaxUrlBytes + 100, 'a') + "\n");
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(captured.Contains(LogLevel::Warning, "not a link"));
  EXPECT_TRUE(captured.Contains(LogLevel::Warning, "over 8192 bytes"));
}

TEST_F(DeviceTest, AStaleSocketFileIsReplaced) {
  auto socket = DeepLinkChannel::SocketPath(dir, "stale");
  {
    // A socket bound and never cleaned up, as after a crash.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.c_str(), sizeof(addr.sun_path) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // Closing a bound Unix socket does not remove its file, and a plain bind to that path would
    // then fail with "address in use". Listen must tell this leftover from a live listener, which
    // it has to refuse.
    close(fd);
  }
  DeepLinkChannel running;
  std::string error;
  EXPECT_TRUE(running.Listen(socket, error)) << error;
}

TEST_F(DeviceTest, DesktopDeviceSettingsAndRecordedCalls) {
  DesktopDeviceOptions options;
  options.launchUrl = "switchback://mylink?access_token=t";
  options.launcherInstalled = false;
  options.networkStateFile = dir / "network";
  options.recordOpenedUrlsTo = dir / "opened";
  DesktopDevice device(options);
  EXPECT_EQ(device.LaunchUrl(), "switchback://mylink?access_token=t");
  EXPECT_FALSE(device.QueryLaunchable("com.example.launcher").found);

  // The file is written after the device was built, and again before the second check, so
  // Reachability has to read it at the time of the call. The temporary stream closes at the end of
  // the statement, which puts the text on disk before the read.
  std::ofstream(dir / "network") << "none\n";
  EXPECT_EQ(device.Reachability(), NetworkReachability::NotReachable);
  std::ofstream(dir / "network") << "local\n";
  EXPECT_EQ(device.Reachability(), NetworkReachability::ViaLocalArea);

  device.OpenUrl("market://details?id=com.example.launcher");
  device.OpenUrl("$(touch /tmp/pwned)");  // not a link: refused
  device.OpenSettings();
  // Two lines for three calls: the refused text leaves no trace, and opening the settings is
  // recorded in the same file.
  EXPECT_EQ(Read(dir / "opened"), "market://details?id=com.example.launcher\nsettings:network\n");
}

TEST(LooksLikeUrl, Table) {
  struct Case {
    const char* text;
    bool url;
  };
  // The scheme must be present and may not start with a digit. A space later in the text is
  // accepted, but a line break is not.
  const Case cases[] = {{"switchback://mylink?access_token=a", true},
                        {"market://details?id=x", true},
                        {"https://example.org/a b", true},
                        {"", false},
                        {"://x", false},
                        {"1abc://x", false},
                        {"plain text", false},
                        {"switchback://x\ny", false}};
  for (const Case& c : cases)
    EXPECT_EQ(LooksLikeUrl(c.text), c.url) << c.text;
}

}  // namespace
}  // namespace engine
