// PNG files as bytes, the way a picture arrives over the network, for the catalogue's tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/render/gfx/image.h"

namespace store_test {

// A width x height PNG of one colour.
inline std::string PngBytes(int width, int height, engine::Rgba8 colour = {200, 120, 40, 255}) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("switchback-skin-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(width) + "x" + std::to_string(height) + ".png");
  engine::SavePng(engine::Bitmap(width, height, colour), file);
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(file);
  return bytes;
}

}  // namespace store_test
