// The development keys (B: a test payment popup; L and K: +25 Exp and +25 backend coins in the
// scene flow) are tools for the people who make the game: they work only in a build configured
// with SWITCHBACK_DEV_KEYS or when the game was started with --dev, never in a player's game.
#pragma once

namespace OrvikSDK {

class DeveloperKeys {
 public:
  DeveloperKeys() = delete;

  static bool Enabled() { return enabled_; }
  static void Enable(bool enabled) { enabled_ = enabled; }

 private:
#ifdef SWITCHBACK_DEV_KEYS
  static inline bool enabled_ = true;
#else
  static inline bool enabled_ = false;
#endif
};

}  // namespace OrvikSDK
