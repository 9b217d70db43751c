// The skin pictures by index, for drawing another player's character: the two-player round looks
// up the skin index its opponent sends. One per scene: a second one removes its own scene object
// on creation (first wins); it does not outlive its scene.
//
// Usage: add it to a scene object, set `skins` (DefaultPictures() gives the five local skins'
// standing frames, in id order), then ask PictureFor(index) for the sprite key to draw.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace game {

class SkinEditor : public engine::Component {
 public:
  static inline SkinEditor* Instance = nullptr;

  std::vector<std::string> skins;  // sprite keys, by skin index

  // The sprite key for `index`; the index comes from the network, so any value is safe: one past
  // the list wraps around (as the catalogue wraps a stored id) and a negative one counts from the
  // end. Empty when the list is empty.
  std::string_view PictureFor(int index) const;

  // The local skins' pictures, ids 0..4.
  static std::vector<std::string> DefaultPictures();

  void OnCreate() override;
  void OnDestroy() override;
};

}  // namespace game
