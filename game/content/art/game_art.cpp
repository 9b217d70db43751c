/*
 * Paints the pictures into one book and supplies it from the cache file where possible. Shapes()
 * and Take() share painted_: a book painted for its shapes waits there until Take() moves it out.
 */
#include "game/content/art/game_art.h"

#include "engine/core/generated_cache.h"
#include "engine/core/log.h"
#include "engine/render/art/art_book_file.h"
#include "game/content/art/generators.h"

namespace game::art {

engine::art::ArtBook PaintGameArt() {
  engine::art::ArtBook book;
  PaintCharacters(book);
  PaintEnemies(book);
  PaintPickups(book);
  PaintBackgrounds(book);
  PaintIcons(book);
  PaintInterface(book);
  PaintSettingsArt(book);
  return book;
}

std::filesystem::path GameArtSupply::File() const {
  return cache_->FileFor("art", ".bin");
}

void GameArtSupply::PaintAndKeep() {
  painted_ = PaintGameArt();
  // Without a cache the book stays in memory only; File() would dereference the null pointer.
  if (!cache_) return;
  const std::filesystem::path file = File();
  const engine::art::ArtBook& book = *painted_;
  if (cache_->Store(file, [&book](const std::filesystem::path& partial) {
        return engine::art::WriteArtBook(partial, book);
      }))
    engine::log::Info("art: painted and kept in {}", file.string());
}

std::vector<engine::art::ArtShape> GameArtSupply::Shapes() {
  if (!painted_ && cache_) {
    if (auto shapes = engine::art::ReadArtBookShapes(File())) return std::move(*shapes);
  }
  if (!painted_) PaintAndKeep();
  return engine::art::ShapesOf(*painted_);
}

engine::art::ArtBook GameArtSupply::Take() {
  if (painted_) {
    engine::art::ArtBook book = std::move(*painted_);
    // A moved-from optional still counts as filled, so it has to be emptied explicitly.
    painted_.reset();
    return book;
  }
  if (cache_) {
    if (auto kept = engine::art::ReadArtBook(File())) return std::move(*kept);
  }
  PaintAndKeep();
  // painted_ is now set, so this second call ends in the first branch.
  return Take();
}

}  // namespace game::art
