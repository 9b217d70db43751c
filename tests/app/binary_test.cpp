// Runs the real `switchback` binary as a user would.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "engine/render/gfx/image.h"

namespace {

// Holds stdout and stderr merged in `output`; an exitCode of -1 means the command did not end by a
// normal exit.
struct ProcessResult {
  int exitCode;
  std::string output;
};

// The command goes through a shell, so `args` may carry quotes and `prefix` may be an `env ... `
// call that changes the game's environment. A prefix must end with a space, as the binary's path
// follows it directly. Without SWITCHBACK_TEST_BIN_DIR the binary is looked for in the current
// folder.
ProcessResult RunGame(const std::string& args, const std::string& prefix = "") {
  const char* bin = std::getenv("SWITCHBACK_TEST_BIN_DIR");
  std::string command = prefix + std::string(bin ? bin : ".") + "/switchback " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> buffer{};
  // Reads until end of file before pclose, so a run that prints more than the pipe holds cannot
  // block while it is being waited for.
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
    output.append(buffer.data(), n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// The process id keeps test processes that run at the same time apart. The folder is cleared but
// not created: a test that writes a file into it must call create_directories first.
std::filesystem::path TempDir(const std::string& name) {
  auto dir =
      std::filesystem::temp_directory_path() / ("switchback-app-" + name + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

// Exit code 2 marks a command line the game refuses; the message must repeat the unknown flag.
TEST(SwitchbackBinary, UnknownFlagFailsAndHelpWorks) {
  ProcessResult bad = RunGame("--no-such-flag");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("no-such-flag"), std::string::npos);
  ProcessResult help = RunGame("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--data-dir"), std::string::npos);
}

// Checks the scene line twice, in the console output and in state/switchback.log under the data
// folder, so losing either destination fails the test.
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

TEST(SwitchbackBinary, ScreenshotHoldsTheDrawnFrameAndScriptsPressButtons) {
  auto dir = TempDir("shot");
  std::filesystem::create_directories(dir);
  // The script's times fit inside the 6-second run: the click at 4.5 s, the key at 5 s, which
  // leaves a second before the end.
  std::ofstream(dir / "run.script") << "# press the demo's pause button\n4.5 click PauseButton\n5 key P\n";
  ProcessResult run =
      RunGame("--headless --fast --demo --seconds 6 --data-dir " + dir.string() + " --script " +
              (dir / "run.script").string() + " --screenshot " + (dir / "shot.png").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The click pauses (the count-in ends at 3 s), the key resumes.
  auto paused = run.output.find("demo: paused");
  // Must be an ASSERT, since the next search starts at this position: looking from there on proves
  // that the resume came after the pause.
  ASSERT_NE(paused, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("demo: resumed", paused), std::string::npos);

  std::optional<engine::Bitmap> loaded = engine::LoadPng(dir / "shot.png");
  ASSERT_TRUE(loaded);
  const engine::Bitmap& shot = *loaded;
  EXPECT_EQ(shot.Width(), 540);
  EXPECT_EQ(shot.Height(), 960);
  // Real content: the title's white letters and the dark sky both appear.
  int white = 0, dark = 0;
  // The frame has 540 x 960 = 518,400 pixels, so the dark limit asks for roughly a tenth of them
  // and the white one for about a thousandth. A blank frame of one colour fails at least one of
  // the two.
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      engine::Rgba8 p = shot.At(x, y);
      if (p.r > 240 && p.g > 240 && p.b > 240) ++white;
      if (p.r < 60 && p.g < 60 && p.b < 90) ++dark;
    }
  }
  EXPECT_GT(white, 500);
  EXPECT_GT(dark, 50000);
  std::filesystem::remove_all(dir);
}

// Unlike the --screenshot runs, no file name is given here, so the test looks through the
// screenshots folder under state.
TEST(SwitchbackBinary, F12InAnInputScriptSavesAScreenshotInAHeadlessRun) {
  auto dir = TempDir("f12");
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "shot.script") << "1 key F12\n";
  ProcessResult run = RunGame("--headless --fast --demo --seconds 2 --data-dir " + dir.string() +
                              " --script " + (dir / "shot.script").string());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("screenshot saved: "), std::string::npos) << run.output;
  int shots = 0;
  std::error_code ec;
  // With the error code, a folder that does not exist yields an empty loop instead of an
  // exception, and the count of 0 then fails the check below. Files that do not decode as PNG are
  // not counted.
  for (const auto& entry : std::filesystem::directory_iterator(dir / "state" / "screenshots", ec))
    if (engine::LoadPng(entry.path())) ++shots;
  EXPECT_EQ(shots, 1);
  std::filesystem::remove_all(dir);
}

