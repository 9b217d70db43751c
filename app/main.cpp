// switchback: the game's entry point. Parses the command line, prepares the folders and the log,
// builds the world and runs the loop.
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "app/autoplay/autoplay_bot.h"
#include "app/autoplay/autoplay_store.h"
#include "app/autoplay/autoplay_two_players.h"
#include "app/autoplay/login_watch.h"
#include "app/cli/argument_scrub.h"
#include "app/cli/autoplay_mode.h"
#include "app/cli/options.h"
#include "app/config/ad_settings.h"
#include "app/config/deployment_settings.h"
#include "app/demo/demo_scene.h"
#include "app/loop/answer_wait.h"
#include "app/loop/main_loop.h"
#include "app/paths/app_paths.h"
#include "app/paths/throwaway_folder.h"
#include "app/replays/replay_keeper.h"
#include "app/replays/replay_playback.h"
#include "app/scenes/leaderboard_scene.h"
#include "app/scenes/register_scenes.h"
#include "app/scenes/start_scene.h"
#include "app/services/app_services.h"
#include "app/tour/tour_guide.h"
#include "engine/core/application.h"
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/device/deep_link_channel.h"
#include "engine/http/http_client.h"
#include "engine/http/url_policy.h"
#include "sdk/manager/developer_keys.h"

namespace {

// The host of "scheme://host[:port]/..." ("" when the text has no "://").
std::string HostOf(const std::string& url) {
  const size_t start = url.find("://");
  if (start == std::string::npos) return "";
  std::string rest = url.substr(start + 3);
  rest = rest.substr(0, rest.find('/'));
  if (!rest.empty() && rest.front() == '[') return rest.substr(0, rest.find(']') + 1);
  return rest.substr(0, rest.find(':'));
}

}  // namespace

