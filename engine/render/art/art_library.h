// Generated art as textures: built once at start-up from an ArtBook, handed out by key.
#pragma once

#include "engine/render/art/art_book.h"
#include "engine/render/gfx/graphics_device.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine::art {

// What a sprite renderer or UI image needs to draw a piece of art.
struct ArtSprite {
  TextureId texture;
  Vec2 size;     // pixels
  Insets slice;  // nine-slice borders in pixels; empty when not sliced
  bool IsNull() const { return texture.IsNull(); }
};

class ArtLibrary {
 public:
  // Uploads every image of the book to the device (replacing the textures of an earlier Build on
  // the same device). The device owns the textures. Logs how long it took.
  bool Build(GraphicsDevice& device, const ArtBook& book);
  // Uploads one more image (a picture that arrived at run time), replacing one of the same key.
  bool Add(GraphicsDevice& device, const ArtImage& image);
  // The sprite for a key; a null sprite (and one warning per key) when it does not exist.
  ArtSprite Get(std::string_view key) const;
  bool Has(std::string_view key) const;
  std::size_t Size() const { return entries_.size(); }
  double BuildMilliseconds() const { return build_ms_; }

 private:
  struct Entry {
    std::string key;
    ArtSprite sprite;
  };
  std::vector<Entry> entries_;  // sorted by key
  mutable std::vector<std::string> warned_;
  double build_ms_ = 0;
};

}  // namespace engine::art
