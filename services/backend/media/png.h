// A minimal PNG writer (8-bit RGBA, uncompressed deflate blocks): enough for the small pictures the
// service draws, without a compression library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace backend::media {

// One pixel as 0xRRGGBBAA.
using Rgba = std::uint32_t;

// pixels holds width * height values, row by row from the top.
std::string EncodePng(int width, int height, const std::vector<Rgba>& pixels);
// True when bytes start with the PNG file signature.
bool IsPng(std::string_view bytes);
std::uint32_t Crc32(std::string_view bytes);

}  // namespace backend::media
