/*
 * Builds a complete book of generated images by running every painter over it in turn.
 */
#include "engine/render/art/art_book.h"

#include "engine/render/art/generators.h"

namespace engine::art {

ArtBook ArtBook::Generate() {
  ArtBook book;
  PaintCharacters(book);
  PaintEnemies(book);
  PaintPickups(book);
  PaintBackgrounds(book);
  PaintIcons(book);
  PaintInterface(book);
  return book;
}

}  // namespace engine::art
