// What the preferences store costs: flushing a burst of writes, flushing one change into a big
// store, and one read through the facade. Files go to a scratch folder on the real disk.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace {

constexpr int kKeys = 10'000;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "switchback-prefs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  std::filesystem::path Store() const { return folder_ / "prefs.sqlite3"; }

 private:
  std::filesystem::path folder_;
};

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  keys.reserve(kKeys);
  for (int i = 0; i < kKeys; ++i)
    keys.push_back("key" + std::to_string(i));
  return keys;
}

// 10,000 sets of new keys into an empty store, then one Save.
void BM_TenThousandNewKeysThenSave(benchmark::State& state) {
  const std::vector<std::string> keys = Keys();
  for (auto _ : state) {
    state.PauseTiming();
    auto scratch = std::make_unique<Scratch>();
    auto store = std::make_unique<engine::PrefsStore>();
    store->Open(scratch->Store());
    state.ResumeTiming();
    for (int i = 0; i < kKeys; ++i)
      store->SetInt(keys[static_cast<std::size_t>(i)], i);
    if (!store->Save()) state.SkipWithError("save failed");
    state.PauseTiming();
    store.reset();
    scratch.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TenThousandNewKeysThenSave)->Unit(benchmark::kMillisecond);

// 10,000 sets that change every key of a store already holding them, then one Save.
void BM_TenThousandChangedKeysThenSave(benchmark::State& state) {
  const std::vector<std::string> keys = Keys();
  Scratch scratch;
  engine::PrefsStore store;
  store.Open(scratch.Store());
  for (int i = 0; i < kKeys; ++i)
    store.SetInt(keys[static_cast<std::size_t>(i)], 0);
  store.Save();
  int round = 0;
  for (auto _ : state) {
    ++round;
    for (int i = 0; i < kKeys; ++i)
      store.SetInt(keys[static_cast<std::size_t>(i)], round);
    if (!store.Save()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_TenThousandChangedKeysThenSave)->Unit(benchmark::kMillisecond);

// One changed key in a store of 10,000, then one Save: what a Tick flush usually costs.
void BM_SaveOneChangedKey(benchmark::State& state) {
  const std::vector<std::string> keys = Keys();
  Scratch scratch;
  engine::PrefsStore store;
  store.Open(scratch.Store());
  for (int i = 0; i < kKeys; ++i)
    store.SetInt(keys[static_cast<std::size_t>(i)], i);
  store.Save();
  int round = 0;
  for (auto _ : state) {
    store.SetInt("key5000", ++round);
    if (!store.Save()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveOneChangedKey)->Unit(benchmark::kMicrosecond);

// One int read through the static facade from a store of 10,000 keys.
void BM_FacadeGetInt(benchmark::State& state) {
  const std::vector<std::string> keys = Keys();
  engine::PrefsStore store;
  for (int i = 0; i < kKeys; ++i)
    store.SetInt(keys[static_cast<std::size_t>(i)], i);
  engine::Prefs::Use(&store);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::Prefs::GetInt(keys[i]));
    i = (i + 7919) % kKeys;
  }
  engine::Prefs::Use(nullptr);
}
BENCHMARK(BM_FacadeGetInt);

}  // namespace

int main(int argc, char** argv) {
  engine::log::SetConsoleLevel(engine::LogLevel::Warning);  // keep key-file notices out of the table
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
