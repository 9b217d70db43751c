/*
 * Holds pictures on one process-wide shelf between arrival and upload. Add registers the sprite
 * info and queues the pixels; TakePending empties the queue, while the known keys stay until
 * Clear.
 */
#include "engine/render/art/runtime_pictures.h"

#include <algorithm>

#include "engine/render/scene/sprite_catalog.h"

namespace engine::art {
namespace {

struct Shelf {
  std::vector<std::string> known;
  std::vector<ArtImage> pending;
};

Shelf& TheShelf() {
  static Shelf shelf;
  return shelf;
}

}  // namespace

void RuntimePictures::Add(std::string key, Bitmap image, float pixelsPerUnit) {
  Shelf& shelf = TheShelf();
  SpriteInfo info;
  info.key = key;
  info.pixelSize = {static_cast<float>(image.Width()), static_cast<float>(image.Height())};
  info.pixelsPerUnit = pixelsPerUnit;
  Sprites::Register(std::move(info));
  if (std::find(shelf.known.begin(), shelf.known.end(), key) == shelf.known.end()) shelf.known.push_back(key);
  // A waiting picture of the same key is dropped and the new one joins the back: adding A, B, A
  // leaves B, A.
  std::erase_if(shelf.pending, [&](const ArtImage& waiting) { return waiting.key == key; });
  shelf.pending.push_back({std::move(key), std::move(image), {}});
}

bool RuntimePictures::Has(std::string_view key) {
  const Shelf& shelf = TheShelf();
  return std::find(shelf.known.begin(), shelf.known.end(), key) != shelf.known.end();
}

std::vector<ArtImage> RuntimePictures::TakePending() {
  std::vector<ArtImage> taken;
  // Swapping empties the queue without copying pixels.
  taken.swap(TheShelf().pending);
  return taken;
}

void RuntimePictures::Clear() {
  TheShelf() = {};
}

}  // namespace engine::art
