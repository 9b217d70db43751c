/*
 * Hands the configured link to the device services, or only logs when it is empty.
 */
#include "game/settings/rate_us_controller.h"

#include "engine/core/log.h"
#include "engine/device/device_services.h"

void RateUsController::Open() {
  if (link.empty()) {
    engine::log::Info("rate: no store link is set");
    return;
  }
  engine::DeviceServices::Current().OpenUrl(link);
}
