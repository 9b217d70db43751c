/*
 * Fills a round's game values from a settings asset and refuses values outside their limits. Read
 * overwrites the values it starts with field by field and checks them as it goes, so the first bad
 * one throws and leaves the remaining fields unread. Load is the entry point for callers and
 * returns a reference in either case, to the asset's values or to the defaults.
 */
#include "game/round/round_tuning.h"

#include "engine/core/assets.h"

namespace game {

namespace {

// Either bound may be given alone; the check runs on the resulting pair. If the range holds 1 to 3
// and the asset gives only "from" as 5, the pair becomes 5 to 3 and throws. Equal bounds pass.
void ReadRange(const engine::AssetReader& reader, const char* field, FromToFloat& range) {
  if (!reader.Has(field)) return;
  const engine::AssetReader child = reader.Child(field);
  child.Read("from", range.from);
  child.Read("to", range.to);
  if (range.to < range.from)
    throw engine::AssetError(child.File(), field, "\"to\" must not be below \"from\"");
}

void Positive(const engine::AssetReader& reader, const char* field, float value) {
  if (value <= 0) throw engine::AssetError(reader.File(), field, "must be above 0");
}

}  // namespace

void RoundTuning::Read(const engine::AssetReader& reader) {
  if (reader.Has("speedPlayer")) {
    const engine::AssetReader speed = reader.Child("speedPlayer");
    speed.Read("value", values.speedPlayer.value);
    speed.Read("valueMax", values.speedPlayer.valueMax);
    speed.Read("valueChangeByPercent", values.speedPlayer.valueChangeByPercent);
    const float percent = values.speedPlayer.valueChangeByPercent;
    if (percent < 0 || percent > 100)
      throw engine::AssetError(reader.File(), "speedPlayer.valueChangeByPercent", "must be within 0 to 100");
  }
  // Zero is accepted for both counts; only negatives are refused.
  reader.Read("setCoinAfterEnemys", values.setCoinAfterEnemys);
  reader.Read("setpreOVKAfterEnemys", values.setpreOVKAfterEnemys);
  if (values.setCoinAfterEnemys < 0)
    throw engine::AssetError(reader.File(), "setCoinAfterEnemys", "must not be below 0");
  if (values.setpreOVKAfterEnemys < 0)
    throw engine::AssetError(reader.File(), "setpreOVKAfterEnemys", "must not be below 0");
  reader.Read("generationStartPosition", values.generationStartPosition);
  ReadRange(reader, "generationShift", values.generationShift);
  reader.Read("generationDistance", values.generationDistance);
  reader.Read("timeToChangeScore", values.timeToChangeScore);
  reader.Read("timeToChangeValues", values.timeToChangeValues);
  // Zero is refused here as well as negatives. The check runs on the final value, whether it came
  // from the asset or was already there.
  Positive(reader, "timeToChangeScore", values.timeToChangeScore);
  Positive(reader, "timeToChangeValues", values.timeToChangeValues);
}

const GameValuesData& RoundTuning::Load() {
  // Static because a reference to it is returned, so the defaults must outlive the call.
  static const GameValuesData kNewGameValues{};
  const RoundTuning* tuning = engine::Resources::Load<RoundTuning>(kResourcePath);
  return tuning ? tuning->values : kNewGameValues;
}

}  // namespace game
