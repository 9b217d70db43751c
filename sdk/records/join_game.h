// A coin booking and/or a save of game data for one game: the body of the signed join request.
#pragma once

#include "sdk/records/json_text.h"

#include <string_view>

struct JoinGame {
  float coin = 0;    // signed change of the coin balance; 0 only joins or stores data
  JsonValue config;  // the game data document to store, or an empty object

  JoinGame() = default;
  // `config` is JSON text ("{}" or a game data document). Text that is not JSON leaves `config`
  // null and logs a warning; the text itself is not logged (it may be large).
  JoinGame(float coin_delta, std::string_view config_text);

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("coin", self.coin);
    io.Field("config", self.config);
  }
};
