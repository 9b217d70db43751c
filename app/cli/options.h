// The command line of `switchback`. Every flag is described in docs/COMMAND_LINE.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// Exit code of every command-line mistake (unknown flag, bad value, flags that need each other).
inline constexpr int kUsageExitCode = 2;

struct AppOptions {
  bool headless = false;
  bool fast = false;                      // with headless: virtual clock, frames as fast as the CPU allows
  bool demo = false;                      // the engine demo instead of the game
  bool dev = false;                       // the development keys work (B, L, K)
  bool autoplay = false;                  // a built-in player plays rounds unattended
  std::string autoplayOffer = "decline";  // what it answers a continue offer with: decline, pay or ad
  std::string autoplayMode = "single";    // single, store or two-players (see autoplay_mode.h)
  std::string autoplaySkill = "perfect";  // how it steers: perfect or human (app/autoplay/steering.h)
  std::optional<uint64_t> autoplaySeed;   // seeds the human player and the game's random numbers
  std::optional<double> seconds;          // quit after this much game time
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> configFile;
  std::optional<std::filesystem::path> script;      // input script played against the run
  std::optional<std::filesystem::path> screenshot;  // PNG of the last frame (pattern with -every)
  double screenshotEvery = 0;                       // seconds between numbered screenshots
  std::optional<std::filesystem::path> tour;        // folder for one PNG per screen (--tour)
  std::optional<std::filesystem::path> replay;      // a recorded round to play again and check
  bool linkFromStdin = false;                       // the launch link comes on standard input
  std::optional<std::pair<int, int>> windowSize;    // --window-size WxH: the window's (or frame's) shape
  std::vector<std::string> urls;                    // positional arguments (a launch URL)
};

struct ParseResult {
  std::optional<AppOptions> options;  // empty: exit with `exitCode` after printing `output`
  int exitCode = 0;
  std::string output;  // help, version or the error
  bool outputIsError = false;
};

ParseResult ParseCommandLine(int argc, const char* const* argv);

// --link-stdin: the first line of `in` (without its line end) becomes the first URL.
void TakeLinkFrom(std::istream& in, AppOptions& options);

}  // namespace app
