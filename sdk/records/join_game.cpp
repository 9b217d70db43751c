/*
 * Parses the config text at construction; nesting beyond 64 levels is refused like malformed text.
 */
#include "sdk/records/join_game.h"

#include "engine/core/log.h"

JoinGame::JoinGame(float coin_delta, std::string_view config_text) : coin(coin_delta) {
  std::string error;
  if (!records::ParseJsonText(config_text, config, error)) {
    engine::log::Warning("JoinGame: the config text cannot be used ({})", error);
  }
}
