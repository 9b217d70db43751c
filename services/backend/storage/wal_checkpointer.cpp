/*
 * Runs passive checkpoints on a connection and thread of their own: Nudge sets wanted_ under the
 * mutex, and Loop wakes, copies with the mutex released, then clears the flag.
 */
#include "services/backend/storage/wal_checkpointer.h"

#include "engine/core/log.h"

namespace backend::storage {

WalCheckpointer::WalCheckpointer(const std::filesystem::path& file, int frames)
    : db_(file, DatabaseOptions{std::chrono::milliseconds(0), true}),
      frames_(frames),
      thread_([this] { Loop(); }) {}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void WalCheckpointer::Nudge(int journal_frames) {
  // With a limit of 4096, 4095 pages are ignored and 4096 ask for a checkpoint.
  if (journal_frames < frames_) return;
  {
    std::lock_guard lock(mutex_);
    if (wanted_) return;
    wanted_ = true;
  }
  wake_.notify_one();
}

void WalCheckpointer::Loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || wanted_; });
    if (stopping_) return;
    lock.unlock();
    try {
      db_.CheckpointPassive();
    } catch (const StorageError& error) {
      // The journal keeps growing until a later checkpoint succeeds; nothing is lost.
      engine::log::Warning("journal checkpoint failed: {}", error.what());
    }
    lock.lock();
    // Cleared only after the copy, so nudges during it are dropped; a later commit that finds the
    // journal still long asks again.
    wanted_ = false;
  }
}

}  // namespace backend::storage
