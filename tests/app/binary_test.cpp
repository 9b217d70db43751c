// Runs the real `switchback` binary as a user would.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ProcessResult {
  int exitCode;
  std::string output;
};

ProcessResult RunGame(const std::string& args) {
  const char* bin = std::getenv("SWITCHBACK_TEST_BIN_DIR");
  std::string command = std::string(bin ? bin : ".") + "/switchback " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
    output.append(buffer.data(), n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::filesystem::path TempDir(const std::string& name) {
  auto dir =
      std::filesystem::temp_directory_path() / ("switchback-app-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

TEST(SwitchbackBinary, UnknownFlagFailsAndHelpWorks) {
  ProcessResult bad = RunGame("--no-such-flag");
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.output.find("no-such-flag"), std::string::npos);
  ProcessResult help = RunGame("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--data-dir"), std::string::npos);
}

TEST(SwitchbackBinary, HeadlessFastDemoRunsItsSecondsAndLogsToTheStateFolder) {
  auto dir = TempDir("demo");
  ProcessResult run = RunGame("--headless --fast --demo --seconds 10 --data-dir " + dir.string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("scene loaded: DemoScene"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("demo: countdown 3"), std::string::npos);
  EXPECT_NE(run.output.find("demo: paused (time scale 0)"), std::string::npos);
  EXPECT_NE(run.output.find("600 frames"), std::string::npos) << run.output;  // 10 s at 60 frames a second
  std::ifstream log(dir / "state" / "switchback.log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("scene loaded: DemoScene"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
