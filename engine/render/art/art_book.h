// Generated images in memory, before they become textures. Painting needs no device, so tools and
// tests can look at the pixels directly; what is painted is the caller's business.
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
  void Add(std::string_view key, Bitmap image, Insets slice = {});
  const ArtImage* Find(std::string_view key) const;
  const std::vector<ArtImage>& Images() const { return images_; }

 private:
  std::vector<ArtImage> images_;
};

}  // namespace engine::art
