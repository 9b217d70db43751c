// The player's record as it goes to and comes from the backend: writing and reading a record with
// 100 configuration entries, the whole saved document, and a save tick with nothing to save.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "game/data/data_manager.h"
#include "game/data/game_data.h"
#include "game/data/player_data.h"
#include "sdk/records/json.h"
#include "sdk/records/json_text.h"

namespace {

PlayerData RecordWith100Entries() {
  PlayerData data = PlayerData::NewRecord();
  data.SkinIDs = {0, 2, 3, 5, 8};
  data.CurrentSkinID = 3;
  data.Exp = 14250;
  data.BoosterDatas = {{BoosterTypes::Clone, 4}, {BoosterTypes::Destroy, 2}};
  for (int i = 0; i < 100; ++i) {
    const std::string key = "Entry" + std::to_string(i);
    switch (i % 4) {
      case 0:
        data.GameConfigs.emplace_back(key, i * 37);
        break;
      case 1:
        data.GameConfigs.emplace_back(key, i % 3 == 0);
        break;
      case 2:
        data.GameConfigs.emplace_back(key, "2026-12-23T05:04:03");
        break;
      default:
        data.GameConfigs.emplace_back(key, nullptr);
        break;
    }
  }
  return data;
}

void BM_SerialisePlayerData100(benchmark::State& state) {
  const PlayerData data = RecordWith100Entries();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = Json::ConvertToJson(data);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerialisePlayerData100)->Unit(benchmark::kMicrosecond);

void BM_ParsePlayerData100(benchmark::State& state) {
  const std::string text = Json::ConvertToJson(RecordWith100Entries());
  for (auto _ : state) {
    auto data = Json::ConvertFromJson<PlayerData>(text);
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_ParsePlayerData100)->Unit(benchmark::kMicrosecond);

// What a save tick builds when something is dirty: the whole document from the live record.
void BM_SaveDocument100(benchmark::State& state) {
  GameData data;
  data.UpdateData("PlayerData", std::make_shared<PlayerData>(RecordWith100Entries()));
  for (auto _ : state) {
    std::string text = records::WriteJsonText(data.ToJson());
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_SaveDocument100)->Unit(benchmark::kMicrosecond);

// A copy read back through GetData (a record re-read after each background load).
void BM_GetDataCopy100(benchmark::State& state) {
  GameData data;
  data.UpdateData("PlayerData", std::make_shared<PlayerData>(RecordWith100Entries()));
  for (auto _ : state) {
    auto copy = data.GetData<PlayerData>("PlayerData");
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_GetDataCopy100)->Unit(benchmark::kMicrosecond);

// The save timer firing while nothing changed: no document is written, nothing is sent.
void BM_SaveTickNothingDirty(benchmark::State& state) {
  engine::VirtualClock clock;
  engine::World world(clock);
  world.Scenes().Register("Bench", [](engine::World&) {});
  world.LoadSceneNow("Bench");
  DataManager& manager = *DataManager::Instance();
  manager.data->UpdateData("PlayerData", std::make_shared<PlayerData>(RecordWith100Entries()));
  manager.isDirty = false;
  for (auto _ : state) {
    manager.SaveData();
    benchmark::ClobberMemory();
  }
  if (manager.SavesSent() != 0) state.SkipWithError("a save was sent");
}
BENCHMARK(BM_SaveTickNothingDirty)->Unit(benchmark::kNanosecond);

}  // namespace
