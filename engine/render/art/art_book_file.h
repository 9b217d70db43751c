// An art book as one file: the images' keys, sizes, slices and raw pixels, so a start can read
// the pictures it painted before instead of painting them again. Not an exchange format: it is
// read only by the build that wrote it (see engine/core/generated_cache.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/art/art_book.h"

namespace engine::art {

// What a picture is without its pixels: enough to lay out and measure sprites before anything is
// drawn.
struct ArtShape {
  std::string key;
  int width = 0, height = 0;
  Insets slice;
};

bool WriteArtBook(const std::filesystem::path& file, const ArtBook& book);
// nullopt when the file is missing, short, or not one this code wrote.
std::optional<ArtBook> ReadArtBook(const std::filesystem::path& file);
// The shapes of the file's pictures, skipping their pixels (as quick as reading a directory).
std::optional<std::vector<ArtShape>> ReadArtBookShapes(const std::filesystem::path& file);
std::vector<ArtShape> ShapesOf(const ArtBook& book);

}  // namespace engine::art
