// Lives: a count against a maximum that gives one life back every `waitingTimer` seconds while it
// is below the maximum. Its clock is the date the backend's health endpoint reports (read with the
// pattern and zone of date_text.h). Count and dates are game-configuration entries ("CurrentLives",
// "NextLiveTime", "LastLiveTime", "MaxLives"). Shows "3/5", a countdown ("{0:00}:{1:00}", or
// "Full") and a bar.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/render/scene/animator.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/data/date_text.h"

class LivesManager : public engine::Component {
 public:
  static inline engine::Ref<LivesManager> Instance;

  engine::Ref<engine::Text> CurrrentLivesText;
  engine::Ref<engine::Text> TimerText;
  engine::Ref<engine::Slider> LifeCountBackground;
  engine::Ref<engine::Animator> LifeIcon;             // bool parameter "IsRestoring"
  engine::Ref<engine::SceneObject> MarketplacePanel;  // not used here

  std::int32_t maxLives = 5;
  std::int32_t currentLives = 0;
  std::int32_t waitingTimer = 180;
  std::int32_t waitingTimerNonChange = 180;
  DateTime nextLiveTime = MinDateTime();
  DateTime lastLiveTime = MinDateTime();
  DateTime dateTimeCont = MinDateTime();
  std::string _tempdateCont;
  bool isRestoring = false;
  bool makeIt = false;

  void UseLives(std::int32_t amount);
  void BuyLives(std::int32_t amount);
  void SliderUpdate() {}
  void Load();
  void Save();

  // The 19 date characters of a health answer, starting at index 47; empty when it is shorter.
  static std::string DateFromHealthAnswer(const std::string& body);

  void OnCreate() override { Instance = this; }
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFirstFrame() override;

 private:
  engine::Routine Restoring();
  engine::Routine FetchClock();
  void StartRestoring();
  void UpdateLives();
  void UpdateLivesTimer();

  engine::Event<>::ListenerId loadedListener_ = 0;
};
