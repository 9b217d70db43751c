// The stored form of the player's record and the game data document, and how configuration values
// read back after a trip through the backend.
#include <gtest/gtest.h>

#include "game/data/game_data.h"
#include "game/data/player_data.h"
#include "sdk/records/json.h"

namespace {

TEST(PlayerDataJson, WritesMembersInDeclarationOrderWithoutIndentation) {
  PlayerData data;
  data.SkinIDs = {0, 3};
  data.CurrentSkinID = 3;
  data.Exp = 140;
  data.BoosterDatas = {{BoosterTypes::Clone, 2}};
  data.GameConfigs = {{"HighScore", 812}, {"FirstEntry", true}, {"NextLiveTime", nullptr}};
  // The text is compared character by character, so a change in member order, spacing or names
  // fails here. Booster types are written as numbers, Clone as 0, and a null value is written out
  // and not left out.
  EXPECT_EQ(
      Json::ConvertToJson(data),
      R"({"SkinIDs":[0,3],"CurrentSkinID":3,"Exp":140,"BoosterDatas":[{"BoosterType":0,"BoosterAmount":2}],)"
      R"("GameConfigs":[{"Key":"HighScore","Value":812},{"Key":"FirstEntry","Value":true},)"
      R"({"Key":"NextLiveTime","Value":null}]})");
}

TEST(PlayerDataJson, ReadsBackWhatTheBackendReturns) {
  // The members come in another order, one is unknown and CurrentSkinID is missing. None of this
  // is an error: the unknown one is skipped and the missing one keeps 0.
  const auto data = Json::ConvertFromJson<PlayerData>(
      R"({"Exp":-4,"SkinIDs":[0,7],"BoosterDatas":[{"BoosterType":1,"BoosterAmount":3}],"GameConfigs":)"
      R"([{"Key":"a","Value":9000000000},{"Key":"b","Value":null},{"Key":"c","Value":"12"},{"Key":"d","Value":2.5}],)"
      R"("Unknown":1})");
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->Exp, -4);
  EXPECT_EQ(data->SkinIDs, (std::vector<std::int32_t>{0, 7}));
  EXPECT_EQ(data->CurrentSkinID, 0);
  EXPECT_EQ(data->BoosterDatas, (std::vector<BoosterData>{{BoosterTypes::Destroy, 3}}));
  // Must stop the test on a wrong size, because the lines below index the list.
  ASSERT_EQ(data->GameConfigs.size(), 4u);
  // 9000000000 does not fit in 32 bits, so whole numbers have to be kept as 64-bit values.
  EXPECT_EQ(data->GameConfigs[0].Value, ConfigValue(std::int64_t{9000000000}));
  EXPECT_TRUE(data->GameConfigs[1].Value.IsNull());
  // Text and fractions convert only when read as an int: "12" gives 12, and 2.5 gives 2.
  EXPECT_EQ(data->GameConfigs[2].ToInt(), 12);
  EXPECT_EQ(data->GameConfigs[3].ToInt(), 2);
}

TEST(PlayerDataJson, AWrongKindOfMemberKeepsItsDefaultAndIsNamed) {
  std::vector<std::string> problems;
  // One bad member does not cost the rest of the record. The text "5" is not converted for Exp,
  // unlike in configuration values; it leaves the default 0 and adds a line to problems, while the
  // members after it are still read.
  const auto data = PlayerData::Read(JsonValue::parse(R"({"SkinIDs":"zero","Exp":"5","CurrentSkinID":3,
      "BoosterDatas":[{"BoosterType":1,"BoosterAmount":2}]})"),
                                     problems);
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->SkinIDs, std::vector<std::int32_t>{});
  EXPECT_EQ(data->Exp, 0);
  EXPECT_EQ(data->CurrentSkinID, 3);
  EXPECT_EQ(data->BoosterDatas, (std::vector<BoosterData>{{BoosterTypes::Destroy, 2}}));
  EXPECT_EQ(problems, (std::vector<std::string>{"PlayerData.SkinIDs is of the wrong kind",
                                                "PlayerData.Exp is of the wrong kind"}));
  // The shorter way in is just as tolerant, but gives the caller no list of problems.
  EXPECT_EQ(Json::ConvertFromJson<PlayerData>(R"({"SkinIDs":"zero","Exp":4})")->Exp, 4);
}

TEST(PlayerDataJson, ARecordThatIsNoObjectIsUnreadable) {
  std::vector<std::string> problems;
  // Without an object there are no members to fall back on, so the result is empty, not a default
  // record. Null is treated the same way.
  EXPECT_FALSE(PlayerData::Read(JsonValue::parse("[1,2]"), problems).has_value());
  EXPECT_EQ(problems, std::vector<std::string>{"PlayerData is not an object"});
  EXPECT_FALSE(Json::ConvertFromJson<PlayerData>("[1,2]").has_value());
  EXPECT_FALSE(Json::ConvertFromJson<PlayerData>("null").has_value());
}

