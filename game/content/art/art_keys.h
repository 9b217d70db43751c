// Names of every generated image. Components ask the ArtLibrary for these.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace game::art::keys {

// The runner: skin 0 is the default look, 1..4 the other local skins; frames 0..2 make a bounce.
inline constexpr int kSkinCount = 5;
inline constexpr int kCharacterFrames = 3;
std::string_view Character(int skin, int frame);

// Round objects
inline constexpr std::string_view kEnemySpiky = "enemy_spiky";    // Enemy1
inline constexpr std::string_view kEnemyHorned = "enemy_horned";  // Enemy2
inline constexpr std::string_view kCoin = "coin";                 // gold, Exp
inline constexpr std::string_view kToken = "token";               // pink gem, backend coins
inline constexpr std::string_view kParticleDot = "particle_dot";  // soft white dot, tint it
inline constexpr std::string_view kParticleSpark = "particle_spark";
inline constexpr std::string_view kDestroySweep = "destroy_sweep";  // glowing band of the Destroy buff

// Background (both tile vertically; draw the near layer over the far one)
inline constexpr std::string_view kBackgroundFar = "background_far";
inline constexpr std::string_view kBackgroundNear = "background_near";
// The two layers already laid one over the other (the near one fully, or at 70 % for the menus'
// backdrop): one opaque copy per frame instead of a copy and a full-screen blend. The round's
// (kBackground) is its square tile, kRoundTile pixels a side.
inline constexpr std::string_view kBackground = "background";
inline constexpr int kRoundTile = 960;
inline constexpr std::string_view kBackgroundMenu = "background_menu";
inline constexpr std::string_view kWallLeft = "wall_left";
inline constexpr std::string_view kWallRight = "wall_right";

// Icons
inline constexpr std::string_view kIconClone = "icon_clone";
inline constexpr std::string_view kIconDestroy = "icon_destroy";
inline constexpr std::string_view kIconEnergy = "icon_energy";
inline constexpr std::string_view kIconHeart = "icon_heart";
inline constexpr std::string_view kIconClose = "icon_close";
inline constexpr std::string_view kIconPause = "icon_pause";
inline constexpr std::string_view kIconPlay = "icon_play";
inline constexpr std::string_view kIconSettings = "icon_settings";
inline constexpr std::string_view kIconTick = "icon_tick";
inline constexpr std::string_view kIconCross = "icon_cross";
inline constexpr std::string_view kSpinner = "spinner";  // rotate it while waiting
inline constexpr std::string_view kIconMusic = "icon_music";
inline constexpr std::string_view kIconSound = "icon_sound";
inline constexpr std::string_view kIconTrophy = "icon_trophy";  // leaderboard
inline constexpr std::string_view kIconShare = "icon_share";
inline constexpr std::string_view kIconStar = "icon_star";  // rate the game
inline constexpr std::string_view kIconHome = "icon_home";
inline constexpr std::string_view kIconArrow = "icon_arrow";  // points right; mirror it for left
inline constexpr std::string_view kIconLock = "icon_lock";    // skins not owned yet
inline constexpr std::string_view kIconShop = "icon_shop";
inline constexpr std::string_view kIconVersus = "icon_versus";  // two-player mode
inline constexpr std::string_view kIconTap = "icon_tap";        // "tap to turn" hint

// Interface pieces (the sliced ones carry their nine-slice insets)
inline constexpr std::string_view kButton = "button";  // warm primary button, sliced
inline constexpr std::string_view kButtonPressed = "button_pressed";
inline constexpr std::string_view kButtonAlt = "button_alt";  // mint secondary button, sliced
inline constexpr std::string_view kButtonAltPressed = "button_alt_pressed";
inline constexpr std::string_view kButtonRound = "button_round";  // round icon button
inline constexpr std::string_view kButtonRoundPressed = "button_round_pressed";
inline constexpr std::string_view kBoosterBack = "booster_back";    // disc shown with a radial fill
inline constexpr std::string_view kBoosterFrame = "booster_frame";  // ring drawn over it
inline constexpr std::string_view kBadge = "badge";                 // counter bubble
inline constexpr std::string_view kPanel = "panel";                 // dark panel, sliced
inline constexpr std::string_view kPopup = "popup";                 // light popup, sliced
inline constexpr std::string_view kHudPill = "hud_pill";            // score and balance backs, sliced
inline constexpr std::string_view kToggleOn = "toggle_on";
inline constexpr std::string_view kToggleOff = "toggle_off";
inline constexpr std::string_view kSliderTrack = "slider_track";  // sliced
inline constexpr std::string_view kSliderFill = "slider_fill";    // sliced
inline constexpr std::string_view kSliderKnob = "slider_knob";
inline constexpr std::string_view kAdOverlay = "ad_overlay";  // full-screen back of an advertisement
inline constexpr std::string_view kLogo = "logo";

// Every key above with the pixel size its image is painted at.
struct KeySize {
  std::string_view key;
  int width;
  int height;
};
std::span<const KeySize> All();

}  // namespace game::art::keys