int main(int argc, char** argv) {
  app::ParseResult parsed = app::ParseCommandLine(argc, argv);
  if (!parsed.options) {
    std::fputs(parsed.output.c_str(), parsed.outputIsError ? stderr : stdout);
    return parsed.exitCode;
  }
  // The arguments are copied now: a launch token among them leaves the process list at once.
  app::ScrubTokensFromArguments(argc, argv);
  app::AppOptions& options = *parsed.options;
  if (options.linkFromStdin) app::TakeLinkFrom(std::cin, options);

  std::string error;
  // The tour plays a round, spends energy and pays for a match: without a data folder of its own
  // it runs in a throwaway one, so the player's preferences and stored login stay as they were.
  std::optional<app::ThrowawayFolder> tourData;
  if (options.tour && !options.dataDir) {
    tourData = app::ThrowawayFolder::Make("switchback-tour-", error);
    if (!tourData) {
      std::fprintf(stderr, "switchback: %s\n", error.c_str());
      return 1;
    }
    options.dataDir = tourData->Path();
  }
  app::AppPaths paths = app::ResolvePaths(options.dataDir);
  if (!app::CreatePaths(paths, error)) {
    std::fprintf(stderr, "switchback: %s\n", error.c_str());
    return 1;
  }
  // A link given to a second start goes to the game already running, and this start ends.
  std::string launchUrl;
  for (const auto& arg : options.urls) {
    if (engine::LooksLikeUrl(arg)) {
      launchUrl = arg;
      break;
    }
  }
  if (!launchUrl.empty() && engine::DeepLinkChannel::HandOver(app::DeepLinkSocketFor(paths), launchUrl)) {
    std::puts("switchback: the link was handed to the running game");
    return 0;
  }

  engine::log::OpenFile(paths.LogFile());
  // A recorded round is played again on its own, without settings, backend or login.
  if (options.replay) {
    const int code = app::PlayReplayFile(options, paths);
    engine::log::Flush();
    return code;
  }

  // Deployment settings: --config, else the user's config file when there is one, then the
  // environment. The game needs them; the engine demo runs without.
  std::optional<std::filesystem::path> configFile = options.configFile;
  if (!configFile && std::filesystem::exists(paths.config / "config.json"))
    configFile = paths.config / "config.json";
  app::DeploymentSettingsOrError deployment = app::LoadDeploymentSettings(configFile);
  // A backend on this machine is reachable without a network (local play).
  bool backendOnThisMachine = false;
  if (deployment.settings) {
    app::ApplyDeploymentSettings(*deployment.settings);
    backendOnThisMachine = engine::IsLoopbackHost(HostOf(deployment.settings->BaseURL));
  } else if (!options.demo) {
    std::fprintf(stderr, "switchback: %s\n", deployment.error.c_str());
    return 2;
  }
  engine::Application::SetProductInfo("Switchback", SWITCHBACK_VERSION);
  if (options.dev) OrvikSDK::DeveloperKeys::Enable(true);
  engine::log::Info("switchback {} starting ({}{})", SWITCHBACK_VERSION,
                    options.headless ? "headless" : "window", options.fast ? ", fast" : "");
  engine::log::Info("settings assets: {}", engine::Resources::Root().string());

  std::unique_ptr<engine::Clock> clock;
  if (options.fast)
    clock = std::make_unique<engine::VirtualClock>();
  else
    clock = std::make_unique<engine::RealClock>();
  engine::World world(*clock);
  // Whole 240ths of a second per frame: a steady frame rate gives frames of one length, which a
  // round's recording stores as runs.
  world.SetFrameTicks(240);
  app::ReplayKeeper replays(paths.state / "replays");
  app::AppServices services(world, paths, launchUrl, options.headless, backendOnThisMachine);
  app::PresenterOptions presentation;
  presentation.headless = options.headless;
  if (options.screenshot) presentation.screenshot = *options.screenshot;
  presentation.screenshotEvery = options.screenshotEvery;
  presentation.windowSize = options.windowSize;
  presentation.screenshotFolder = paths.state / "screenshots";
  presentation.generatedFolder = app::GeneratedAssetsFolder(paths);
  if (!services.OpenPresentation(presentation, error)) {
    std::fprintf(stderr, "switchback: %s\n", error.c_str());
    return 1;
  }
  if (options.script) {
    engine::InputScript script;
    if (!engine::LoadInputScript(*options.script, script, error)) {
      std::fprintf(stderr, "switchback: %s\n", error.c_str());
      return 2;
    }
    services.PlayScript(std::move(script));
  }
  // Rewarded ads come from the local test network on this platform.
  engine::ads::LocalTestAdNetwork ads(world, deployment.settings
                                                 ? app::TestAdOptionsFrom(*deployment.settings)
                                                 : engine::ads::LocalTestAdOptions{});
  engine::ads::AdNetwork::Use(&ads);
  // Leaderboards: the local backend's boards; the service's own view is the board screen.
  engine::DesktopLeaderboards leaderboards(engine::HttpClient::Shared(), app::LeaderboardServiceOptions());
  engine::LeaderboardService::Use(&leaderboards);
  // A built-in player for unattended runs; it acts through the same taps and clicks as a person.
  std::optional<app::AutoplayBot> autoplay;
  std::optional<app::StoreAutoplay> storeVisit;
  std::optional<app::TwoPlayerAutoplay> twoPlayers;
  if (options.autoplay && app::ParseAutoplayMode(options.autoplayMode) == app::AutoplayMode::TwoPlayers) {
    twoPlayers.emplace(world);
  } else if (options.autoplay) {
    autoplay.emplace(world);
    autoplay->SetOfferChoice(
        app::ParseOfferChoice(options.autoplayOffer).value_or(app::OfferChoice::Decline));
    autoplay->SetSkill(app::ParseAutoplaySkill(options.autoplaySkill).value_or(app::AutoplaySkill::Perfect),
                       options.autoplaySeed.value_or(1));
    if (options.autoplaySeed) engine::Random::InitState(*options.autoplaySeed);
    if (app::ParseAutoplayMode(options.autoplayMode) == app::AutoplayMode::Store) {
      storeVisit.emplace(world);
      autoplay->HoldOff([&storeVisit] { return !storeVisit->Done(); });
    }
  }

  // Unattended runs end at once, saying why, when the game cannot log in.
  std::optional<app::AutoplayLoginWatch> loginWatch;
  if (options.autoplay) loginWatch.emplace(world, !launchUrl.empty());

  // The screen tour walks through every screen, one PNG each, and then quits.
  std::optional<app::TourGuide> tour;
  if (options.tour) tour.emplace(world, *services.Presentation(), *options.tour, app::TourStops());

  if (options.demo) {
    app::RegisterDemoScene(world);
    world.LoadSceneNow(app::kDemoSceneName);
  } else {
    RegisterGameScenes(world);
    world.LoadSceneNow(app::kStartSceneName);
  }

  app::LoopOptions loop{options.seconds, !options.fast, {}};
  app::AnswerWaitBudget answerWait;
  if (options.fast) {
    // Virtual time must not run ahead of the backend: before each frame, wait (in real time,
    // within a bound for the whole run) for the requests in flight.
    loop.beforeVirtualFrame = [&answerWait, &world] {
      app::WaitForAnswers(engine::HttpClient::Shared(), answerWait, world.Time().unscaledTime);
    };
  }
  long frames = app::RunMainLoop(world, loop);
  engine::LeaderboardService::Use(nullptr);
  engine::log::Info("switchback: quit after {} frames, {:.2f} s of game time", frames,
                    world.Time().unscaledTime);
  services.Finish();
  engine::log::Flush();
  if (loginWatch && loginWatch->Failed()) return app::AutoplayLoginWatch::kExitCode;
  return 0;
}
