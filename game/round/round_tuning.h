// The round's tuning as data: the settings asset "Round/RoundTuning"
// (assets/resources/Round/RoundTuning.json), read when a round is built. It is the one place the
// game's speed, spawn cadence and clock periods are set: change them there, not in code. Its
// fields carry GameValues' names; a field left out keeps what a new GameValues holds.
#pragma once

#include "game/round/game_values.h"

namespace engine {
class AssetReader;
}

namespace game {

struct RoundTuning {
  static constexpr char kResourcePath[] = "Round/RoundTuning";

  GameValuesData values;

  // Reads the fields present; a value out of its range is an error naming the file and field.
  void Read(const engine::AssetReader& reader);

  // The asset's tuning (read once, then cached); what a new GameValues holds when the asset is
  // missing or malformed (the error is logged).
  static const GameValuesData& Load();
};

}  // namespace game
