// A world holding one two-player match as the round scene builds it, with physics and a virtual
// clock, but no room: the round plays on alone. The HUD
// pieces the controller uses (tap area, pause button and label, result panels) are plain objects.
#pragma once

#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"
#include "engine/physics/physics_world_2d.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/multiplayer/game_controller_multiplayer.h"
#include "game/multiplayer/match_builder.h"
#include "game/multiplayer/match_names.h"
#include "game/multiplayer/match_sounds.h"
#include "game/multiplayer/pause_controller_multiplayer.h"

namespace match_test {

// Plays nothing and counts the calls instead, so a test can check that a sound was asked for and
// how often.
struct CountingSounds : game::MatchSounds {
  int switches = 0, smash1 = 0, smash2 = 0, coins = 0, clicks = 0, gameMusic = 0;
  void PlaySoundSwitch() override { ++switches; }
  void PlaySoundSmash1() override { ++smash1; }
  void PlaySoundSmash2() override { ++smash2; }
  void PlaySoundCoin() override { ++coins; }
  void PlaySoundButtonClick() override { ++clicks; }
  void PlayGameMusic() override { ++gameMusic; }
};

// Owns the world and keeps pointers to the pieces a test looks at or presses. They are filled in
// when the "Match" scene is built, so they are null until Load() has run.
class MatchWorld {
 public:
  // `loadNow` false: the caller loads the match with Load() (after joining a room, say).
  explicit MatchWorld(game::MatchSettings settings = Quiet(), int startCoins = 0, bool loadNow = true) {
    // Random, Prefs, Screen and Time are global and outlive a test, so each world sets them
    // afresh. The seed makes runs repeatable, and the coins must be stored after DeleteAll() or
    // they would be wiped.
    engine::Random::InitState(11);
    engine::Prefs::DeleteAll();
    engine::Prefs::SetInt("coin", startCoins);
    engine::Screen::SetSize(540, 960);
    engine::Time::SetTimeScale(1);
    // The builder runs later, in Load(), so it holds the settings by value. It also holds `this`,
    // so a MatchWorld must stay at one address.
    world.Scenes().Register("Match", [this, settings](engine::World& w) {
      // Made before the match because BuildMatch() takes it.
      sounds = &w.CreateObject(game::MatchSounds::kObjectName).AddComponent<CountingSounds>();
      match = game::BuildMatch(w, sounds, settings);
      // Not handed to the match below, unlike the other pieces; it carries the shared name from
      // match_names, which has to stay.
      engine::SceneObject& tap = w.CreateObject(game::match_names::kMovementButton);
      movement = &tap.AddComponent<engine::Button>();
      pauseCanvas = &w.CreateObject("CanvasPause");
      pauseCanvas->SetActive(false);
      pauseLabel = &w.CreateObject("PauseText").AddComponent<engine::Text>();
      pauseButton = &w.CreateObject("ButtonPause").AddComponent<engine::Button>();
      winPanel = &w.CreateObject("WinPanel");
      winPanel->SetActive(false);
      losePanel = &w.CreateObject("LosePanel");
      losePanel->SetActive(false);
      departurePanel = &w.CreateObject("DeparturePanel");
      departurePanel->SetActive(false);
      departureTitle = &departurePanel->AddComponent<engine::Text>();
      // The HUD is wired after BuildMatch() but before Load() runs the first frame. The pause
      // countdown is written to the label set as pauseCooldownText.
      game::GameControllerMultiplayer& c = *match.controller;
      c.pauseCooldownText = pauseLabel;
      c.pauseButton = pauseButton;
      c.winPanel = winPanel;
      c.losePanel = losePanel;
      c.departurePanel = departurePanel;
      c.departureTitle = departureTitle;
      match.pause->canvasPause = pauseCanvas;
    });
    if (loadNow) Load();
  }
  void Load() {
    world.LoadSceneNow("Match");
    // One frame runs here, so a test begins with the entry price taken and the character already
    // present.
    world.RunFrames(1);
  }
  // A test may end while paused or after a result, with the global time scale at 0; the next one
  // must not inherit that.
  ~MatchWorld() { engine::Time::SetTimeScale(1); }

  static game::MatchSettings Quiet() {
    game::MatchSettings s;
    s.background = false;
    return s;
  }
  // A match with nothing spawned (the field starts far below).
  static game::MatchSettings EmptyField() {
    game::MatchSettings s = Quiet();
    // The character starts at y = 9 and descends for only a few seconds in these tests, so it
    // never comes near this height.
    s.generationStartPosition = -100000;
    return s;
  }

  game::GameControllerMultiplayer& Controller() { return *match.controller; }
  void Frames(int n) { world.RunFrames(n); }
  // Advances the virtual clock, not the scaled one: pauses and cooldowns run on even at time scale
  // 0.
  void Seconds(double s) { world.RunFor(s); }
  int Tagged(const char* tag) {
    std::vector<engine::SceneObject*> out;
    world.FindAllWithTag(tag, out);
    return static_cast<int>(out.size());
  }

  // The order matters: the world is built on the clock and the physics on the world, and they are
  // destroyed in reverse.
  engine::VirtualClock clock;
  engine::World world{clock};
  engine::PhysicsWorld2D physics{world};
  game::MatchObjects match;
  CountingSounds* sounds = nullptr;
  engine::Button* movement = nullptr;
  engine::SceneObject* pauseCanvas = nullptr;
  engine::Text* pauseLabel = nullptr;
  engine::Button* pauseButton = nullptr;
  engine::SceneObject* winPanel = nullptr;
  engine::SceneObject* losePanel = nullptr;
  engine::SceneObject* departurePanel = nullptr;
  engine::Text* departureTitle = nullptr;
};

}  // namespace match_test
