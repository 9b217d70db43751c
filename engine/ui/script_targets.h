// Where an input script's "click <name>" presses: the centre of the first active object of that
// name, when it carries an interactable control (Button, Toggle, Slider, InputField).
#pragma once

#include "engine/core/world.h"
#include "engine/input/input_script_player.h"

namespace engine {

ClickLocator UiClickLocator(World& world);

}  // namespace engine
