// The painters behind ArtBook::Generate, one file per family of images.
#pragma once

#include "game/content/art/art_tools.h"

namespace game::art {

void PaintCharacters(ArtBook& book);
// One runner frame on its own (the logo reuses it).
Bitmap PaintRunnerImage(int skin, int frame);
void PaintEnemies(ArtBook& book);
void PaintPickups(ArtBook& book);
void PaintBackgrounds(ArtBook& book);
void PaintIcons(ArtBook& book);
void PaintInterface(ArtBook& book);
void PaintSettingsArt(ArtBook& book);  // device pictures and the switch

}  // namespace game::art
