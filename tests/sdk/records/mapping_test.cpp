// The mapping rules every record shares, checked on the records that carry each kind of field.
#include "sdk/records/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class T>
T Parse(const std::string& text) {
  T record{};
  std::string error;
  // A refusal is reported but does not end the test, since gtest's ASSERT macros cannot be used in
  // a function that returns a value. The caller then goes on with whatever the record holds, and
  // later failures may only follow from this one.
  EXPECT_TRUE(records::ParseRecord(text, record, error)) << error << " in " << text;
  return record;
}

// Reads `text` (which must be readable) and returns its warnings, one per line.
template <class T>
std::string Warnings(const std::string& text, T* out = nullptr) {
  T record{};
  std::string error;
  std::vector<std::string> warnings;
  EXPECT_TRUE(records::ParseRecord(text, record, error, &warnings)) << error << " in " << text;
  std::string joined;
  for (const std::string& warning : warnings)
    joined += warning + "\n";
  // The whole record is replaced, so a caller can pass the same variable again without members of
  // an earlier text showing through. An empty result string means that the text was read without
  // any warning.
  if (out != nullptr) *out = std::move(record);
  return joined;
}

template <class T>
std::string Refusal(const std::string& text) {
  T record{};
  std::string error;
  EXPECT_FALSE(records::ParseRecord(text, record, error)) << text;
  return error;
}

TEST(RecordMapping, OnlyTheTwoUnderscoreMemberFillsTheGameName) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // The match is exact in case and in the number of underscores. The last case has both spellings:
  // "One" under the single underscore is ignored as an unknown member, and "Two" is read.
  const Case cases[] = {
      {R"({"game__name":"Zig"})", "Zig"},
      {R"({"game_name":"Zig"})", ""},
      {R"({"game___name":"Zig"})", ""},
      {R"({"Game__Name":"Zig"})", ""},
      {R"({"game_name":"One","game__name":"Two"})", "Two"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Parse<Game>(c.text).game__name, c.expected) << c.text;
}

TEST(RecordMapping, MissingNullAndUnknownMembersLeaveDefaults) {
  const User absent = Parse<User>(R"({"unknown":1,"nested":{"deep":[1,2]}})");
  const User nulls = Parse<User>(
      R"({"id":null,"active":null,"email":null,"coin":null,"roles":null,"games":null,"under_construction":null})");
  // Both records must end up the same: a null counts as a missing member, not as a value of the
  // wrong kind, for numbers, booleans, texts and lists alike.
  for (const User* user : {&absent, &nulls}) {
    EXPECT_EQ(user->id, 0);
    EXPECT_FALSE(user->active);
    EXPECT_EQ(user->email, "");
    EXPECT_EQ(user->coin, "");
    EXPECT_TRUE(user->roles.empty());
    EXPECT_TRUE(user->games.empty());
    EXPECT_FALSE(user->under_construction);
  }
}

TEST(RecordMapping, LargeObjectsAreReadByTheSameRules) {
  std::string text = "{";
  for (int i = 0; i < 1000; ++i)
    text += "\"junk" + std::to_string(i) + "\":[" + std::to_string(i) + "],";
  // The members that matter come after 1000 unknown ones, and `id` comes twice. The later value
  // wins, so 7 is replaced by 8, just as in a small object.
  text += R"("id":7,"email":null,"coin":12.5,"id":8,"games":[{"game__name":"Zig"}]})";
  const User user = Parse<User>(text);
  EXPECT_EQ(user.id, 8);
  EXPECT_EQ(user.email, "");
  EXPECT_EQ(user.coin, "12.5");
  ASSERT_EQ(user.games.size(), 1u);
  EXPECT_EQ(user.games[0].game__name, "Zig");
  User odd;
  // Dropping the closing brace lets one more member be added to the same large text. The number 1
  // is not taken as a boolean, so `active` stays false with a warning, and the members before it
  // are still read.
  EXPECT_NE(Warnings<User>(text.substr(0, text.size() - 1) + R"(,"active":1})", &odd).find("active"),
            std::string::npos);
  EXPECT_FALSE(odd.active);
  EXPECT_EQ(odd.id, 8);
}

