// Real restarts: another process writes the store, and the test process reads it afterwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/prefs_store.h"
#include "engine/prefs/prefs_test_files.h"

namespace {

using engine::PrefsStore;
using prefs_test::TempFolder;

constexpr int kKeysPerBatch = 150;
constexpr int kRounds = 12;

std::string Filler(int batch) {
  return std::string(64, static_cast<char>('a' + batch % 26)) + std::to_string(batch);
}

// Child side: batch n sets every key to n, saves, then reports n on the pipe. Never returns.
[[noreturn]] void WriteBatchesForever(const std::filesystem::path& file, int reportFd) {
  PrefsStore store;
  if (!store.Open(file)) _exit(2);
  for (int batch = store.GetInt("batch") + 1;; ++batch) {
    for (int k = 0; k < kKeysPerBatch; ++k) {
      store.SetInt("n" + std::to_string(k), batch);
      store.SetString("s" + std::to_string(k), Filler(batch));
    }
    store.SetInt("batch", batch);
    if (!store.Save()) _exit(3);
    if (write(reportFd, &batch, sizeof batch) != sizeof batch) _exit(4);
  }
}

TEST(PrefsRestart, AnotherProcessSeesWhatASavedRunLeft) {
  TempFolder folder;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrefsStore store;
    if (!store.Open(folder.Store())) _exit(2);
    store.SetInt("highScore", 321);
    store.SetFloat("preOVK", 1.5f);
    store.SetString("previousScene", "GameScene");
    store.SetProtectedString("access_token", "child-token");
    _exit(store.Save() ? 0 : 3);  // no destructors: only what Save wrote may count
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  PrefsStore store;
  ASSERT_TRUE(store.Open(folder.Store()));
  EXPECT_EQ(store.GetInt("highScore"), 321);
  EXPECT_EQ(store.GetFloat("preOVK"), 1.5f);
  EXPECT_EQ(store.GetString("previousScene"), "GameScene");
  EXPECT_EQ(store.GetProtectedString("access_token"), "child-token");
}

// The writer is killed at a different moment each round; every time the store must open clean,
// hold at least the last batch it reported saved, and hold every key of exactly one batch.
TEST(PrefsRestart, KillNineNeverLeavesAHalfWrittenBatch) {
  TempFolder folder;
  int lastReported = 0;
  for (int round = 0; round < kRounds; ++round) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      WriteBatchesForever(folder.Store(), pipeFds[1]);
    }
    close(pipeFds[1]);
    // Let it save a few batches, timing one save cycle, then kill it at a different fraction of
    // the next cycle each round, so the kills fall in the sets, the commit and in between.
    int reported = 0;
    auto readAck = [&] { return read(pipeFds[0], &reported, sizeof reported) == sizeof reported; };
    ASSERT_TRUE(readAck());
    ASSERT_TRUE(readAck());
    const auto cycleStart = std::chrono::steady_clock::now();
    ASSERT_TRUE(readAck());
    const auto cycle = std::chrono::steady_clock::now() - cycleStart;
    std::this_thread::sleep_for(cycle * (round + 0.5) / kRounds);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    close(pipeFds[0]);
    lastReported = reported;

    engine::LogCapture capture;
    PrefsStore store;
    ASSERT_TRUE(store.Open(folder.Store()));
    EXPECT_FALSE(capture.Contains(engine::LogLevel::Warning, "damaged")) << capture.Joined();
    const int batch = store.GetInt("batch");
    EXPECT_GE(batch, lastReported) << "round " << round;
    int mismatched = 0;
    for (int k = 0; k < kKeysPerBatch; ++k) {
      if (store.GetInt("n" + std::to_string(k), -1) != batch) ++mismatched;
      if (store.GetString("s" + std::to_string(k)) != Filler(batch)) ++mismatched;
    }
    EXPECT_EQ(mismatched, 0) << "round " << round << " batch " << batch;
  }
  EXPECT_TRUE(folder.FilesStartingWith("prefs.sqlite3.corrupt").empty());
}

}  // namespace
