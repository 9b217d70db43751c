// Every scene of the game, registered by name with the world.
#pragma once

#include "engine/core/world.h"

void RegisterGameScenes(engine::World& world);