TEST(RecordMapping, ProfileWithoutUserHasNoUser) {
  const UserResponse answer = Parse<UserResponse>(R"({"success":true,"message":"ok"})");
  EXPECT_TRUE(answer.success);
  EXPECT_EQ(answer.message, "ok");
  EXPECT_FALSE(answer.user.has_value());
  EXPECT_FALSE(answer.tokens.has_value());
  EXPECT_FALSE(Parse<UserResponse>(R"({"user":null})").user.has_value());
}

TEST(RecordMapping, ReadsAFullProfile) {
  const UserResponse answer = Parse<UserResponse>(R"({
    "success": true, "message": "",
    "user": {"id": 42, "active": true, "is_new": false, "email": "a@b.c", "coin": "12.5",
             "roles": [{"name": "player", "id": 3, "active": true}],
             "games": [{"coin": 2.5, "game_slug": "zig", "game_id": 7, "game__name": "Zig",
                        "version": "1.2", "config": {"Collection": {"PlayerData": {"Exp": 3}}}}],
             "under_construction": true},
    "tokens": {"access_token": "a.b.c", "refresh_token": "r"}})");
  // The optional and the list sizes are asserted, not just expected, because the lines after them
  // dereference and index. Going on after a failure there would be undefined behaviour.
  ASSERT_TRUE(answer.user);
  EXPECT_EQ(answer.user->id, 42);
  EXPECT_EQ(answer.user->email, "a@b.c");
  EXPECT_EQ(answer.user->coin, "12.5");
  ASSERT_EQ(answer.user->roles.size(), 1u);
  EXPECT_EQ(answer.user->roles[0].name, "player");
  ASSERT_EQ(answer.user->games.size(), 1u);
  const Game& game = answer.user->games[0];
  EXPECT_DOUBLE_EQ(game.coin, 2.5);
  EXPECT_EQ(game.game_slug, "zig");
  EXPECT_EQ(game.game_id, 7);
  EXPECT_EQ(game.config["Collection"]["PlayerData"]["Exp"], 3);
  EXPECT_TRUE(answer.user->under_construction);
  ASSERT_TRUE(answer.tokens);
  EXPECT_EQ(answer.tokens->access_token, "a.b.c");
}

TEST(RecordMapping, MoneyMembersReadNumbersAsTheirDecimalText) {
  struct Case {
    const char* member;
    const char* expected;
  };
  // A text is taken over as it stands, even "abc", since nothing checks that it is an amount. A
  // number is written out from its parsed value, not copied from the input: 1e3 is read as a
  // floating value and comes out as "1000.0", while 100 stays "100".
  const Case cases[] = {
      {R"("12.5")", "12.5"}, {"12.5", "12.5"},    {"100", "100"},    {"-3", "-3"}, {"0", "0"},
      {"0.1", "0.1"},        {R"("abc")", "abc"}, {"1e3", "1000.0"},
  };
  for (const Case& c : cases) {
    const std::string member = c.member;
    EXPECT_EQ(Parse<User>(R"({"coin":)" + member + "}").coin, c.expected) << member;
    EXPECT_EQ(Parse<NFT>(R"({"amount":)" + member + "}").amount, c.expected) << member;
    EXPECT_EQ(Parse<Collection>(R"({"floor_price":)" + member + "}").floor_price, c.expected) << member;
    EXPECT_EQ(Parse<GameItem>(R"({"amount":)" + member + "}").amount, c.expected) << member;
  }
}

TEST(RecordMapping, NumbersGoIntoTextOnlyForMoneyMembers) {
  User user;
  EXPECT_EQ(Warnings<User>(R"({"email":5,"id":3})", &user), "email: expected a text; kept its default\n");
  EXPECT_EQ(user.email, "");
  EXPECT_EQ(user.id, 3);
  // A money member takes a text or a number but no other kind, so true is not turned into "true"
  // or "1". Its warning names both accepted kinds, unlike the one for a plain text member.
  EXPECT_EQ(Warnings<User>(R"({"coin":true,"id":3})", &user),
            "coin: expected an amount (text or number); kept its default\n");
  EXPECT_EQ(user.coin, "");
}

