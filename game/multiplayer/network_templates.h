// The networked templates of a match, registered under the resource folder "NetworkObjects":
//   NetworkPlayer  the character: child 0 its explosion, child 1 its marker ring, child 2 the
//                  Destroy sweep's trigger (its child 0 the sweep's look and animator), child 3 the
//                  holder of the three clones; a network view with position updates
//   Coin           a coin
//   Enemy1, Enemy2 the two enemy kinds
// The round controller relies on the character's child order.
#pragma once

#include <string_view>

#include "engine/core/math.h"

namespace engine {
class Template;
}

namespace game {

struct MatchLooks {
  float characterSize = 0.7f;
  float characterRadius = 0.3f;
  float enemySize = 0.8f;
  float enemyRadius = 0.32f;
  float coinSize = 0.5f;
  float coinRadius = 0.25f;
  float distanceRemove = 4;  // above this device's character, out of view
  // The rival's copy keeps this tint; this device's own is set to opaque white.
  engine::Color rivalTint{1, 1, 1, 0.6f};
};

void RegisterNetworkTemplates(const MatchLooks& looks = {});
// The template registered under `resourcePath`, or nullptr.
const engine::Template* NetworkTemplate(std::string_view resourcePath);

}  // namespace game
