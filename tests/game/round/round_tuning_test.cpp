// The round's tuning comes from its settings asset: the game's file is what a round is built
// with, a field left out keeps what a new GameValues holds, and a value out of range is refused
// naming the file and the field.
#include "game/round/round_tuning.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "game/round/round_builder.h"
#include "support/temp_folder.h"

namespace {

using game::GameValuesData;
using game::RoundTuning;

// The resource root pointed at a folder of the test's own, and put back afterwards.
class TuningFiles : public ::testing::Test {
 protected:
  // The old root is saved before the redirect. The destructor body puts it back before the members
  // are destroyed, so the root never points at a folder already removed.
  TuningFiles() : previous_(engine::Resources::Root()) {
    std::filesystem::create_directories(folder_.Path() / "Round");
    engine::Resources::SetRoot(folder_.Path());
    engine::Resources::ClearCache();
  }
  ~TuningFiles() override {
    engine::Resources::SetRoot(previous_);
    engine::Resources::ClearCache();
  }
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before a
  // test calls Load.
  void Write(const std::string& text) const {
    std::ofstream(folder_.Path() / "Round" / "RoundTuning.json") << text;
  }

 private:
  test_support::TempFolder folder_;
  std::filesystem::path previous_;
};

TEST(RoundTuningAsset, TheGamesFileIsWhatARoundIsBuiltWith) {
  engine::Resources::ClearCache();
  // The raw file is read beside the loader to compare the two. It must hold each field named
  // below, since indexing a const JSON object with a missing key is undefined.
  const nlohmann::json file = engine::Resources::ReadJson(RoundTuning::kResourcePath);
  const GameValuesData& tuning = RoundTuning::Load();
  EXPECT_FLOAT_EQ(tuning.speedPlayer.value, file["speedPlayer"]["value"].get<float>());
  EXPECT_FLOAT_EQ(tuning.speedPlayer.valueMax, file["speedPlayer"]["valueMax"].get<float>());
  EXPECT_FLOAT_EQ(tuning.speedPlayer.valueChangeByPercent,
                  file["speedPlayer"]["valueChangeByPercent"].get<float>());
  EXPECT_EQ(tuning.setCoinAfterEnemys, file["setCoinAfterEnemys"].get<int>());
  EXPECT_EQ(tuning.setpreOVKAfterEnemys, file["setpreOVKAfterEnemys"].get<int>());
  EXPECT_FLOAT_EQ(tuning.generationStartPosition, file["generationStartPosition"].get<float>());
  EXPECT_FLOAT_EQ(tuning.generationShift.from, file["generationShift"]["from"].get<float>());
  EXPECT_FLOAT_EQ(tuning.generationShift.to, file["generationShift"]["to"].get<float>());
  EXPECT_FLOAT_EQ(tuning.generationDistance, file["generationDistance"].get<float>());
  EXPECT_FLOAT_EQ(tuning.timeToChangeScore, file["timeToChangeScore"].get<float>());
  EXPECT_FLOAT_EQ(tuning.timeToChangeValues, file["timeToChangeValues"].get<float>());
  // A round's settings start from it.
  const game::RoundSettings settings;
  EXPECT_EQ(settings.tuning.setCoinAfterEnemys, tuning.setCoinAfterEnemys);
  EXPECT_FLOAT_EQ(settings.tuning.speedPlayer.valueMax, tuning.speedPlayer.valueMax);
}

TEST_F(TuningFiles, AFieldLeftOutKeepsWhatANewGameValuesHolds) {
  // The speedPlayer object is itself only partly given: valueMax becomes 9 while value beside it
  // keeps its default, so defaults apply field by field and not by whole object.
  Write(R"({"setCoinAfterEnemys": 7, "speedPlayer": {"valueMax": 9}})");
  const GameValuesData& tuning = RoundTuning::Load();
  // Comparing with a new object instead of literals lets the defaults change without touching this
  // test.
  const GameValuesData fresh;
  EXPECT_EQ(tuning.setCoinAfterEnemys, 7);
  EXPECT_FLOAT_EQ(tuning.speedPlayer.valueMax, 9);
  EXPECT_FLOAT_EQ(tuning.speedPlayer.value, fresh.speedPlayer.value);
  EXPECT_EQ(tuning.setpreOVKAfterEnemys, fresh.setpreOVKAfterEnemys);
  EXPECT_FLOAT_EQ(tuning.timeToChangeScore, fresh.timeToChangeScore);
}

TEST_F(TuningFiles, ValuesOutOfRangeAreRefusedByFileAndField) {
  struct Case {
    const char* text;
    const char* field;
  };
  // In turn: a percentage above its range, a negative count, a count that is not whole, a time of
  // zero, a negative time, and a range whose start 2 lies after its end 1.
  const Case cases[] = {
      {R"({"speedPlayer": {"valueChangeByPercent": 150}})", "speedPlayer.valueChangeByPercent"},
      {R"({"setCoinAfterEnemys": -1})", "setCoinAfterEnemys"},
      {R"({"setpreOVKAfterEnemys": 2.5})", "setpreOVKAfterEnemys"},
      {R"({"timeToChangeScore": 0})", "timeToChangeScore"},
      {R"({"timeToChangeValues": -1})", "timeToChangeValues"},
      {R"({"generationShift": {"from": 2, "to": 1}})", "generationShift"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Without this the values loaded for the case before would be returned from the cache, and the
    // new text would never be read or logged.
    engine::Resources::ClearCache();
    Write(c.text);
    engine::LogCapture log;
    const GameValuesData& tuning = RoundTuning::Load();
    // The quotes around the name make the match exact, so a longer name that contains it does not
    // count. A nested field is named by its full dotted path.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("field \"") + c.field + "\""));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RoundTuning.json"));
    // A refused file still yields usable values. If the -1 of the second case or the 0 of the
    // fourth leaked through, one of these two checks would catch it.
    const GameValuesData fresh;
    EXPECT_EQ(tuning.setCoinAfterEnemys, fresh.setCoinAfterEnemys);  // nothing of the bad file
    EXPECT_FLOAT_EQ(tuning.timeToChangeScore, fresh.timeToChangeScore);
  }
}

}  // namespace
