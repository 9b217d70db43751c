// Pictures that arrive while the game runs (downloaded and decoded), on their way to becoming
// textures. Whoever gets a picture adds it here under a sprite key; its sprite info is registered
// at once, so renderers and layouts know its size, and the presentation uploads the pictures
// before it paints the next frame. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/art/art_book.h"

namespace engine::art {

class RuntimePictures {
 public:
  RuntimePictures() = delete;

  // Replaces an earlier picture of the same key.
  static void Add(std::string key, Bitmap image, float pixelsPerUnit = 100);
  static bool Has(std::string_view key);
  // The pictures added since the last call, in the order they were added.
  static std::vector<ArtImage> TakePending();
  // Forgets every picture (tests).
  static void Clear();
};

}  // namespace engine::art
