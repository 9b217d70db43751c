// Writing records back: declaration order, absent objects, JSON values with the same content, and
// the request records' constructors.
#include "engine/core/log.h"
#include "sdk/records/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The order seen here is that of `JsonValue`, which keeps members as they came in the text. With a
// type that sorts its members, the order checks below would compare sorted names and say nothing
// about the writer.
std::vector<std::string> MemberNames(const std::string& text) {
  std::vector<std::string> names;
  const JsonValue parsed = JsonValue::parse(text);
  for (const auto& [name, value] : parsed.items())
    names.push_back(name);
  return names;
}

TEST(RecordWriting, MembersComeInDeclarationOrder) {
  // Default records are enough here because members at their default are written as well. A member
  // that is added, renamed or moved in a record has to be changed in its list here too.
  EXPECT_EQ(
      MemberNames(Json::ConvertToJson(User{})),
      (std::vector<std::string>{
          "id",        "active", "is_new", "email",       "first_name",      "last_name",         "username",
          "full_name", "image",  "source", "is_gift_get", "mail_is_allowed", "gift_date",         "coin",
          "unique_id", "gsm",    "roles",  "games",       "version",         "under_construction"}));
  EXPECT_EQ(MemberNames(Json::ConvertToJson(Game{})),
            (std::vector<std::string>{"coin", "game_slug", "game_id", "game__name", "version", "config"}));
  EXPECT_EQ(MemberNames(Json::ConvertToJson(NFT{})),
            (std::vector<std::string>{"id", "active", "name", "slug", "amount", "rank", "type", "is_listed",
                                      "image", "collection_id", "attributes", "owner", "collection"}));
  EXPECT_EQ(MemberNames(Json::ConvertToJson(Collection{})),
            (std::vector<std::string>{"id", "name", "title", "sub_title", "description", "slug", "launched",
                                      "collectibles", "un_generated", "listed", "floor_price", "logo",
                                      "background_img", "active"}));
  EXPECT_EQ(MemberNames(Json::ConvertToJson(GameItem{})),
            (std::vector<std::string>{"name", "description", "id", "amount", "slug", "value", "active"}));
  EXPECT_EQ(MemberNames(Json::ConvertToJson(ListRequest{})),
            (std::vector<std::string>{"pageNumber", "pageSize", "sortField", "sortOrder", "filter"}));
  EXPECT_EQ(MemberNames(Json::ConvertToJson(ListResponse<NFT>{})),
            (std::vector<std::string>{"success", "message", "total_count", "result"}));
}

TEST(RecordWriting, DefaultsAreWrittenCompactWithAbsentObjectsAsNull) {
  // An absent object is written as null and not dropped, so a reader finds the same members in
  // every answer. Empty texts and zero numbers stay what they are and do not become null.
  EXPECT_EQ(Json::ConvertToJson(UserResponse{}),
            R"({"success":false,"message":"","user":null,"tokens":null})");
  EXPECT_EQ(Json::ConvertToJson(TimeResponse{}), R"({"success":false,"timestamp":0,"date":""})");
  EXPECT_EQ(Json::ConvertToJson(Response<JoinGame>{}), R"({"success":false,"message":"","result":null})");
}

TEST(RecordWriting, FloatsAreWrittenInTheirShortForm) {
  struct Case {
    float coin;
    const char* expected;
  };
  // 0.1f is not exactly 0.1: widened to a double it would print as 0.10000000149011612, so the
  // text has to be found at float precision. Whole values such as -10 lose their fraction, but
  // 1e10 is written with ".0".
  const Case cases[] = {
      {-10.0f, "-10"}, {0.0f, "0"}, {0.1f, "0.1"}, {-2.5f, "-2.5"}, {1e10f, "10000000000.0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Json::ConvertToJson(JoinGame(c.coin, "{}")),
              std::string(R"({"coin":)") + c.expected + R"(,"config":{}})");
  }
  EXPECT_EQ(records::FloatText(-10.0f), "-10");
  EXPECT_EQ(records::FloatText(0.1f), "0.1");
}

