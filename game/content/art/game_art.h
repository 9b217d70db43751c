// Every image the game draws, painted at start-up from distance shapes in one consistent look.
#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "engine/render/art/art_book.h"
#include "engine/render/art/art_book_file.h"

namespace engine {
class GeneratedCache;
}

namespace game::art {

// Paints every image of the game (deterministic: the same pixels on every run), under the keys
// of art_keys.h.
engine::art::ArtBook PaintGameArt();

// The same pictures for a screen: read from `cache` when this build painted them before (a start
// then paints nothing), otherwise painted and kept there for the next start (no cache: painted).
// Their shapes come first and alone, so a run that may never draw (headless) reads no pixels
// until it does.
class GameArtSupply {
 public:
  explicit GameArtSupply(const engine::GeneratedCache* cache) : cache_(cache) {}

  // Every picture's key, size and slice.
  std::vector<engine::art::ArtShape> Shapes();
  // Every picture (once: the supply hands its pictures over).
  engine::art::ArtBook Take();

 private:
  std::filesystem::path File() const;
  void PaintAndKeep();

  const engine::GeneratedCache* cache_;
  std::optional<engine::art::ArtBook> painted_;
};

}  // namespace game::art
