// The menu's "Two players" button (320 x 64 at y 352): opens the two-player lobby.
#pragma once

#include "engine/core/handle.h"

namespace engine {
class SceneObject;
}
class ScenesController;

namespace app {

inline constexpr const char* kTwoPlayersButtonName = "ButtonTwoPlayers";

void AddTwoPlayersButton(engine::SceneObject& screen, engine::Ref<ScenesController> scenes);

}  // namespace app
