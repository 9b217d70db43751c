// The names the game finds scene objects by, each written once: tags (set on the round's objects
// and templates, compared in contacts, searched with FindWithTag) and object names (searched with
// World::Find, or pressed by name in input scripts and the autoplay player). Arrays, so that they
// pass as text to both std::string and std::string_view parameters.
#pragma once

namespace game::tags {

inline constexpr char kPlayer[] = "Player";
inline constexpr char kClone[] = "Clone";
inline constexpr char kEnemy[] = "Enemy";
inline constexpr char kCoin[] = "Coin";
inline constexpr char kPreOVK[] = "preOVK";
inline constexpr char kWall[] = "Wall";

}  // namespace game::tags

namespace game::object_names {

inline constexpr char kGameController[] = "GameController";      // the round's controller
inline constexpr char kButtonStart[] = "ButtonStart";            // the menu's play button
inline constexpr char kAnimationHolder[] = "AnimationHolder";    // under the camera, for scene fades
inline constexpr char kXPIndicatorError[] = "XPIndicatorError";  // the result screen's Exp warning
inline constexpr char kActionButton[] = "ActionButton";          // the status popup's button

}  // namespace game::object_names
