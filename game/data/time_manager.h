// The daily token allowance: when a screen holding a TimeManager starts, it fetches the backend's
// time and, on the first start of a calendar day (compared by day of the month, in UTC, against
// "PreviousDay"), sets "CollectableCoinAmount" to `coinDaily`. What was left is overwritten.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "game/data/date_text.h"

class TimeManager : public engine::Component {
 public:
  static inline engine::Ref<TimeManager> Instance;

  DateTime dateTime = MinDateTime();
  std::int32_t prevDay = 0;
  std::int32_t coinDaily = 100;
  double timer = 0;
  bool getDay = false;

  // Fetches the backend time; on success stores it, logs it, calls `action` and starts the check.
  void GetTime(std::function<void(DateTime)> action);

  void OnCreate() override { Instance = this; }
  void OnFirstFrame() override;

 private:
  engine::Routine Daily();
  engine::Routine ReadDay();
};