// A stored value with what each of the three readers must make of it.
struct Conversion {
  ConfigValue value;
  std::int32_t asInt;
  bool asBool;
  std::string asText;
};

TEST(ConfigValue, ReadersConvertWhateverKindCameBack) {
  // Numbers out of the int range are clamped, so 9000000000 reads as 2147483647, and fractions are
  // cut toward zero: -7.9 gives -7. As a bool each number but 0 is true, while of the texts here
  // only "true" is, so "42" reads as 42 but false.
  const Conversion table[] = {
      {ConfigValue(), 0, false, ""},
      {ConfigValue(true), 1, true, "true"},
      {ConfigValue(false), 0, false, "false"},
      {ConfigValue(std::int64_t{812}), 812, true, "812"},
      {ConfigValue(std::int64_t{-3}), -3, true, "-3"},
      {ConfigValue(std::int64_t{9000000000}), 2147483647, true, "9000000000"},
      {ConfigValue(7.9), 7, true, "7.9"},
      {ConfigValue(-7.9), -7, true, "-7.9"},
      {ConfigValue("42"), 42, false, "42"},
      {ConfigValue("abc"), 0, false, "abc"},
      {ConfigValue(""), 0, false, ""},
      {ConfigValue("true"), 0, true, "true"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.asText);
    EXPECT_EQ(row.value.ToInt(), row.asInt);
    EXPECT_EQ(row.value.ToBool(), row.asBool);
    EXPECT_EQ(row.value.ToText(), row.asText);
  }
}

TEST(GameData, TheStoredDocumentWrapsTheCollection) {
  GameData data;
  // NewRecord owns skin 0, unlike a default PlayerData, whose skin list is empty.
  data.UpdateData("PlayerData", std::make_shared<PlayerData>(PlayerData::NewRecord()));
  EXPECT_EQ(
      records::WriteJsonText(data.ToJson()),
      R"({"Collection":{"PlayerData":{"SkinIDs":[0],"CurrentSkinID":0,"Exp":0,"BoosterDatas":[],"GameConfigs":[]}}})");
}

TEST(GameData, AStoredObjectIsKeptItselfAndReadBackAsACopy) {
  GameData data;
  auto record = std::make_shared<PlayerData>();
  data.UpdateData("PlayerData", record);
  record->Exp = 25;  // written after storing: the store holds the object, not a snapshot
  // Reading gives a separate copy. Changes to it do not reach the store, so 99 never shows up in
  // the record.
  auto copy = data.GetData<PlayerData>("PlayerData");
  ASSERT_TRUE(copy.has_value());
  EXPECT_EQ(copy->Exp, 25);
  copy->Exp = 99;
  EXPECT_EQ(record->Exp, 25);
}

TEST(GameData, AskingForAnAbsentKeyLeavesItNull) {
  GameData data;
  // Asking adds the key with a null, so even a failed read changes what would be written. The
  // second read finds that null and must still report nothing.
  EXPECT_FALSE(data.GetData<PlayerData>("PlayerData").has_value());
  EXPECT_EQ(records::WriteJsonText(data.ToJson()), R"({"Collection":{"PlayerData":null}})");
  EXPECT_FALSE(data.GetData<PlayerData>("PlayerData").has_value());  // null reads as nothing
  EXPECT_EQ(data.GetDataType(), "GameData");
}

TEST(GameData, ReadsTheBackendDocument) {
  std::string error;
  auto loaded =
      GameData::FromJson(JsonValue::parse(R"({"Collection":{"PlayerData":{"Exp":5},"Other":[1]}})"), &error);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->GetData<PlayerData>("PlayerData")->Exp, 5);
  // The document is written back just as it came: reading PlayerData adds no default members to
  // it, and the entry "Other", which nothing here reads, is kept.
  EXPECT_EQ(records::WriteJsonText(loaded->ToJson()),
            R"({"Collection":{"PlayerData":{"Exp":5},"Other":[1]}})");

  // Both failures return nothing, and only the error text tells them apart: it stays empty for
  // null and is filled for an array.
  EXPECT_FALSE(GameData::FromJson(JsonValue(nullptr), &error).has_value());
  EXPECT_EQ(error, "");  // null: no data, not an error
  EXPECT_FALSE(GameData::FromJson(JsonValue::parse("[1]"), &error).has_value());
  EXPECT_NE(error, "");
}

}  // namespace
