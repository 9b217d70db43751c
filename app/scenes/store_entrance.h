// Where the skin catalogue meets the other screens: the catalogue itself (made once, kept for the
// run), the menu's store button, and the selected skin on the round's character and clones.
#pragma once

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace game {
struct RoundObjects;
}

namespace app {

// Makes the skin catalogue when the run has none yet (it starts its backend download then).
void EnsureSkinHolder(engine::World& world);

// The menu's round store button (76 x 76 at x -120, y 432) under `screen`; also makes sure the
// catalogue exists, so the backend skins download while the player is still in the menu.
void AddStoreButton(engine::World& world, engine::SceneObject& screen);

// Puts the selected skin on the round's character and its clones. Backend pictures are drawn at
// the character's own size.
void WearSelectedSkin(engine::World& world, const game::RoundObjects& round, float characterSize);

}  // namespace app
