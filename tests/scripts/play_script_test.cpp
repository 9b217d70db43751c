// scripts/play as a player runs it: from their own folder, with relative paths, ended by a quit, by
// Ctrl-C or by the game dying. Nothing it started may be left running afterwards.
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
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/backend_process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

std::string Text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Processes whose command line contains `fragment` or whose working folder lies below it (a run's
// folders are unique to it).
std::vector<pid_t> ProcessesMentioning(const std::string& fragment) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string cmdline = Text(entry.path() / "cmdline");
    for (char& c : cmdline)
      if (c == '\0') c = ' ';
    const std::string cwd = fs::read_symlink(entry.path() / "cwd", ec).string();
    if (cmdline.find(fragment) != std::string::npos || cwd.rfind(fragment, 0) == 0)
      found.push_back(std::stoi(name));
  }
  return found;
}

bool WaitUntil(const std::function<bool()>& done, seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// One run of scripts/play in a fresh folder (its working folder) with its own state folder (or the
// one given, to play again as the same local player) and its own home folder, using this build's
// binaries and leaving the desktop's link handler alone. The script runs in a process group of its
// own, as a terminal's foreground job does, so Ctrl-C can be sent to the group.
class PlayRun {
 public:
  explicit PlayRun(const std::vector<std::string>& gameArgs,
                   const std::function<void(const fs::path& work)>& prepare = {}, fs::path state = {}) {
    state_ = state.empty() ? folder_.Path() / "state" : state;
    home_ = folder_.Path() / "home";
    fs::create_directories(home_);
    work_ = folder_.Path() / "work";
    fs::create_directories(work_);
    if (prepare) prepare(work_);
    std::vector<std::string> argvText{std::string(SWITCHBACK_SOURCE_DIR) + "/scripts/play"};
    argvText.insert(argvText.end(), gameArgs.begin(), gameArgs.end());
    std::vector<char*> argv;
    for (auto& a : argvText)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    const char* bin = std::getenv("SWITCHBACK_TEST_BIN_DIR");
    std::vector<std::string> envText{
        "SWITCHBACK_PLAY_BIN_DIR=" + std::string(bin ? bin : "."), "SWITCHBACK_LOCAL_HOME=" + state_.string(),
        "SWITCHBACK_PLAY_REGISTER_LINKS=0", "SWITCHBACK_LAUNCHER_INSTALLED=1", "HOME=" + home_.string()};
    // The test's own home and base folders never reach the run: what the game keeps by default
    // lands in this run's home.
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name == "HOME" || name.rfind("XDG_", 0) == 0 || name.rfind("SWITCHBACK_LOCAL_HOME", 0) == 0)
        continue;
      envText.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : envText)
      envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const fs::path output = folder_.Path() / "play.out";
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The script runs in `work_`: change there for the spawn only.
    const fs::path here = fs::current_path();
    fs::current_path(work_);
    if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
    fs::current_path(here);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~PlayRun() {
    if (pid_ > 0 && !exited_) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (pid_t leftover : ProcessesMentioning(folder_.Path().string()))
      kill(leftover, SIGKILL);
  }

  pid_t Pid() const { return pid_; }
  const fs::path& Work() const { return work_; }
  const fs::path& State() const { return state_; }
  const fs::path& Home() const { return home_; }
  std::string Output() const { return Text(folder_.Path() / "play.out"); }
  // The game's log (the runs below give it --data-dir data, relative to the working folder).
  std::string BackendLog() const { return Text(state_ / "backend.log"); }
  std::string GameLog() const { return Text(work_ / "data" / "state" / "switchback.log"); }
  // Everything this run started that still runs: the backend (it names the state folder's
  // database) and the game (it names the working folder's data folder).
  std::vector<pid_t> LeftBehind() const { return ProcessesMentioning(folder_.Path().string()); }
  std::vector<pid_t> Backends() const { return ProcessesMentioning((state_ / "backend.sqlite3").string()); }

  // The exit status, 128 + N for a death by signal N, -1 on time-out.
  int Wait(seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  test_support::TempFolder folder_;
  fs::path state_, home_, work_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

TEST(PlayScript, AQuitGameStopsTheBackendAndRelativePathsMeanTheCallersFolder) {
  PlayRun run({"--headless", "--fast", "--seconds", "4", "--data-dir", "data", "--screenshot", "shot.png",
               "--script", "taps.txt"},
              [](const fs::path& work) { std::ofstream(work / "taps.txt") << "1 key Space\n"; });
  ASSERT_GT(run.Pid(), 0);
  EXPECT_EQ(run.Wait(seconds(120)), 0) << run.Output();
  EXPECT_NE(run.BackendLog().find("/authenticate/me"), std::string::npos)
      << "the game did not reach the backend";
  EXPECT_TRUE(fs::exists(run.Work() / "shot.png")) << run.Output();
  EXPECT_TRUE(fs::exists(run.Work() / "data" / "prefs.sqlite3"));
  EXPECT_NE(run.GameLog().find("Return true from Check Status!"), std::string::npos) << run.GameLog();
  EXPECT_TRUE(WaitUntil([&] { return run.LeftBehind().empty(); }, seconds(2))) << run.Output();
}

TEST(PlayScript, CtrlCStopsTheGameAndTheBackend) {
  PlayRun run({"--headless", "--seconds", "120", "--data-dir", "data"});
  ASSERT_GT(run.Pid(), 0);
  ASSERT_TRUE(WaitUntil([&] { return run.GameLog().find("scene loaded") != std::string::npos; }, seconds(60)))
      << run.Output();
  ASSERT_FALSE(run.Backends().empty());
  kill(-run.Pid(), SIGINT);  // the whole foreground job, as the terminal does
  EXPECT_NE(run.Wait(seconds(20)), -1) << "the script did not end on Ctrl-C";
  EXPECT_TRUE(WaitUntil([&] { return run.LeftBehind().empty(); }, seconds(2))) << run.Output();
}

TEST(PlayScript, AGameThatDiesStillStopsTheBackend) {
  PlayRun run({"--headless", "--seconds", "120", "--data-dir", "data"});
  ASSERT_GT(run.Pid(), 0);
  ASSERT_TRUE(WaitUntil([&] { return run.GameLog().find("scene loaded") != std::string::npos; }, seconds(60)))
      << run.Output();
  std::vector<pid_t> games;
  for (pid_t p : run.LeftBehind())
    if (fs::read_symlink("/proc/" + std::to_string(p) + "/exe").filename() == "switchback")
      games.push_back(p);
  ASSERT_EQ(games.size(), 1u);
  kill(games[0], SIGKILL);  // as a crash ends it: no clean-up of its own
  EXPECT_EQ(run.Wait(seconds(20)), 128 + SIGKILL) << run.Output();
  EXPECT_TRUE(WaitUntil([&] { return run.LeftBehind().empty(); }, seconds(2))) << run.Output();
}

TEST(PlayScript, TheTourWritesOnePngPerScreenAsAThrowawayPlayer) {
  // The local player has played once: its backend and its player are in the state folder.
  PlayRun first({"--headless", "--fast", "--seconds", "3", "--data-dir", "data"});
  ASSERT_GT(first.Pid(), 0);
  ASSERT_EQ(first.Wait(seconds(120)), 0) << first.Output();
  const std::string database = Text(first.State() / "backend.sqlite3");
  ASSERT_FALSE(database.empty());
  ASSERT_TRUE(fs::exists(first.State() / "player"));

  PlayRun run({"--tour", "shots"}, {}, first.State());
  ASSERT_GT(run.Pid(), 0);
  EXPECT_EQ(run.Wait(seconds(120)), 0) << run.Output();
  for (const char* screen :
       {"start-signing-in", "start-use-the-launcher", "start-get-the-launcher", "start-service-unreachable",
        "loader", "menu", "energy-shop", "round", "pause", "continue-offer", "payment-confirmation",
        "payment-waiting", "payment-success", "payment-failure", "result", "test-ad", "store"}) {
    const fs::path shot = run.Work() / "shots" / (std::string(screen) + ".png");
    EXPECT_TRUE(fs::exists(shot) && fs::file_size(shot) > 10000) << shot;
  }
  EXPECT_NE(run.Output().find(" screens written to shots"), std::string::npos) << run.Output();
  EXPECT_EQ(run.Output().find("skipped"), std::string::npos) << "every stop came up: " << run.Output();
  // Its services ran in the first run's state folder.
  EXPECT_TRUE(WaitUntil([&] { return run.LeftBehind().empty() && first.LeftBehind().empty(); }, seconds(2)));
  // It played as a player of its own, against a backend of its own, in a data folder of its own,
  // all gone with the tour: the local player's backend and the home folder were never touched.
  EXPECT_EQ(Text(run.State() / "backend.sqlite3"), database) << "the local player's backend changed";
  EXPECT_FALSE(fs::exists(run.Home() / ".local" / "share" / "switchback"))
      << "the default data folder was used";
  for (const auto& entry : fs::directory_iterator(run.State()))
    EXPECT_EQ(entry.path().filename().string().rfind("tour.", 0), std::string::npos) << entry.path();
}

// scripts/setup as a user who is not root, on a machine without sudo: it says what to run instead.
TEST(SetupScript, WithoutSudoItNamesThePackagesAndTheCommandToRunAsRoot) {
  for (const char* sudo : {"/usr/bin/sudo", "/bin/sudo", "/usr/local/bin/sudo"})
    if (fs::exists(sudo)) GTEST_SKIP() << "this machine has sudo";
  test_support::TempFolder folder;
  const fs::path bin = folder.Path() / "bin";
  fs::create_directories(bin);
  // Every package reads as missing, and the user is not root.
  std::ofstream(bin / "dpkg-query") << "#!/bin/sh\nexit 1\n";
  std::ofstream(bin / "id") << "#!/bin/sh\necho 1000\n";
  for (const char* tool : {"dpkg-query", "id"})
    fs::permissions(bin / tool, fs::perms::owner_all);
  const std::string command =
      "PATH=" + bin.string() + ":/usr/bin:/bin " + SWITCHBACK_SOURCE_DIR + "/scripts/setup 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, n);
  const int status = pclose(pipe);
  EXPECT_EQ(WEXITSTATUS(status), 1) << output;
  EXPECT_NE(output.find("sudo is not installed"), std::string::npos) << output;
  EXPECT_NE(output.find("su -c 'apt-get update && apt-get install"), std::string::npos) << output;
  EXPECT_NE(output.find("libsdl2-dev"), std::string::npos) << output;
  EXPECT_EQ(output.find("command not found"), std::string::npos) << output;
}

}  // namespace
