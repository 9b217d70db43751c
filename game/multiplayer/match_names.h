// The names the multiplayer round's objects find each other by: networked copies carry no scene
// references, so they look these up when they wake.
#pragma once

namespace game::match_names {

inline constexpr const char* kController = "GameControllerMultiplayer";
inline constexpr const char* kGameValues = "GameValues";
inline constexpr const char* kMovementButton = "MovementButton";
inline constexpr const char* kPlayer = "Player";

// The networked templates, under the resource folder "NetworkObjects".
inline constexpr const char* kFolder = "NetworkObjects";
inline constexpr const char* kPlayerTemplate = "NetworkPlayer";
inline constexpr const char* kPlayerPath = "NetworkObjects/NetworkPlayer";
inline constexpr const char* kCoinPath = "NetworkObjects/Coin";
inline constexpr const char* kEnemyPathPrefix = "NetworkObjects/Enemy";  // + 1 or 2

// The round controller's scene view (the same object on every device).
inline constexpr unsigned kControllerViewId = 7;

}  // namespace game::match_names
