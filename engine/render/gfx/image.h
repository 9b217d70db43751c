// An RGBA8 pixel buffer in memory (straight alpha, rows top to bottom). The art generator produces
// these, the device turns them into textures and screenshots come back as them.
#pragma once

#include "engine/render/gfx/types.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace engine {

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, Rgba8 fill = colors::kTransparent);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // Unchecked access; x and y must be inside the image.
  Rgba8 At(int x, int y) const;
  void Set(int x, int y, Rgba8 c);

  std::uint8_t* Data() { return pixels_.data(); }
  const std::uint8_t* Data() const { return pixels_.data(); }
  std::size_t ByteSize() const { return pixels_.size(); }
  int Pitch() const { return width_ * 4; }

  // Resizes to width x height (contents undefined afterwards); keeps the allocation when it fits.
  void Resize(int width, int height);

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

// PNG files through SDL_image. Failures are logged and reported as false / nullopt.
bool SavePng(const Bitmap& image, const std::filesystem::path& path);
std::optional<Bitmap> LoadPng(const std::filesystem::path& path);

}  // namespace engine
