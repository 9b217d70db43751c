/*
 * Matches mode names exactly, case included; any other text, even an empty one, gives nullopt.
 */
#include "app/cli/autoplay_mode.h"

namespace app {

std::optional<AutoplayMode> ParseAutoplayMode(std::string_view text) {
  if (text == "single") return AutoplayMode::Single;
  if (text == "store") return AutoplayMode::Store;
  if (text == "two-players") return AutoplayMode::TwoPlayers;
  return std::nullopt;
}

}  // namespace app
