// The skins a player can send to the rival: the sprite of each skin index, from the scene's
// SkinEditor (the local skins when there is none).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace game {

const std::vector<std::string>& SkinSprites();
// The sprite of skin `index`, or nothing (with a warning in the log) when there is no such skin.
std::optional<std::string> SkinSprite(int index);

}  // namespace game
