// The generated images in memory, before they become textures. Generating needs no device, so
// tools and tests can look at the pixels directly.
#pragma once

#include "engine/render/gfx/image.h"
#include "engine/render/gfx/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::art {

struct ArtImage {
  std::string key;
  Bitmap image;
  Insets slice;  // nine-slice borders in pixels; empty when the image is not sliced
};

class ArtBook {
 public:
  // Paints every image of the game (deterministic: the same pixels on every run).
  static ArtBook Generate();

  void Add(std::string_view key, Bitmap image, Insets slice = {});
  const ArtImage* Find(std::string_view key) const;
  const std::vector<ArtImage>& Images() const { return images_; }

 private:
  std::vector<ArtImage> images_;
};

}  // namespace engine::art