// The spinner of a screen that waits (here: the backend does not answer) turns from frame to frame.
TEST(SwitchbackBinary, TheWaitingSpinnerTurnsBetweenTwoFrames) {
  auto dir = TempDir("spinner");
  std::filesystem::create_directories(dir);
  // A run of 0.7 s has room for two intervals of 0.3 s, which gives the numbered files s-0001.png
  // and s-0002.png. The link is in single quotes because the shell would otherwise treat its
  // question mark as a wildcard.
  ProcessResult run = RunGame(
      "--headless --fast --seconds 0.7 --data-dir " + (dir / "d").string() + " --screenshot " +
          (dir / "s.png").string() + " --screenshot-every 0.3 'switchback://mylink?access_token=abc'",
      "env SWITCHBACK_BASE_URL=http://127.0.0.1:9 SWITCHBACK_SIGNING_KEY=0f1e2d3c4b5a69788796a5b4c3d2e1f0 "
      "SWITCHBACK_LAUNCHER_INSTALLED=1 ");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  std::optional<engine::Bitmap> first = engine::LoadPng(dir / "s-0001.png");
  std::optional<engine::Bitmap> second = engine::LoadPng(dir / "s-0002.png");
  ASSERT_TRUE(first && second) << run.output;
  // The spinner of the "can't reach the service" card sits near (270, 805); count changed pixels
  // there and elsewhere on the card.
  auto changed = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        engine::Rgba8 a = first->At(x, y), b = second->At(x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++n;
      }
    return n;
  };
  // The window is 80 x 80 pixels centred on (270, 805), so 40 of its 6,400 pixels must change. The
  // second rectangle covers still text and tolerates no change, which rules out the whole card
  // having moved or faded.
  EXPECT_GT(changed(230, 765, 310, 845), 40) << "the spinner stood still";
  EXPECT_EQ(changed(80, 620, 460, 740), 0) << "the card's message moved";
  std::filesystem::remove_all(dir);
}

// Both display variables are removed, and SDL_VIDEODRIVER too, since a driver forced there could
// let the window open without a display. This failure exits with 1, where refused arguments or
// settings exit with 2.
TEST(SwitchbackBinary, WithoutADisplayAWindowedStartSuggestsHeadless) {
  auto dir = TempDir("nodisplay");
  ProcessResult run = RunGame("--demo --seconds 1 --data-dir " + dir.string(),
                              "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
  std::filesystem::remove_all(dir);
}

// Runs without --demo, unlike most tests here, and strips both settings from the environment so
// that values set on the developer's machine cannot let the game start.
TEST(SwitchbackBinary, TheGameRefusesToStartWithoutItsDeploymentSettings) {
  auto dir = TempDir("nosettings");
  ProcessResult run = RunGame("--headless --fast --seconds 1 --data-dir " + dir.string(),
                              "env -u SWITCHBACK_BASE_URL -u SWITCHBACK_SIGNING_KEY ");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("BaseURL"), std::string::npos) << run.output;
  std::filesystem::remove_all(dir);
}

TEST(SwitchbackBinary, AMalformedScriptIsRefusedNamingTheLine) {
  auto dir = TempDir("badscript");
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "bad.script") << "1 tap 10 10\n2 jump\n";
  ProcessResult run = RunGame("--demo --headless --fast --seconds 1 --data-dir " + dir.string() +
                              " --script " + (dir / "bad.script").string());
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.output.find("line 2"), std::string::npos) << run.output;
  std::filesystem::remove_all(dir);
}

}  // namespace
