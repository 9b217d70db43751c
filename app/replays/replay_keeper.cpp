/*
 * Takes finished recordings from the round code through one shared sink, writes each to a dated
 * file, announces it and then trims the folder. The constructor installs the sink and the
 * destructor empties it, so recordings are kept while a keeper is alive. ReadReplayFile is the way
 * back, from a file to a replay or an error text.
 */
#include "app/replays/replay_keeper.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/round/replay_player.h"
#include "game/round/round_inputs.h"

namespace app {

namespace fs = std::filesystem;

// At least one file is kept even when `keep` is 0: Prune runs right after a write and would
// otherwise delete the file that was just announced.
ReplayKeeper::ReplayKeeper(fs::path folder, std::FILE* out, size_t keep)
    : folder_(std::move(folder)), out_(out), keep_(std::max<size_t>(1, keep)) {
  game::RoundInputs::SetRecordingSink([this](const game::Replay& replay) { Keep(replay); });
}

// The sink holds a plain `this`, so it has to be emptied before the object goes.
ReplayKeeper::~ReplayKeeper() {
  game::RoundInputs::SetRecordingSink({});
}

void ReplayKeeper::Keep(const game::Replay& replay) {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // UTC, so a change of the local clock, such as the end of summer time, does not upset the name
  // order Prune sorts by.
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  // The time to the millisecond and the number of the file in this run: names sort oldest first.
  const fs::path file = folder_ / fmt::format("round-{}.{:03}-{:04}-{:016x}.swr", stamp, millis,
                                              ++written_ % 10000, replay.header.seed);
  const std::vector<uint8_t> bytes = game::EncodeReplay(replay);
  {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed write ends here: last_ still names the previous file, no line is printed and
    // nothing is pruned.
    if (!stream) {
      engine::log::Warning("replays: could not write {}", file.string());
      return;
    }
  }
  last_ = file;
  if (out_) {
    std::fprintf(out_, "%s\n", game::ReplayLine(file.string(), replay.result).c_str());
    std::fflush(out_);
  }
  Prune();
}

void ReplayKeeper::Prune() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    const fs::path& p = entry.path();
    if (p.extension() == ".swr" && p.filename().string().starts_with("round-")) files.push_back(p);
  }
  if (files.size() <= keep_) return;
  // The names begin with the time they were written, so the oldest sort first.
  std::sort(files.begin(), files.end());
  // With 12 files and keep_ at 10, i + 10 < 12 holds for 0 and 1, so the two oldest go.
  for (size_t i = 0; i + keep_ < files.size(); ++i)
    fs::remove(files[i], ec);
}

std::optional<game::Replay> ReadReplayFile(const fs::path& file, std::string& error) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(stream)),
                                   std::istreambuf_iterator<char>());
  std::string why;
  std::optional<game::Replay> replay = game::DecodeReplay(bytes, &why);
  if (!replay) error = file.string() + ": " + why;
  return replay;
}

}  // namespace app
