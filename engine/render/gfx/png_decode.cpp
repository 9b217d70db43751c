#include "engine/render/gfx/png_decode.h"

#include "engine/render/gfx/surface_bitmap.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace engine {
namespace {

constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t BigEndian32(std::span<const std::byte> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | std::to_integer<std::uint32_t>(bytes[at + i]);
  return value;
}

}  // namespace

std::optional<PngSize> ReadPngSize(std::span<const std::byte> bytes) {
  // Signature (8), then the first chunk must be IHDR: length (4), type (4), width (4), height (4).
  if (bytes.size() < 24) return std::nullopt;
  if (std::memcmp(bytes.data(), kSignature.data(), kSignature.size()) != 0) return std::nullopt;
  if (BigEndian32(bytes, 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return std::nullopt;
  const std::uint32_t width = BigEndian32(bytes, 16);
  const std::uint32_t height = BigEndian32(bytes, 20);
  // The format allows up to 2^31 - 1; anything above is not a PNG.
  if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) return std::nullopt;
  return PngSize{static_cast<int>(width), static_cast<int>(height)};
}

std::optional<Bitmap> DecodePng(std::span<const std::byte> bytes, const PngLimits& limits,
                                std::string& reason) {
  const std::optional<PngSize> size = ReadPngSize(bytes);
  if (!size) {
    reason = "not a PNG picture";
    return std::nullopt;
  }
  if (size->width > limits.maxWidth || size->height > limits.maxHeight) {
    reason = "picture of " + std::to_string(size->width) + " x " + std::to_string(size->height) +
             " pixels is larger than " + std::to_string(limits.maxWidth) + " x " +
             std::to_string(limits.maxHeight);
    return std::nullopt;
  }
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    reason = "picture file too large";
    return std::nullopt;
  }
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) {
    reason = SDL_GetError();
    return std::nullopt;
  }
  // "PNG" makes the loader use the PNG reader only, whatever else the bytes may look like.
  SDL_Surface* loaded = IMG_LoadTyped_RW(stream, 1, "PNG");
  if (loaded == nullptr) {
    reason = std::string("unreadable PNG: ") + IMG_GetError();
    return std::nullopt;
  }
  std::string error;
  std::optional<Bitmap> image = TakeSurfaceAsBitmap(loaded, error);
  if (!image) {
    reason = "cannot convert the picture: " + error;
    return std::nullopt;
  }
  // The decoder read the same header; check again what it actually produced.
  if (image->Width() != size->width || image->Height() != size->height) {
    reason = "picture size differs from its header";
    return std::nullopt;
  }
  return image;
}

}  // namespace engine
