// Copies the writer's journal into the database file on a thread of its own. The writer's commits
// then only append to the journal and sync it; the copying and the database file's own sync (about
// as much work again) no longer delay the writes waiting for the next commit. A checkpoint never
// waits for readers or the writer: it copies what no reader still needs and leaves the rest for the
// next one.
#pragma once

#include "services/backend/storage/sqlite.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace backend::storage {

class WalCheckpointer {
 public:
  // Starts one checkpoint each time the journal holds more than `frames` pages (see Nudge).
  WalCheckpointer(const std::filesystem::path& file, int frames);
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

  // Told after each commit how many pages the journal holds; cheap, from the writer's thread.
  void Nudge(int journal_frames);

 private:
  void Loop();

  SqliteDatabase db_;
  const int frames_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace backend::storage
