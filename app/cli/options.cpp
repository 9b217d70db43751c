#include "app/cli/options.h"

#include <CLI/CLI.hpp>

#include "app/cli/autoplay_mode.h"
#include "app/cli/autoplay_skill.h"

namespace app {

ParseResult ParseCommandLine(int argc, const char* const* argv) {
  CLI::App cli{"Switchback: a zig-zag arcade game", "switchback"};
  cli.set_version_flag("--version", std::string("switchback ") + SWITCHBACK_VERSION);
  AppOptions options;
  std::string dataDir, configFile;
  double seconds = 0;

  cli.add_flag("--headless", options.headless, "Run without a window (frames are drawn into memory)");
  cli.add_flag("--fast", options.fast,
               "With --headless: a virtual clock that runs frames as fast as the CPU allows");
  cli.add_flag("--demo", options.demo, "Open the engine demo scene instead of the game");
  cli.add_flag("--autoplay", options.autoplay,
               "A built-in player plays rounds (menu, round, game over) and prints a line per round");
  cli.add_option("--autoplay-offer", options.autoplayOffer,
                 "With --autoplay: what the player answers a continue offer with (pay falls back to decline "
                 "when the backend refuses)")
      ->check(CLI::IsMember({"decline", "pay", "ad"}));
  auto* modeOption =
      cli.add_option("--autoplay-mode", options.autoplayMode,
                     "What the built-in player does: single (rounds), store (buy and select a skin, then "
                     "rounds) or two-players; implies --autoplay")
          ->check(CLI::IsMember(
              std::vector<std::string>(std::begin(kAutoplayModeNames), std::end(kAutoplayModeNames))));
  cli.add_option("--autoplay-skill", options.autoplaySkill,
                 "With --autoplay: how the player steers: perfect (never misses) or human (a person's "
                 "reaction time, sees only the screen, sometimes taps late or twice)")
      ->check(CLI::IsMember(
          std::vector<std::string>(std::begin(kAutoplaySkillNames), std::end(kAutoplaySkillNames))));
  uint64_t seed = 0;
  auto* seedOption =
      cli.add_option("--autoplay-seed", seed,
                     "With --autoplay: seeds the human player and the game's random numbers, so a "
                     "run can be repeated")
          ->check(CLI::NonNegativeNumber);
  auto* secondsOption =
      cli.add_option("--seconds", seconds, "Quit after S seconds of game time")->check(CLI::PositiveNumber);
  auto* dataOption =
      cli.add_option("--data-dir", dataDir, "Folder for the game's files (default: XDG folders)");
  auto* configOption =
      cli.add_option("--config", configFile, "Deployment settings file")->check(CLI::ExistingFile);
  std::string script, screenshot;
  auto* scriptOption =
      cli.add_option("--script", script, "Play the timed taps, clicks and keys of an input script")
          ->check(CLI::ExistingFile);
  auto* shotOption = cli.add_option("--screenshot", screenshot, "Write a PNG of the last frame to FILE");
  cli.add_option("--screenshot-every", options.screenshotEvery,
                 "With --screenshot: write FILE-0001.png, FILE-0002.png ... every S seconds")
      ->check(CLI::PositiveNumber);
  cli.add_option("url", options.urls, "A link that opens the game (the launcher passes one)");

  ParseResult result;
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.output = cli.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    result.output = std::string("switchback ") + SWITCHBACK_VERSION + "\n";
    return result;
  } catch (const CLI::ParseError& e) {
    result.exitCode = e.get_exit_code() == 0 ? 2 : e.get_exit_code();
    result.output = std::string("switchback: ") + e.what() + "\nRun with --help for the options.\n";
    result.outputIsError = true;
    return result;
  }
  if (options.fast && !options.headless) {
    result.exitCode = 2;
    result.output = "switchback: --fast needs --headless\n";
    result.outputIsError = true;
    return result;
  }
  if (*modeOption) options.autoplay = true;
  if (*seedOption) options.autoplaySeed = seed;
  if (*secondsOption) options.seconds = seconds;
  if (*dataOption) options.dataDir = dataDir;
  if (*configOption) options.configFile = configFile;
  if (*scriptOption) options.script = script;
  if (*shotOption) options.screenshot = screenshot;
  if (options.screenshotEvery > 0 && !options.screenshot) {
    result.exitCode = 2;
    result.output = "switchback: --screenshot-every needs --screenshot FILE\n";
    result.outputIsError = true;
    return result;
  }
  result.options = std::move(options);
  return result;
}

}  // namespace app
