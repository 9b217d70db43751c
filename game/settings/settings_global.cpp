/*
 * Sorts a screen into a shape class and keeps the latest one in the preferences, where later calls
 * read it.
 */
#include "game/settings/settings_global.h"

#include <algorithm>

#include "engine/prefs/prefs.h"
#include "game/data/pref_keys.h"

SettingsGlobal::DeviceType SettingsGlobal::DeviceTypeFor(int width, int height) {
  // Dividing long by short side makes orientation irrelevant: 1080 x 1920 and 1920 x 1080 both
  // give 1.78, iPhoneClassic. The floor of 1 prevents a division by zero.
  const double shortSide = std::max(1, std::min(width, height));
  const double ratio = std::max(width, height) / shortSide;
  if (ratio <= 1.5) return DeviceType::iPad;
  if (ratio <= 1.8) return DeviceType::iPhoneClassic;
  return DeviceType::iPhoneModern;
}

SettingsGlobal::DeviceType SettingsGlobal::RecogniseDeviceType(int width, int height) {
  const DeviceType type = DeviceTypeFor(width, height);
  engine::Prefs::SetInt(PrefKeys::DeviceType, static_cast<int>(type));
  engine::Prefs::Save();
  return type;
}

SettingsGlobal::DeviceType SettingsGlobal::GetCurrentDeviceType() {
  const int stored = engine::Prefs::GetInt(PrefKeys::DeviceType);
  // A number outside the enum matches no class, so it falls back to iPad.
  if (stored < 0 || stored > 2) return DeviceType::iPad;
  return static_cast<DeviceType>(stored);
}
