/*
 * Turns the argument list into either a filled set of options or a text and an exit code, and
 * leaves the printing and exiting to the caller. Values are checked one by one while CLI11 parses,
 * then combinations of flags are checked, and only then are the flags that others imply switched
 * on. A link from standard input is added by a separate call on options that are already parsed.
 */
#include "app/cli/options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <system_error>

#include "app/cli/autoplay_mode.h"
#include "app/cli/autoplay_skill.h"
#include "app/presentation/screen_fit.h"

namespace app {

namespace {

// Checks keep their messages short and plain: the value, what is wrong, nothing more (CLI11's own
// range check would print the largest double in full).
CLI::Validator PositiveSeconds() {
  // A CLI11 validator returns an empty string to accept a value and the error text to refuse it.
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double value = 0;
        // "inf" and "nan" can convert to a double, so the finite test turns them away; a NaN would
        // also slip past the `<= 0` test below, since comparing it is false.
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value))
          return "\"" + text + "\" is not a number of seconds";
        if (value <= 0) return "must be more than 0 seconds, not " + text;
        return {};
      },
      "SECONDS");
}

// A PNG file to write: named *.png, not a folder, in a folder that exists.
CLI::Validator PngToWrite() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        const std::filesystem::path file(text);
        std::error_code ec;
        // Asked before the extension, so that a folder named shots.png is reported as a folder.
        // The `ec` overloads report a failed lookup as false instead of throwing out of the parse.
        if (std::filesystem::is_directory(file, ec))
          return text + " is a folder; give a file name ending in .png";
        // The comparison is exact: "a.PNG" is refused.
        if (file.extension() != ".png") return text + " must end in .png";
        const std::filesystem::path folder = file.parent_path();
        // A bare "a.png" has an empty parent, meaning the current folder; without the empty test
        // it would be refused as a missing one.
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
          return "the folder " + folder.string() + " does not exist";
        return {};
      },
      "FILE.png");
}

// A folder to write into: an existing folder or a new name (created when the run starts).
CLI::Validator FolderToWrite() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        std::error_code ec;
        // Refuses only a path that exists and is not a folder. A new name passes even when its
        // parent does not exist.
        if (std::filesystem::exists(text, ec) && !std::filesystem::is_directory(text, ec))
          return text + " is a file, not a folder";
        return {};
      },
      "DIR");
}

// Leaves `options` empty, which tells the caller to print the output and exit.
ParseResult UsageError(const std::string& message) {
  ParseResult result;
  result.exitCode = kUsageExitCode;
  result.output = "switchback: " + message + "\nRun with --help for the options.\n";
  result.outputIsError = true;
  return result;
}

}  // namespace

