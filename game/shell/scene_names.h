// Scene names and build indices the game's code uses.
#pragma once

namespace SceneNames {

inline constexpr const char* MenuScene = "MenuScene";
inline constexpr const char* GameScene = "GameScene";
inline constexpr const char* GameOverScene = "GameOverScene";
inline constexpr const char* TutorialScene = "TutorialScene";
// The name the play button's tutorial redirect reacts to (the button's scene setting).
inline constexpr const char* TutorialTrigger = "GameSceneeee";

inline constexpr int MenuSceneIndex = 0;         // also where the waiting room's cancel goes
inline constexpr int MultiplayerRoundIndex = 7;  // loaded for every player of a room

}  // namespace SceneNames
