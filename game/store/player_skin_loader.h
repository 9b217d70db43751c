// Puts the selected skin on the single-player character and its clones when the round starts.
// A stored id beyond the catalogue wraps around (a backend skin chosen in an earlier run shows a
// local skin until its picture has arrived). Backend pictures are drawn at a fixed size
// whatever their pixel size.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

class SkinHolder;

class PlayerSkinLoader : public engine::Component {
 public:
  static inline PlayerSkinLoader* Instance = nullptr;

  SkinHolder* skinHolder = nullptr;                  // taken from SkinHolder::Instance on activation
  engine::SpriteRenderer* spriteRenderer = nullptr;  // the character's
  std::vector<engine::SpriteRenderer*> clones;       // they wear the same skin
  engine::Vec2 backendSkinSize{2, 2};                // world units
  int currentSkinID = 0;

  void SetCurrentSkin();

  void OnActivate() override;
  void OnDestroy() override;
};

}  // namespace game
