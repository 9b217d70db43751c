// Energy: a game start costs one point; one point comes back every `restoreDuration` seconds of the
// backend's clock while the count is below the maximum. The count and the two claim dates are
// game-configuration entries ("currentEnergy", "nextEnergyClaimTime", "lastEnergyClaimTime").
// Shows the count, a countdown ("{0:D2}:{1:D1}", or "Full") and a bar. Reached through Instance().
//
// The clock is the backend's time, fetched every 1.5 s of scaled time; before the first answer it
// is the minimum date-time, so nothing regenerates offline. Dates are read and written with the
// pattern and zone of date_text.h.
#pragma once

#include <cstdint>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/render/scene/animator.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/common/singleton.h"
#include "game/data/date_text.h"

class Energy : public Singleton<Energy> {
 public:
  static constexpr double kLoadPeriod = 1.5;

  engine::Ref<engine::Text> energyText;
  engine::Ref<engine::Text> timerText;
  engine::Ref<engine::Slider> LifeCountBackground;
  engine::Ref<engine::Animator> LifeIcon;  // not driven here
  engine::Ref<engine::SceneObject> MarketplacePanel;

  std::int32_t maxEnergy = 5;
  std::int32_t currentEnergy = 0;
  std::int32_t restoreDuration = 480;
  DateTime currentTime = MinDateTime();
  DateTime nextEnergyTime = MinDateTime();
  DateTime lastEnergyTime = MinDateTime();
  bool isRestoring = false;
  bool makeIt = false;

  void UseEnergy(std::int32_t amount);
  void BuyEnergy(std::int32_t amount);
  void SliderUpdate() {}

  // Fetches the backend time and re-reads the count and the dates.
  void Load();

  void OnActivate() override;
  void OnDeactivate() override;
  void OnFirstFrame() override;

 private:
  engine::Routine Restoring();
  void StartRestoring();
  void UpdateEnergy();
  void UpdateEnergyTimer();
  void StoreEnergy();
  void StoreDate(std::string_view key, const std::string& text);
  // An empty "lastEnergyClaimTime" counts as the backend time at the moment it is used.
  DateTime LastEnergyTime() const { return lastEnergyEmpty_ ? currentTime : lastEnergyTime; }

  bool lastEnergyEmpty_ = true;
  engine::Event<>::ListenerId loadedListener_ = 0;
};
