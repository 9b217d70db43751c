// A world holding one single-player round built by the game's own assembly, with physics, a
// virtual clock and a first-use player record (backend requests go to a client nobody polls, so
// the balance of a fatal contact never arrives unless a test delivers it).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/http/http_client.h"
#include "engine/input/screen.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/prefs/prefs.h"
#include "game/data/cheat_controller.h"
#include "game/round/round_builder.h"
#include "game/round/round_feedback.h"
#include "sdk/api/api_connection.h"

namespace round_test {

// Counts what the round asked the audio and haptics layer for.
struct CountingFeedback : game::RoundFeedback {
  int switches = 0, smash1 = 0, smash2 = 0, points = 0, clicks = 0, gameMusic = 0, menuMusic = 0;
  std::vector<game::RoundHaptic> haptics;
  void PlaySoundSwitch() override { ++switches; }
  void PlaySoundSmash1() override { ++smash1; }
  void PlaySoundSmash2() override { ++smash2; }
  void PlaySoundPoint() override { ++points; }
  void PlaySoundButtonClick() override { ++clicks; }
  void PlayGameMusic() override { ++gameMusic; }
  void PlayMenuMusic() override { ++menuMusic; }
  void Vibration(game::RoundHaptic type) override { haptics.push_back(type); }
};

class RoundWorld {
 public:
  // `prepare` runs inside the scene build, before the round is assembled (to seed the record).
  explicit RoundWorld(game::RoundSettings settings = {},
                      std::function<void(game::RoundSettings&)> adjust = {}) {
    engine::Random::InitState(7);
    engine::Resources::ClearCache();
    engine::Prefs::DeleteAll();
    engine::Screen::SetSize(540, 960);
    CheatController::IsCheating = false;
    OrvikSDK::ApiConnection::BaseURL = "http://127.0.0.1:9";
    OrvikSDK::ApiConnection::SetHttpClient(&http);
    if (adjust) adjust(settings);
    settings.feedback = &feedback;
    world.Scenes().Register("GameScene",
                            [this, settings](engine::World& w) { round = game::BuildRound(w, settings); });
    world.Scenes().Register("GameOverScene", [](engine::World&) {});
  }
  ~RoundWorld() {
    OrvikSDK::ApiConnection::SetHttpClient(nullptr);
    OrvikSDK::ApiConnection::BaseURL.clear();
    engine::Time::SetTimeScale(1);
  }
  void Start() { world.LoadSceneNow("GameScene"); }
  // One frame of 1/60 s (with the physics steps it holds).
  void Frames(int n) { world.RunFrames(n); }
  void Seconds(double s) { world.RunFor(s); }

  engine::HttpClient http;
  engine::VirtualClock clock;
  engine::World world{clock};
  engine::PhysicsWorld2D physics{world};
  CountingFeedback feedback;
  game::RoundObjects round;
};

}  // namespace round_test
