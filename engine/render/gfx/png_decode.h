// Decodes a PNG that arrived over the network. The bytes are untrusted: the header is read first
// and a picture wider or taller than the caller's limit is refused before any pixel is inflated,
// so a small file that claims a huge picture costs nothing. Anything that is not a well-formed PNG
// is refused with a reason fit for the log.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "engine/render/gfx/image.h"

namespace engine {

struct PngLimits {
  int maxWidth = 1024;
  int maxHeight = 1024;
};

// The width and height a PNG's header claims; nothing when the bytes do not start like a PNG.
struct PngSize {
  int width = 0;
  int height = 0;
};
std::optional<PngSize> ReadPngSize(std::span<const std::byte> bytes);

// The picture as RGBA8, or nothing with `reason` set.
std::optional<Bitmap> DecodePng(std::span<const std::byte> bytes, const PngLimits& limits,
                                std::string& reason);

}  // namespace engine
