// Keeps the recording of every round the game plays: one file per round under the state folder
// (replays/round-<time>-<n>-<seed>.swr), the newest few kept, and one line on stdout per file:
//   replay: file=PATH score=N frames=F hash=H
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/round/replay_format.h"

namespace app {

class ReplayKeeper {
 public:
  static constexpr size_t kKept = 10;
  ReplayKeeper(std::filesystem::path folder, std::FILE* out = stdout, size_t keep = kKept);
  ~ReplayKeeper();
  ReplayKeeper(const ReplayKeeper&) = delete;
  ReplayKeeper& operator=(const ReplayKeeper&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  // The newest file written (empty before the first round ends).
  const std::filesystem::path& LastFile() const { return last_; }

  // Writes one recording (what the round's door hands over).
  void Keep(const game::Replay& replay);

 private:
  void Prune();
  std::filesystem::path folder_;
  std::FILE* out_;
  size_t keep_;
  std::filesystem::path last_;
  int written_ = 0;
};

// Reads a replay file; nullopt with `error` set when it is missing or not a replay.
std::optional<game::Replay> ReadReplayFile(const std::filesystem::path& file, std::string& error);

}  // namespace app
