/*
 * Uploads painted images as textures and finds them again by key. The library keeps its entries
 * sorted by key, which the binary searches in Add, Has and Get depend on; Build sorts once at the
 * end and Add inserts in place. The book is a plain list searched from the front.
 */
#include "engine/render/art/art_library.h"

#include "engine/core/log.h"
#include "engine/render/art/art_book.h"

#include <algorithm>
#include <chrono>

namespace engine::art {

// Duplicate keys are not merged; Find returns the first. Adding may reallocate the list, which
// invalidates pointers from earlier Find calls.
void ArtBook::Add(std::string_view key, Bitmap image, Insets slice) {
  images_.push_back({std::string(key), std::move(image), slice});
}

const ArtImage* ArtBook::Find(std::string_view key) const {
  for (const ArtImage& image : images_)
    if (image.key == key) return &image;
  return nullptr;
}

// The device must be the one that made the current textures, as they are destroyed through it. A
// failed upload still gets an entry, so Has reports its key, but the result is false.
bool ArtLibrary::Build(GraphicsDevice& device, const ArtBook& book) {
  const auto start = std::chrono::steady_clock::now();
  for (const Entry& old : entries_)
    device.DestroyTexture(old.sprite.texture);  // a rebuild replaces them
  entries_.clear();
  entries_.reserve(book.Images().size());
  bool ok = true;
  for (const ArtImage& image : book.Images()) {
    const TextureId texture = device.CreateTexture(image.image);
    if (texture.IsNull()) ok = false;
    entries_.push_back({image.key, {texture, device.TextureSize(texture), image.slice}});
  }
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  build_ms_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  log::Info("art: {} images uploaded in {:.0f} ms", entries_.size(), build_ms_);
  return ok;
}

bool ArtLibrary::Add(GraphicsDevice& device, const ArtImage& image) {
  // Created before the old texture is destroyed, so a failure leaves the existing entry usable.
  const TextureId texture = device.CreateTexture(image.image);
  if (texture.IsNull()) return false;
  const ArtSprite sprite{texture, device.TextureSize(texture), image.slice};
  auto it = std::lower_bound(entries_.begin(), entries_.end(), image.key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  if (it != entries_.end() && it->key == image.key) {
    device.DestroyTexture(it->sprite.texture);
    it->sprite = sprite;
  } else {
    entries_.insert(it, {image.key, sprite});
  }
  // Lets Get warn again should this key go missing later, for instance after a rebuild.
  std::erase(warned_, image.key);
  return true;
}

bool ArtLibrary::Has(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  return it != entries_.end() && it->key == key;
}

ArtSprite ArtLibrary::Get(std::string_view key) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                             [](const Entry& e, std::string_view k) { return e.key < k; });
  if (it != entries_.end() && it->key == key) return it->sprite;
  // Each missing key is logged once, so drawing it every frame does not flood the log.
  if (std::find(warned_.begin(), warned_.end(), key) == warned_.end()) {
    warned_.emplace_back(key);
    log::Warning("art: no image named '{}'", key);
  }
  return {};
}

}  // namespace engine::art