TEST(RecordWriting, ProfileRoundTripKeepsContentAndMemberOrder) {
  // Config members deliberately out of alphabetical order, with every kind of value.
  const std::string text =
      R"({"success":true,"message":"hi","user":{"id":42,"active":true,"is_new":false,"email":"a@b.c",)"
      R"("first_name":"A","last_name":"B","username":"ab","full_name":"A B","image":"i.png","source":"app",)"
      R"("is_gift_get":true,"mail_is_allowed":false,"gift_date":"2025-01-01","coin":"12.5","unique_id":"u",)"
      R"("gsm":"555","roles":[{"name":"r","description":"d","id":1,"slug":"s","active":true}],)"
      R"("games":[{"coin":1.5,"game_slug":"zig","game_id":7,"game__name":"Zig","version":"1.0",)"
      R"("config":{"z":1,"a":[true,null,"x",2.25],"m":{"y":{},"b":[]}}}],"version":"v",)"
      R"("under_construction":false},"tokens":{"access_token":"t","refresh_token":"r"}})";
  const auto parsed = Json::ConvertFromJson<UserResponse>(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(Json::ConvertToJson(*parsed), text);
}

TEST(RecordWriting, JoinGameParsesItsConfigText) {
  const JoinGame spend(-5, "{}");
  EXPECT_FLOAT_EQ(spend.coin, -5);
  EXPECT_TRUE(spend.config.is_object());
  EXPECT_TRUE(spend.config.empty());

  const JoinGame save(0, R"({"Collection": {"PlayerData": {"Exp": 10, "Boosters": [1, 2]}}})");
  // The config is kept as a parsed value, not as the text that was passed in, so the spaces of the
  // input are gone while the order of the members stays.
  EXPECT_EQ(records::WriteJsonText(save.config),
            R"({"Collection":{"PlayerData":{"Exp":10,"Boosters":[1,2]}}})");

  // The capture has to exist before the record is built, because the warning is logged inside the
  // constructor. Broken config text does not throw: the config becomes null, and the warning names
  // the record without repeating the text, which may hold player data.
  engine::LogCapture log;
  const JoinGame broken(1, "{not json");
  EXPECT_TRUE(broken.config.is_null());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "JoinGame"));
  EXPECT_FALSE(log.Contains("not json"));
}

TEST(RecordWriting, ListRequestParsesItsFilterText) {
  const ListRequest request(1, 1000, "id", "desc", R"({"is_listed":0,"collection_id":1,"owner_id":42})");
  EXPECT_EQ(request.pageNumber, 1);
  EXPECT_EQ(request.pageSize, 1000);
  EXPECT_EQ(request.sortField, "id");
  EXPECT_EQ(request.sortOrder, "desc");
  // The filter is passed as text but held as an object, so it is written as nested JSON and not as
  // a quoted string. The assertion comes before the lookups by name, which need an object.
  ASSERT_TRUE(request.filter.is_object());
  EXPECT_EQ(request.filter.size(), 3u);
  EXPECT_EQ(request.filter["is_listed"], 0);
  EXPECT_EQ(request.filter["collection_id"], 1);
  EXPECT_EQ(request.filter["owner_id"], 42);
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(RecordWriting, LoginRecordsGiveTheirFormFieldsInOrder) {
  const FormFields login = UserLogin("a@b.c", "pw").GetDatas();
  // Copying the fields into a vector of pairs makes their order part of the comparison, along with
  // names and values.
  EXPECT_EQ(Pairs(login.begin(), login.end()), (Pairs{{"email", "a@b.c"}, {"password", "pw"}}));
  const FormFields reg = UserRegister("e", "p", "u", "f", "l").GetDatas();
  EXPECT_EQ(
      Pairs(reg.begin(), reg.end()),
      (Pairs{{"email", "e"}, {"password", "p"}, {"username", "u"}, {"first_name", "f"}, {"last_name", "l"}}));
}

TEST(JsonHelper, ConvertsPlainValuesAndRefusesWhatIsNotAT) {
  EXPECT_EQ(Json::ConvertToJson(std::vector<int>{1, 2}), "[1,2]");
  EXPECT_EQ(Json::ConvertToJson(std::string("a\"b")), R"("a\"b")");
  EXPECT_EQ(Json::ConvertFromJson<int>("17"), 17);

  // The starting value shows that the call really clears the message. A JSON null gives no value
  // but also no error, so a caller can tell "nothing there" from text that could not be read,
  // where the message is filled.
  std::string error = "unset";
  EXPECT_FALSE(Json::ConvertFromJson<int>("null", &error));
  EXPECT_EQ(error, "");
  EXPECT_FALSE(Json::ConvertFromJson<TimeResponse>("null", &error));
  EXPECT_EQ(error, "");
  EXPECT_FALSE(Json::ConvertFromJson<int>(R"("seven")", &error));
  EXPECT_EQ(error, "invalid conversion");
  EXPECT_FALSE(Json::ConvertFromJson<TimeResponse>("[1]", &error));
  EXPECT_FALSE(error.empty());
  // Even for a plain `JsonValue`, which can hold any kind of value, text that does not parse is
  // refused, with the parser's own message.
  EXPECT_FALSE(Json::ConvertFromJson<JsonValue>("{", &error));
  EXPECT_EQ(error, "not valid JSON");

  const auto document = Json::ConvertFromJson<JsonValue>(R"({"b":1,"a":2})");
  ASSERT_TRUE(document);
  EXPECT_EQ(Json::ConvertToJson(*document), R"({"b":1,"a":2})");
}

}  // namespace
