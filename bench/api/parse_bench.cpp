// Parsing a profile answer with 50 games and a 20 KB game data document, and a hostile answer.
#include "sdk/records/records.h"

#include <benchmark/benchmark.h>

namespace {

// The size is a lower bound on the entries alone: the loop stops at the first entry that reaches
// it, and the wrapper comes on top. For 20 * 1024 = 20480 bytes it writes 322 entries, 20497 bytes
// with their commas. With 0 the GameConfigs list is empty.
std::string GameDocument(std::size_t bytes) {
  // Shaped like the game's saved data: a player record with lists of boosters and config entries.
  std::string configs;
  for (int i = 0; configs.size() < bytes; ++i) {
    if (i > 0) configs += ",";
    configs += R"({"Key":"Config)" + std::to_string(i) + R"(","Value":"2025-12-23 04:00:00","Kind":"date"})";
  }
  return R"({"Collection":{"PlayerData":{"SkinIDs":[0,1,2,5,9],"CurrentSkinID":5,"Exp":12345,)"
         R"("BoosterDatas":[{"Id":0,"Count":3},{"Id":1,"Count":1}],"GameConfigs":[)" +
         configs + "]}}}";
}

// Only game 0 carries the large document, so the answer's size comes mostly from one member while
// the other games add many small ones. Game 3, for example, gets coin 3.5, slug "game-3" and
// version "1.0.3". The user's own coin is a quoted string and a game's is a bare number, so the
// parser meets both forms.
std::string ProfileAnswer(int games, std::size_t document_bytes) {
  std::string list;
  for (int i = 0; i < games; ++i) {
    if (i > 0) list += ",";
    const std::string config = i == 0 ? GameDocument(document_bytes) : R"({"Collection":{}})";
    list += R"({"coin":)" + std::to_string(i) + R"(.5,"game_slug":"game-)" + std::to_string(i) +
            R"(","game_id":)" + std::to_string(i) + R"(,"game__name":"Game )" + std::to_string(i) +
            R"(","version":"1.0.)" + std::to_string(i) + R"(","config":)" + config + "}";
  }
  return R"({"success":true,"message":"","user":{"id":42,"active":true,"is_new":false,"email":"p@x.y",)"
         R"("first_name":"P","last_name":"Q","username":"pq","full_name":"P Q","image":"https://x/p.png",)"
         R"("source":"launcher","is_gift_get":true,"mail_is_allowed":false,"gift_date":"2025-01-01",)"
         R"("coin":"1234.5","unique_id":"u-42","gsm":"","roles":[{"name":"player","description":"",)"
         R"("id":1,"slug":"player","active":true}],"games":[)" +
         list +
         R"(],"version":"7","under_construction":false},"tokens":{"access_token":"aaaa.bbbb.cccc",)"
         R"("refresh_token":"dddd.eeee.ffff"}})";
}

void ParseProfile(benchmark::State& state) {
  const std::string text = ProfileAnswer(50, 20 * 1024);
  for (auto _ : state) {
    // A fresh record for each pass, so no parse profits from fields already filled; making and
    // destroying it is part of the time.
    UserResponse answer;
    std::string error;
    // Marks the run as failed, so a refused text cannot pass for a fast parse.
    if (!records::ParseRecord(text, answer, error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(answer);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["answer_bytes"] = static_cast<double>(text.size());
}

// The JSON library's own parse of the same text, for reference.
void LibraryParseOnly(benchmark::State& state) {
  // Must stay the same arguments as in ParseProfile, or the two times no longer compare.
  const std::string text = ProfileAnswer(50, 20 * 1024);
  for (auto _ : state)
    benchmark::DoNotOptimize(JsonValue::parse(text));
}

// One object of many short members: the shape that costs the library's own builder n².
void ParseHostileWideObject(benchmark::State& state) {
  std::string text = R"({"success":false,"user":{)";
  for (int i = 0; i < state.range(0); ++i)
    text += "\"m" + std::to_string(i) + "\":0,";
  // Each generated member ends in a comma, so this closing member is what keeps the JSON valid.
  // With an argument of 2, user holds m0, m1 and id.
  text += R"("id":1}})";
  for (auto _ : state) {
    UserResponse answer;
    std::string error;
    benchmark::DoNotOptimize(records::ParseRecord(text, answer, error));
  }
  state.counters["answer_bytes"] = static_cast<double>(text.size());
}

void WriteProfile(benchmark::State& state) {
  UserResponse answer;
  std::string error;
  // Parsed once outside the loop, so only the conversion back to JSON is timed.
  records::ParseRecord(ProfileAnswer(50, 20 * 1024), answer, error);
  for (auto _ : state)
    benchmark::DoNotOptimize(Json::ConvertToJson(answer));
}

BENCHMARK(ParseProfile)->Unit(benchmark::kMicrosecond);
BENCHMARK(LibraryParseOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseHostileWideObject)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteProfile)->Unit(benchmark::kMicrosecond);

}  // namespace