// One member of an unexpected kind keeps its default with one warning; the rest of the record is
// read (callers decide by `success`, so a paid continue is not reported as failed over it).
TEST(RecordMapping, AMemberOfTheWrongKindKeepsItsDefaultAndTheRestReads) {
  struct Case {
    const char* text;
    bool success;
    const char* warnings;
  };
  // The warning gives the path from the root, such as result.coin for a member inside `result`. In
  // the third case the success flag itself has the wrong kind, so it falls back to false and the
  // answer counts as failed although it was readable. The last case shows that a negative coin is
  // an ordinary value and gives no warning.
  const Case cases[] = {
      {R"({"success":true,"result":{"coin":"5"}})", true,
       "result.coin: expected a number; kept its default\n"},
      {R"({"success":true,"message":7})", true, "message: expected a text; kept its default\n"},
      {R"({"success":"yes","message":"m"})", false, "success: expected a boolean; kept its default\n"},
      {R"({"success":true,"result":[1]})", true, "result: expected an object; kept its default\n"},
      {R"({"success":true,"result":{"coin":-5,"config":{"a":1}}})", true, ""},
  };
  for (const Case& c : cases) {
    Response<JoinGame> answer;
    EXPECT_EQ(Warnings<Response<JoinGame>>(c.text, &answer), c.warnings) << c.text;
    EXPECT_EQ(answer.success, c.success) << c.text;
  }
}

TEST(RecordMapping, WholeNumbersMustFitAndBeWhole) {
  struct Case {
    const char* member;
    bool readable;
    int expected;
  };
  // The limits are those of a 32-bit int: 2147483647 is read, and one more is refused instead of
  // wrapping round to a negative id. What counts is the value, not the spelling, so 3.0 gives 3,
  // while 3.5 is neither rounded nor cut. The text "7" and true are not converted either.
  const Case cases[] = {
      {"7", true, 7},
      {"-2147483648", true, -2147483648},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"18446744073709551615", false, 0},
      {"3.0", true, 3},
      {"3.5", false, 0},
      {R"("7")", false, 0},
      {"true", false, 0},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(R"({"id":)") + c.member + "}";
    Role role;
    const std::string warnings = Warnings<Role>(text, &role);
    EXPECT_EQ(role.id, c.expected) << text;
    EXPECT_EQ(warnings.find("id") != std::string::npos, !c.readable) << text;
  }
}

TEST(RecordMapping, FloatsMustFitAFloat) {
  EXPECT_FLOAT_EQ(Parse<JoinGame>(R"({"coin":-2.5})").coin, -2.5f);
  // The largest float is about 3.4e38, so 3e38 still fits. 1e300 is a valid double but would
  // overflow to infinity as a float, so it has to be reported instead of stored.
  EXPECT_FLOAT_EQ(Parse<JoinGame>(R"({"coin":3e38})").coin, 3e38f);
  EXPECT_NE(Warnings<JoinGame>(R"({"coin":1e300})").find("coin"), std::string::npos);
  EXPECT_NE(Warnings<JoinGame>(R"({"coin":"5"})").find("coin"), std::string::npos);
}

TEST(RecordMapping, AMismatchDeepInsideNamesItsPlace) {
  UserResponse answer;
  // Indexes in the path count from 0 in the input list. The two mismatches are treated
  // differently: a bad member costs only itself, so games[1] stays with its slug, while an element
  // that is no object is left out. Three elements in the input therefore give two games.
  EXPECT_EQ(Warnings<UserResponse>(R"({"user":{"games":[{},{"game_id":"x","game_slug":"z"},7]}})", &answer),
            "user.games[1].game_id: expected a number; kept its default\n"
            "user.games[2]: expected an object; left out\n");
  ASSERT_TRUE(answer.user);
  ASSERT_EQ(answer.user->games.size(), 2u);
  EXPECT_EQ(answer.user->games[1].game_slug, "z");
}

TEST(RecordMapping, AttributesOfAnyKindAreKept) {
  // These texts are already in the compact form that the writer produces, without spaces and with
  // members in order, so the written value can be compared with the input character by character.
  const char* members[] = {
      R"([1,"two",{"three":3}])", R"({"rarity":"gold","level":2})", "null", "17", R"("text")", "false"};
  for (const char* member : members) {
    const NFT nft = Parse<NFT>(std::string(R"({"id":1,"attributes":)") + member + "}");
    EXPECT_EQ(records::WriteJsonText(nft.attributes), member);
  }
}

