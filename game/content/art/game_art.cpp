/*
 * Runs the painters one after another on a single book, then hands the filled book to the caller.
 */
#include "game/content/art/game_art.h"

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

}  // namespace game::art
