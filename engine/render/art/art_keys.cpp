/*
 * Holds the image names in compile-time tables and maps a skin and frame number to a character's
 * name. All() exposes the character names followed by the rest as one list.
 */
#include "engine/render/art/art_keys.h"

namespace engine::art::keys {
namespace {

// The order matters, because Character computes the index: all frames of one skin, then the next
// skin. With three frames, skin 2 frame 1 is entry 2 * 3 + 1 = 7, "character_s2_f1".
constexpr std::array<std::string_view, kSkinCount * kCharacterFrames> kCharacters = {
    "character_s0_f0", "character_s0_f1", "character_s0_f2", "character_s1_f0", "character_s1_f1",
    "character_s1_f2", "character_s2_f0", "character_s2_f1", "character_s2_f2", "character_s3_f0",
    "character_s3_f1", "character_s3_f2", "character_s4_f0", "character_s4_f1", "character_s4_f2"};

// The array size follows from the list, and kAll grows with it. A key not listed here does not
// appear in All().
constexpr std::array kOthers = {
    kEnemySpiky,   kEnemyHorned,   kCoin,        kToken,        kParticleDot,    kParticleSpark,
    kDestroySweep, kBackgroundFar, kBackgroundNear, kWallLeft,  kWallRight,      kIconClone,
    kIconDestroy,  kIconEnergy,    kIconHeart,   kIconClose,    kIconPause,      kIconPlay,
    kIconSettings, kIconTick,      kIconCross,   kSpinner,      kButton,         kButtonPressed,
    kButtonAlt,    kButtonAltPressed, kButtonRound, kButtonRoundPressed, kBoosterBack, kBoosterFrame,
    kBadge,        kPanel,         kPopup,       kHudPill,      kToggleOn,       kToggleOff,
    kSliderTrack,  kSliderFill,    kSliderKnob,  kAdOverlay,    kLogo};

constexpr auto kAll = [] {
  std::array<std::string_view, kCharacters.size() + kOthers.size()> all{};
  std::size_t n = 0;
  for (auto k : kCharacters) all[n++] = k;
  for (auto k : kOthers) all[n++] = k;
  return all;
}();

}  // namespace

// Each argument falls back to 0 on its own, so skin -1 with frame 1 gives "character_s0_f1".
std::string_view Character(int skin, int frame) {
  if (skin < 0 || skin >= kSkinCount) skin = 0;
  if (frame < 0 || frame >= kCharacterFrames) frame = 0;
  return kCharacters[static_cast<std::size_t>(skin * kCharacterFrames + frame)];
}

std::span<const std::string_view> All() { return kAll; }

}  // namespace engine::art::keys