TEST(RecordMapping, ListEnvelopeReadsItsPage) {
  const auto page = Parse<ListResponse<NFT>>(
      R"({"success":true,"total_count":2,"result":[{"id":1,"image":"a.png"},{"id":2,"image":"b.png"}]})");
  EXPECT_TRUE(page.success);
  EXPECT_EQ(page.total_count, 2);
  ASSERT_EQ(page.result.size(), 2u);
  EXPECT_EQ(page.result[1].image, "b.png");
}

TEST(RecordMapping, JoinAnswerResultMayBeAnyObjectOrNull) {
  const char* answers[] = {
      R"({"success":true,"result":null})",
      R"({"success":true,"result":{"coin":-5,"config":{}}})",
      R"({"success":true,"result":{"whatever":[1,2]}})",
      R"({"success":true})",
  };
  // The same answers are read into three result types, so an unfamiliar member inside `result`, or
  // a missing or null `result`, must not make a successful call look failed for any of them.
  for (const char* answer : answers) {
    EXPECT_TRUE(Parse<Response<JoinGame>>(answer).success) << answer;
    EXPECT_TRUE(Parse<Response<UserLogin>>(answer).success) << answer;
    EXPECT_TRUE(Parse<Response<UserResponse>>(answer).success) << answer;
  }
}

TEST(RecordMapping, TimeAnswer) {
  const auto time =
      Parse<TimeResponse>(R"({"success":true,"timestamp":1766462400,"date":"2025-12-23 04:00:00"})");
  EXPECT_TRUE(time.success);
  EXPECT_EQ(time.timestamp, 1766462400);
  EXPECT_EQ(time.date, "2025-12-23 04:00:00");
}

TEST(RecordMapping, GarbageIsRefusedWithoutEchoingIt) {
  const char* texts[] = {
      "",
      "   ",
      "<html><body>502 Bad Gateway</body></html>",
      "{",
      R"({"success":tru})",
      "[]",
      "42",
      R"("text")",
      "null",
      R"({"success":true} trailing)",
      "{\"a\":\"\xff\xfe\"}",
  };
  for (const char* text : texts) {
    const std::string error = Refusal<UserResponse>(text);
    EXPECT_FALSE(error.empty()) << text;
    // Very short inputs are left out because they could turn up in any message by chance, and the
    // empty text is found in every string.
    if (std::string(text).size() > 3) {
      EXPECT_EQ(error.find(text), std::string::npos);
    }
  }
}

TEST(RecordMapping, NestingIsCappedAtParseTime) {
  const auto nested = [](int depth) {
    return std::string(R"({"success":true,"message":"m","user":{"games":[{"config":)") +
           std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "}]}}";
  };
  // The envelope itself uses four levels; the config may use what is left. What is deeper is cut
  // (a marker in its place, one warning) and the rest of the answer is read: a player whose
  // stored document is deep can still log in.
  UserResponse answer;
  // The four levels are the root object, `user`, the `games` list and the game object. With a cap
  // of 64 that leaves 60 for the config, which must pass without a warning, and 61 is the first
  // depth that is cut.
  EXPECT_EQ(Warnings<UserResponse>(nested(records::kMaxJsonDepth - 4), &answer), "");
  EXPECT_FALSE(records::ContainsCutValue(answer.user->games[0].config));
  // The first depth is one past the limit. The second is far beyond it, where code that calls
  // itself once per level could run out of stack.
  for (int depth : {records::kMaxJsonDepth - 3, 1'000'000}) {
    EXPECT_NE(Warnings<UserResponse>(nested(depth), &answer).find("deeper"), std::string::npos) << depth;
    EXPECT_TRUE(answer.success);
    EXPECT_EQ(answer.message, "m");
    ASSERT_TRUE(answer.user);
    ASSERT_EQ(answer.user->games.size(), 1u);
    EXPECT_TRUE(records::ContainsCutValue(answer.user->games[0].config));
  }
  // Brackets inside texts are not nesting.
  EXPECT_EQ(Parse<UserResponse>(R"({"message":")" + std::string(200, '[') + R"(\"{"})").message,
            std::string(200, '[') + "\"{");
}

}  // namespace
