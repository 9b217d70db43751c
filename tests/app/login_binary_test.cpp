// The game binary against the real local backend: a link given to a second start reaches the game
// already running, which logs the player in.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "game/data/pref_keys.h"
#include "support/backend_process.h"
#include "support/misbehaving_proxy.h"

extern char** environ;

namespace {

std::filesystem::path GameBinary() {
  const char* bin = std::getenv("SWITCHBACK_TEST_BIN_DIR");
  return std::filesystem::path(bin ? bin : ".") / "switchback";
}

// Starts the game with `args` and the environment plus `env`; its output goes to `output`.
pid_t StartGame(const std::vector<std::string>& args, const std::vector<std::string>& env,
                const std::filesystem::path& output, const std::filesystem::path& input = {}) {
  return test_support::StartWithOutput(GameBinary(), args, env, output, input);
}

int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Text(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Real-time wait for a line in a file written by another process.
bool WaitFor(const std::filesystem::path& file, const std::string& fragment, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (Text(file).find(fragment) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(SwitchbackLogin, ALinkGivenToASecondStartLogsInTheRunningGame) {
  test_support::BackendProcess backend;
  backend.SetGameVersion("switchback", SWITCHBACK_VERSION);
  const std::string token = backend.Token(backend.AddUser());
  test_support::TempFolder data;
  const std::vector<std::string> env{"SWITCHBACK_BASE_URL=" + backend.BaseUrl(),
                                     "SWITCHBACK_SIGNING_KEY=" + backend.SigningKey(),
                                     "SWITCHBACK_LAUNCHER_INSTALLED=1"};
  const auto firstOut = data.Path() / "first.out";
  pid_t first =
      StartGame({"--headless", "--seconds", "12", "--data-dir", (data.Path() / "d").string()}, env, firstOut);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitFor(firstOut, "scene loaded: StartScene", std::chrono::seconds(10))) << Text(firstOut);

  const auto secondOut = data.Path() / "second.out";
  pid_t second =
      StartGame({"--data-dir", (data.Path() / "d").string(), "switchback://mylink?access_token=" + token},
                env, secondOut);
  ASSERT_GT(second, 0);
  EXPECT_EQ(WaitExit(second), 0) << Text(secondOut);
  EXPECT_NE(Text(secondOut).find("handed to the running game"), std::string::npos);

  EXPECT_TRUE(WaitFor(firstOut, "a link arrived from a second start", std::chrono::seconds(5)));
  EXPECT_TRUE(WaitFor(firstOut, "Return true from Check Status!", std::chrono::seconds(5))) << Text(firstOut);
  EXPECT_EQ(WaitExit(first), 0) << Text(firstOut);
  EXPECT_EQ(Text(firstOut).find(token), std::string::npos) << "the token never reaches the log";

  // What the first game stored, read with its own key.
  engine::PrefsStore prefs;
  ASSERT_TRUE(prefs.Open(data.Path() / "d" / "prefs.sqlite3"));
  EXPECT_EQ(prefs.GetInt(PrefKeys::FirstJoin), 1);
  EXPECT_FALSE(prefs.GetProtectedString(PrefKeys::AccessToken).empty());
  EXPECT_FALSE(prefs.GetProtectedString(PrefKeys::RefreshToken).empty());
}

// With --fast the loop waits (in real time) for answers in flight, but within a bound for the
// whole run: 2 s plus a quarter of a second per second of game time. Against a backend that never
// answers a join (every save, start and booking hangs), 20 s of game time end in about 7 s of
// waiting plus the run itself, where waiting 2 s before every frame would take most of an hour.
TEST(SwitchbackFastRun, AHangingBackendDoesNotStretchTheRunPastItsBound) {
  test_support::BackendProcess backend;
  backend.SetGameVersion("switchback", SWITCHBACK_VERSION);
  const std::string token = backend.Token(backend.AddUser());
  test_support::MisbehavingProxy proxy(backend.Port());
  // The login's join makes the player's entry; every join after it hangs.
  proxy.AddRule(test_support::MisbehavingProxy::Fault::None, "POST", "/game/join/", "", 1);
  proxy.AddRule(test_support::MisbehavingProxy::Fault::Hang, "POST", "/game/join/", "", -1);
  test_support::TempFolder data;
  const std::vector<std::string> env{"SWITCHBACK_BASE_URL=" + proxy.BaseUrl(),
                                     "SWITCHBACK_SIGNING_KEY=" + backend.SigningKey(),
                                     "SWITCHBACK_LAUNCHER_INSTALLED=1"};
  const auto out = data.Path() / "game.out";
  const auto started = std::chrono::steady_clock::now();
  pid_t game = StartGame({"--headless", "--fast", "--seconds", "20", "--autoplay", "--data-dir",
                          (data.Path() / "d").string(), "switchback://mylink?access_token=" + token},
                         env, out);
  ASSERT_GT(game, 0);
  // The bound (7 s of waiting) and room for starting and running the game under the sanitizers.
  const bool ended = WaitFor(out, "switchback: quit after", std::chrono::seconds(20));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!ended) kill(game, SIGKILL);
  EXPECT_EQ(WaitExit(game), ended ? 0 : -1);
  ASSERT_TRUE(ended) << "still running after " << took << " s";
  EXPECT_NE(Text(out).find("quit after 1200 frames, 20.00 s of game time"), std::string::npos) << Text(out);
  EXPECT_GE(proxy.Hung(), 2);  // the game start's join and the saves at least
  EXPECT_NE(Text(out).find("scene loaded: MenuScene"), std::string::npos) << Text(out);  // the run got going
}

// The program's arguments as the process list shows them (NULs between arguments made spaces).
std::string CommandLineOf(pid_t pid) {
  std::string text = Text("/proc/" + std::to_string(pid) + "/cmdline");
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

struct LoginFixture {
  test_support::BackendProcess backend;
  std::string token;
  test_support::TempFolder data;
  std::vector<std::string> env;
  LoginFixture() {
    backend.SetGameVersion("switchback", SWITCHBACK_VERSION);
    token = backend.Token(backend.AddUser());
    env = {"SWITCHBACK_BASE_URL=" + backend.BaseUrl(), "SWITCHBACK_SIGNING_KEY=" + backend.SigningKey(),
           "SWITCHBACK_LAUNCHER_INSTALLED=1"};
  }
};

TEST(SwitchbackLogin, ATokenOnTheCommandLineLeavesTheProcessListAndStillLogsIn) {
  LoginFixture f;
  const auto out = f.data.Path() / "game.out";
  pid_t game = StartGame({"--headless", "--seconds", "8", "--data-dir", (f.data.Path() / "d").string(),
                          "switchback://mylink?access_token=" + f.token + "&from=test"},
                         f.env, out);
  ASSERT_GT(game, 0);
  ASSERT_TRUE(WaitFor(out, "scene loaded: StartScene", std::chrono::seconds(10))) << Text(out);
  const std::string shown = CommandLineOf(game);
  EXPECT_EQ(shown.find(f.token), std::string::npos) << shown;
  EXPECT_NE(shown.find("access_token=***"), std::string::npos) << shown;
  EXPECT_NE(shown.find("&from=test"), std::string::npos) << "only the token is wiped: " << shown;
  EXPECT_TRUE(WaitFor(out, "Return true from Check Status!", std::chrono::seconds(8))) << Text(out);
  EXPECT_EQ(WaitExit(game), 0) << Text(out);
}

TEST(SwitchbackLogin, ALinkOnStandardInputLogsInWithoutAppearingInTheProcessList) {
  LoginFixture f;
  const auto out = f.data.Path() / "game.out";
  const auto link = f.data.Path() / "link";
  std::ofstream(link) << "switchback://mylink?access_token=" << f.token << "\n";
  pid_t game = StartGame(
      {"--headless", "--seconds", "8", "--data-dir", (f.data.Path() / "d").string(), "--link-stdin"}, f.env,
      out, link);
  ASSERT_GT(game, 0);
  ASSERT_TRUE(WaitFor(out, "scene loaded: StartScene", std::chrono::seconds(10))) << Text(out);
  EXPECT_EQ(CommandLineOf(game).find("access_token"), std::string::npos);
  EXPECT_TRUE(WaitFor(out, "Return true from Check Status!", std::chrono::seconds(8))) << Text(out);
  EXPECT_EQ(WaitExit(game), 0) << Text(out);
  EXPECT_EQ(Text(out).find(f.token), std::string::npos) << "the token never reaches the log";
}

// An unattended run that cannot log in says why and fails at once, instead of sitting on the
// "get the launcher" screen until its seconds are up and ending as if it had played.
TEST(SwitchbackLogin, AutoplayThatCannotLogInSaysWhyAndFails) {
  LoginFixture f;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;  // standard input ("" : none)
    const char* why;
  };
  const Case cases[] = {
      {"no link", {}, "", "no launch link was given"},
      {"an empty link on standard input", {"--link-stdin"}, "\n", "no launch link was given"},
      {"a token the backend refuses",
       {"switchback://mylink?access_token=not-a-token"},
       "",
       "the launch link was refused"},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = f.data.Path() / std::to_string(++run);
    std::filesystem::create_directories(folder);
    std::vector<std::string> args{"--headless", "--fast",     "--autoplay",           "--seconds",
                                  "300",        "--data-dir", (folder / "d").string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::filesystem::path input;
    if (!c.input.empty()) {
      input = folder / "link";
      std::ofstream(input) << c.input;
    }
    const auto out = folder / "game.out";
    pid_t game = StartGame(args, f.env, out, input);
    ASSERT_GT(game, 0);
    const bool said = WaitFor(out, "autoplay cannot log in", std::chrono::seconds(60));
    if (!said) kill(game, SIGKILL);
    EXPECT_EQ(WaitExit(game), said ? 3 : -1) << Text(out);
    EXPECT_NE(Text(out).find(c.why), std::string::npos) << Text(out);
    EXPECT_EQ(Text(out).find("quit after 18000 frames"), std::string::npos) << "it sat out its seconds";
  }
}

}  // namespace
