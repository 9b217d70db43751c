/*
 * Holds pixels as four bytes each, in the order R, G, B, A, rows packed without padding, and moves
 * them to and from PNG files through SDL_image. Saving wraps the bitmap's own memory in a
 * temporary surface; loading passes the decoded surface to TakeSurfaceAsBitmap.
 */
#include "engine/render/gfx/image.h"

#include "engine/core/log.h"
#include "engine/render/gfx/surface_bitmap.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

Bitmap::Bitmap(int width, int height, Rgba8 fill) : width_(width), height_(height) {
  // Both sides are widened before multiplying, so the byte count of a large image does not
  // overflow int.
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < pixels_.size(); i += 4) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
    pixels_[i + 3] = fill.a;
  }
}

Rgba8 Bitmap::At(int x, int y) const {
  // With a width of 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Bitmap::Set(int x, int y, Rgba8 c) {
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void Bitmap::Resize(int width, int height) {
  width_ = width;
  height_ = height;
  // Surviving bytes keep their linear position, so old rows no longer line up once the width
  // changes.
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
}

bool SavePng(const Bitmap& image, const std::filesystem::path& path) {
  // SDL wants a mutable pointer but only reads from it while saving.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.Data()), image.Width(),
                                         image.Height(), 32, image.Pitch(), SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) {
    log::Error("cannot save {}: {}", path.string(), SDL_GetError());
    return false;
  }
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  const bool ok = IMG_SavePNG(surface, path.string().c_str()) == 0;
  if (!ok) log::Error("cannot save {}: {}", path.string(), IMG_GetError());
  // Frees only the surface; the pixels still belong to `image`.
  SDL_FreeSurface(surface);
  return ok;
}

std::optional<Bitmap> LoadPng(const std::filesystem::path& path) {
  SDL_Surface* loaded = IMG_Load(path.string().c_str());
  if (loaded == nullptr) {
    log::Error("cannot load {}: {}", path.string(), IMG_GetError());
    return std::nullopt;
  }
  std::string error;
  // `loaded` is gone after this call, whether or not it succeeds.
  std::optional<Bitmap> image = TakeSurfaceAsBitmap(loaded, error);
  if (!image) log::Error("cannot convert {}: {}", path.string(), error);
  return image;
}

}  // namespace engine