ParseResult ParseCommandLine(int argc, const char* const* argv) {
  CLI::App cli{"Switchback: a zig-zag arcade game", "switchback"};
  cli.set_version_flag("--version", std::string("switchback ") + SWITCHBACK_VERSION);
  AppOptions options;
  // CLI11 keeps references to these locals and writes to them during the parse, so they must stay
  // alive until it ends. They are copied into the optional fields later, and only for options that
  // were given.
  std::string dataDir, configFile, script, screenshot, tour;
  double seconds = 0;

  // ---- the flags, one entry each ----
  cli.add_flag("--headless", options.headless, "Run without a window (frames are drawn into memory)");
  cli.add_flag("--fast", options.fast,
               "With --headless: a virtual clock that runs frames as fast as the CPU allows");
  cli.add_flag("--demo", options.demo, "Open the engine demo scene instead of the game");
  cli.add_flag("--dev", options.dev,
               "Development keys: B a test payment popup, L +25 Exp, K +25 gems (on the backend)");
  cli.add_flag("--autoplay", options.autoplay,
               "A built-in player plays rounds (menu, round, game over) and prints a line per round");
  auto* offerOption =
      cli.add_option("--autoplay-offer", options.autoplayOffer,
                     "With --autoplay: what the player answers a continue offer with (pay falls back to "
                     "decline when the backend refuses)")
          ->check(CLI::IsMember({"decline", "pay", "ad"}));
  auto* modeOption =
      cli.add_option("--autoplay-mode", options.autoplayMode,
                     "What the built-in player does: single (rounds), store (buy and select a skin, then "
                     "rounds) or two-players; implies --autoplay")
          ->check(CLI::IsMember(
              std::vector<std::string>(std::begin(kAutoplayModeNames), std::end(kAutoplayModeNames))));
  // The accepted names come from the table in autoplay_skill.h, but ParseAutoplaySkill spells them
  // out again, so a new skill has to be added in both places.
  auto* skillOption =
      cli.add_option("--autoplay-skill", options.autoplaySkill,
                     "With --autoplay: how the player steers: perfect (never misses) or human (a person's "
                     "reaction time, sees only the screen, sometimes taps late or twice)")
          ->check(CLI::IsMember(
              std::vector<std::string>(std::begin(kAutoplaySkillNames), std::end(kAutoplaySkillNames))));
  // 0 is a valid seed, so whether one was given is read from `seedOption`, not from the value.
  uint64_t seed = 0;
  auto* seedOption =
      cli.add_option("--autoplay-seed", seed,
                     "With --autoplay: seeds the human player and the game's random numbers, so a "
                     "run can be repeated")
          ->check(CLI::NonNegativeNumber);
  auto* secondsOption =
      cli.add_option("--seconds", seconds, "Quit after S seconds of game time")->check(PositiveSeconds());
  auto* dataOption =
      cli.add_option("--data-dir", dataDir, "Folder for the game's files (default: XDG folders)");
  auto* configOption =
      cli.add_option("--config", configFile, "Deployment settings file")->check(CLI::ExistingFile);
  auto* scriptOption =
      cli.add_option("--script", script, "Play the timed taps, clicks and keys of an input script")
          ->check(CLI::ExistingFile);
  auto* shotOption = cli.add_option("--screenshot", screenshot, "Write a PNG of the last frame to FILE")
                         ->check(PngToWrite());
  // No option pointer is kept: the check refuses 0, so a value above 0 later means that the flag
  // was given.
  cli.add_option("--screenshot-every", options.screenshotEvery,
                 "With --screenshot: write FILE-0001.png, FILE-0002.png ... every S seconds")
      ->check(PositiveSeconds());
  std::string windowSize;
  auto* windowOption =
      cli.add_option("--window-size", windowSize,
                     "The window's size in pixels, WxH (headless: the frame takes its shape)")
          ->check([](const std::string& text) {
            return ParseWindowSize(text) ? std::string() : "expected WxH, each 100 to 10000, e.g. 1080x2340";
          });
  auto* tourOption = cli.add_option("--tour", tour,
                                    "Visit every screen and popup, writing one PNG per screen into DIR "
                                    "(headless, virtual clock), then quit")
                         ->check(FolderToWrite());
  std::filesystem::path replay;
  auto* replayOption =
      cli.add_option("--replay", replay,
                     "Play a recorded round (a .swr file) again and check that it reaches its "
                     "recorded score; with --fast, headless and as fast as it goes")
          ->check(CLI::ExistingFile);
  cli.add_flag("--link-stdin", options.linkFromStdin,
               "Read the launch link from the first line of standard input (keeps its token off the "
               "command line)");
  cli.add_option("url", options.urls, "A link that opens the game (the launcher passes one)");

  try {
    // Help and version requests arrive as exceptions derived from ParseError, so their handlers
    // must stand before the general one, or both would end as usage errors. Their results keep
    // exit code 0.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    ParseResult result;
    result.output = cli.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    ParseResult result;
    result.output = std::string("switchback ") + SWITCHBACK_VERSION + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    return UsageError(e.what());
  }
  // Must come before the rules below: "--autoplay-mode store --autoplay-skill human" passes
  // without --autoplay only because the mode has switched it on by then.
  if (*modeOption) options.autoplay = true;
  if (*seedOption) options.autoplaySeed = seed;
  if (*secondsOption) options.seconds = seconds;
  if (*dataOption) options.dataDir = dataDir;
  if (*configOption) options.configFile = configFile;
  if (*scriptOption) options.script = script;
  if (*shotOption) options.screenshot = screenshot;
  if (*tourOption) options.tour = tour;
  if (*replayOption) options.replay = replay;
  if (*windowOption) {
    // The option's check has already run ParseWindowSize on this same text, so the result holds a
    // value.
    const PixelSize size = *ParseWindowSize(windowSize);
    options.windowSize = std::pair{size.width, size.height};
  }

  // ---- flags that only make sense together ----
  struct Rule {
    bool broken;
    const char* message;
  };
  // Each condition is worked out while the table is built, before --tour and --replay switch on
  // headless, which is why the first rule names both as exceptions.
  const Rule rules[] = {
      {options.fast && !options.headless && !options.tour && !options.replay, "--fast needs --headless"},
      {options.replay && options.autoplay, "--replay plays a recorded round; leave out --autoplay"},
      {options.replay && options.script, "--replay plays a recorded round; leave out --script"},
      {options.replay && (options.tour || options.demo),
       "--replay plays a recorded round; leave out --tour and --demo"},
      {*offerOption && !options.autoplay, "--autoplay-offer needs --autoplay"},
      {*skillOption && !options.autoplay, "--autoplay-skill needs --autoplay"},
      {*seedOption && !options.autoplay, "--autoplay-seed needs --autoplay"},
      {options.screenshotEvery > 0 && !options.screenshot, "--screenshot-every needs --screenshot FILE.png"},
      {options.tour && options.screenshot, "--tour writes its own screenshots; leave out --screenshot"},
      {options.tour && options.demo, "--tour visits the game's screens; leave out --demo"},
      // Two games play each other over the network: they share no clock but the real one.
      {options.fast && ParseAutoplayMode(options.autoplayMode) == AutoplayMode::TwoPlayers,
       "--autoplay-mode two-players runs on the real clock; leave out --fast"},
  };
  // The first broken rule in table order is the only one reported: "--replay r.swr --autoplay
  // --demo" complains about --autoplay alone.
  for (const Rule& rule : rules)
    if (rule.broken) return UsageError(rule.message);

  // A tour is a review run: no window, and the virtual clock so it takes seconds, not minutes.
  if (options.tour) options.headless = options.fast = true;
  // A replay checked as fast as it goes is not watched.
  if (options.replay && options.fast) options.headless = true;
  // This is the only path that fills `options`; `options` must not be read after the move.
  ParseResult result;
  result.options = std::move(options);
  return result;
}

void TakeLinkFrom(std::istream& in, AppOptions& options) {
  std::string link;
  // Input that ends before giving any character leaves the options as they were.
  if (!std::getline(in, link)) return;
  // getline drops only the '\n', so a line ending in "\r\n" still carries its '\r'. Trailing
  // spaces go too, in any mix: "link \r" becomes "link". Leading spaces and tabs stay.
  while (!link.empty() && (link.back() == '\r' || link.back() == ' '))
    link.pop_back();
  // A blank first line counts as no link; later lines are not tried.
  if (link.empty()) return;
  std::vector<std::string> urls;
  urls.reserve(options.urls.size() + 1);
  // The link goes in front of the command line's URLs, which keep their order: link L with A and B
  // gives L, A, B.
  urls.push_back(std::move(link));
  for (std::string& url : options.urls)
    urls.push_back(std::move(url));
  options.urls = std::move(urls);
}

}  // namespace app
