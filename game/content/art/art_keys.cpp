/*
 * Lists picture keys with their pixel sizes and picks the runner's key for a skin and frame. The
 * runner's names and the other keys sit in two constant tables, joined at compile time into the
 * list All() returns; Character() indexes the first table directly.
 */
#include "game/content/art/art_keys.h"

#include "game/content/art/settings_art_keys.h"

namespace game::art::keys {
namespace {

// Grouped by skin, frames in order, because Character() computes the position: skin 2, frame 1 is
// 2 * 3 + 1 = 7, character_s2_f1.
constexpr std::array<std::string_view, kSkinCount* kCharacterFrames> kCharacters = {
    "character_s0_f0", "character_s0_f1", "character_s0_f2", "character_s1_f0", "character_s1_f1",
    "character_s1_f2", "character_s2_f0", "character_s2_f1", "character_s2_f2", "character_s3_f0",
    "character_s3_f1", "character_s3_f2", "character_s4_f0", "character_s4_f1", "character_s4_f2"};

// The count is written by hand: an entry too many fails to compile, but one too few leaves an
// empty key sized 0 x 0 at the end.
constexpr std::array<KeySize, 59> kOthers = {{
    {kEnemySpiky, 112, 112},
    {kEnemyHorned, 112, 112},
    {kCoin, 64, 64},
    {kToken, 64, 64},
    {kParticleDot, 32, 32},
    {kParticleSpark, 48, 48},
    {kDestroySweep, 256, 64},
    {kBackgroundFar, 540, 960},
    {kBackgroundNear, 540, 960},
    {kBackground, kRoundTile, kRoundTile},
    {kBackgroundMenu, 540, 960},
    {kWallLeft, 40, 240},
    {kWallRight, 40, 240},
    {kIconClone, 96, 96},
    {kIconDestroy, 96, 96},
    {kIconEnergy, 64, 64},
    {kIconHeart, 64, 64},
    {kIconClose, 64, 64},
    {kIconPause, 64, 64},
    {kIconPlay, 64, 64},
    {kIconSettings, 64, 64},
    {kIconTick, 96, 96},
    {kIconCross, 96, 96},
    {kSpinner, 96, 96},
    {kButton, 96, 96},
    {kButtonPressed, 96, 96},
    {kButtonAlt, 96, 96},
    {kButtonAltPressed, 96, 96},
    {kButtonRound, 96, 96},
    {kButtonRoundPressed, 96, 96},
    {kBoosterBack, 128, 128},
    {kBoosterFrame, 128, 128},
    {kBadge, 40, 40},
    {kPanel, 128, 128},
    {kPopup, 160, 160},
    {kHudPill, 96, 48},
    {kToggleOn, 96, 48},
    {kToggleOff, 96, 48},
    {kSliderTrack, 64, 24},
    {kSliderFill, 64, 24},
    {kSliderKnob, 48, 48},
    {kIconMusic, 64, 64},
    {kIconSound, 64, 64},
    {kIconTrophy, 64, 64},
    {kIconShare, 64, 64},
    {kIconStar, 64, 64},
    {kIconHome, 64, 64},
    {kIconArrow, 64, 64},
    {kIconLock, 64, 64},
    {kIconShop, 64, 64},
    {kIconVersus, 64, 64},
    {kIconTap, 64, 64},
    {kAdOverlay, 270, 480},
    {kLogo, 256, 256},
    {kDeviceTablet, 124, 156},
    {kDevicePhoneClassic, 92, 160},
    {kDevicePhoneModern, 84, 168},
    {kSwitchTrack, 100, 48},
    {kSwitchKnob, 44, 44},
}};

// Runner frames come first and get their size here, since their table holds names only: 15 + 59 =
// 74 entries.
constexpr auto kAll = [] {
  std::array<KeySize, kCharacters.size() + kOthers.size()> all{};
  std::size_t n = 0;
  for (auto k : kCharacters)
    all[n++] = {k, 96, 96};
  for (auto k : kOthers)
    all[n++] = k;
  return all;
}();

}  // namespace

std::string_view Character(int skin, int frame) {
  // Skin and frame fall back to 0 separately: skin 9, frame 2 gives character_s0_f2.
  if (skin < 0 || skin >= kSkinCount) skin = 0;
  if (frame < 0 || frame >= kCharacterFrames) frame = 0;
  return kCharacters[static_cast<std::size_t>(skin * kCharacterFrames + frame)];
}

// The list has static lifetime, so the view stays valid throughout the run.
std::span<const KeySize> All() {
  return kAll;
}

}  // namespace game::art::keys
