/*
 * Formats one line per answered request into a shared buffer and lets a background thread write
 * that buffer out. Request threads append under the mutex; the writer swaps the buffer for an
 * empty one under the same mutex and writes with the lock released, so a slow terminal does not
 * hold up requests. Destruction sets the stop flag, wakes the writer and waits for its last round.
 */
#include "services/backend/http/access_log.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace backend::http {
namespace {

// Compared before a line is added, so the buffer may end up one line over this size.
constexpr std::size_t kMaxPending = 4 << 20;
constexpr auto kFlushEvery = std::chrono::milliseconds(100);

}  // namespace

// thread_ is the last member declared, so the mutex, buffer and flags exist before Loop touches
// them.
AccessLog::AccessLog() : thread_([this] { Loop(); }) {}

AccessLog::~AccessLog() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void AccessLog::Add(std::string_view method, std::string_view path, int status, std::uint64_t request_id) {
  if (engine::log::CurrentFormat() == engine::log::Format::Json)
    return AddJson(method, path, status, request_id);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  const std::int64_t second = millis / 1000;
  std::lock_guard lock(mutex_);
  if (pending_.size() > kMaxPending) {
    ++dropped_;
    return;
  }
  if (second != stamp_second_) {
    // Local time as the engine's log shows it, worked out once a second.
    const std::time_t seconds = static_cast<std::time_t>(second);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    fmt::format_to(stamp_, "{:02}:{:02}:{:02}", parts.tm_hour, parts.tm_min, parts.tm_sec);
    stamp_second_ = second;
  }
  // The milliseconds are written digit by digit: 1234567 % 1000 is 567, which gives ".567".
  char digits[8] = {'.', '0', '0', '0'};
  const int ms = static_cast<int>(millis % 1000);
  digits[1] = static_cast<char>('0' + ms / 100);
  digits[2] = static_cast<char>('0' + ms / 10 % 10);
  digits[3] = static_cast<char>('0' + ms % 10);
  pending_.append(stamp_, 8);
  pending_.append(digits, 4);
  pending_ += " info ";
  pending_ += method;
  pending_ += ' ';
  // Control characters (a decoded %0a) would forge log lines.
  for (const char c : path.substr(0, 200))
    pending_ += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  pending_ += ' ';
  char code[12];
  const auto end = std::to_chars(code, code + sizeof code, status).ptr;
  pending_.append(code, end);
  pending_ += '\n';
}

void AccessLog::AddJson(std::string_view method, std::string_view path, int status,
                        std::uint64_t request_id) {
  std::string shown(method);
  shown += ' ';
  shown.append(path.substr(0, 200));
  shown += ' ';
  shown += std::to_string(status);
  const std::string line = engine::log::JsonLine(
      engine::LogLevel::Info, shown,
      {{"request_id", fmt::format("{:x}", request_id)}, {"status", std::to_string(status)}});
  // The line is built before the lock is taken, so other requests wait only for the copy.
  std::lock_guard lock(mutex_);
  if (pending_.size() > kMaxPending) {
    ++dropped_;
    return;
  }
  pending_ += line;
  pending_ += '\n';
}

void AccessLog::Loop() {
  std::string lines;
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait_for(lock, kFlushEvery, [this] { return stopping_; });
    // lines was cleared but keeps its capacity, so the two strings trade buffers instead of
    // allocating anew each round.
    lines.swap(pending_);
    if (dropped_ > 0) {
      const auto note =
          fmt::format("request log: {} lines dropped (standard error was not taking them)", dropped_);
      lines += engine::log::CurrentFormat() == engine::log::Format::Json
                   ? engine::log::JsonLine(engine::LogLevel::Warning, note)
                   : note;
      lines += '\n';
      dropped_ = 0;
    }
    // Read while the lock is held, in the same hold as the swap: lines added before the stop was
    // seen are in this last batch.
    const bool last = stopping_;
    lock.unlock();
    WriteOut(lines);
    lines.clear();
    if (last) return;
    lock.lock();
  }
}

void AccessLog::WriteOut(std::string& lines) {
  std::size_t offset = 0;
  while (offset < lines.size()) {
    const ssize_t written = ::write(STDERR_FILENO, lines.data() + offset, lines.size() - offset);
    if (written < 0 && errno == EINTR) continue;
    // Gives up on the rest of the batch; Loop then clears it, so these lines are not tried again.
    if (written <= 0) return;
    offset += static_cast<std::size_t>(written);
  }
}

}  // namespace backend::http
