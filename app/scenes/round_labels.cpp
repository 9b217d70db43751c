/*
 * Compares the round's numbers with the last ones written, each frame. The remembered values start
 * at -1, so a first 0 is written too.
 */
#include "app/scenes/round_labels.h"

#include <charconv>

#include "engine/ui/text.h"
#include "game/round/game_controller.h"
#include "game/round/player_controller.h"

namespace app {

void RoundLabels::Show(engine::Text* label, int value, int& shown) {
  if (!label || value == shown) return;
  shown = value;
  // Enough for any 32-bit int: the longest, -2147483648, takes 11 characters.
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  label->text.assign(digits, end);
}

void RoundLabels::EveryFrame() {
  if (controller) Show(score.Get(), controller->score, shownScore_);
  if (player) {
    Show(coins.Get(), player->lastGameCoin, shownCoins_);
    Show(tokens.Get(), player->lastGamepreOVK, shownTokens_);
  }
}

}  // namespace app
