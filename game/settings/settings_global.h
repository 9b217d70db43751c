// Screen-shape classes by aspect ratio (named after the phones that made them familiar; they
// apply to any device and window), and the class the device was last recognised as.
#pragma once

class SettingsGlobal {
 public:
  enum class DeviceType { iPad = 0, iPhoneClassic = 1, iPhoneModern = 2 };

  // r = long side / short side: up to 1.5 iPad, up to 1.8 iPhoneClassic, else iPhoneModern.
  static DeviceType DeviceTypeFor(int width, int height);
  // Stores the class of this screen under "_deviceType" and saves the preferences store.
  static DeviceType RecogniseDeviceType(int width, int height);
  // The stored class; a missing entry reads 0 (iPad).
  static DeviceType GetCurrentDeviceType();
};
