// The request log: one line per answer (method, path without the query, status) at info level, in
// the engine log's console form. Lines gather in a buffer that a thread of its own writes to standard
// error every 100 ms, so a request pays for a few bytes copied, never for a write to the terminal.
// Warnings and errors keep going through the engine's log at once. Should standard error stop
// taking lines, at most 4 MiB wait and the rest are counted and reported as dropped.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace backend::http {

class AccessLog {
 public:
  AccessLog();
  // Writes what is still buffered.
  ~AccessLog();
  AccessLog(const AccessLog&) = delete;
  AccessLog& operator=(const AccessLog&) = delete;

  // The path is shown cut at 200 characters, control characters as '?'. In the log's JSON form the
  // line is an object with the request's id.
  void Add(std::string_view method, std::string_view path, int status, std::uint64_t request_id = 0);

 private:
  void AddJson(std::string_view method, std::string_view path, int status, std::uint64_t request_id);
  void Loop();
  void WriteOut(std::string& lines);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::string pending_;
  std::uint64_t dropped_ = 0;
  std::int64_t stamp_second_ = -1;  // the second whose "HH:MM:SS" stamp_ holds
  char stamp_[9] = {};
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace backend::http
