// The engine's log: three levels, written to standard error and to a log file, and readable by
// tests through LogCapture. Never pass a secret (token, key, URL carrying a token) to it.
#pragma once

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

namespace log {

void Write(LogLevel level, std::string_view message);

template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

// Adds a file sink (created with its folder); standard error is always written.
void OpenFile(const std::filesystem::path& file);
// Lines below this level are dropped from standard error (the file and captures keep all).
void SetConsoleLevel(LogLevel level);
// Flushes the sinks (called on quit).
void Flush();

// Text: "HH:MM:SS.mmm level message", for people. Json: one object per line with time (UTC, ISO
// 8601), level, component, message and the fields of the writing thread's ScopedField, for log
// collectors. The services choose; the game keeps text.
enum class Format { Text, Json };
void SetFormat(Format format, std::string_view component);
Format CurrentFormat();
// The JSON line for one message as SetFormat(Json) writes it (the request log builds its own lines
// with it too). `fields` are extra string fields after the message.
std::string JsonLine(LogLevel level, std::string_view message,
                     const std::vector<std::pair<std::string, std::string>>& fields = {});
// Appends text to out as the inside of a JSON string: quotes, backslashes and control characters
// escaped, bytes that are not UTF-8 replaced, so a line always parses.
void AppendJsonEscaped(std::string& out, std::string_view text);

// A field (a request id, a room) that every line written by this thread carries in the JSON form
// while it lives; the text form leaves it out, its messages already say what they are about.
class ScopedField {
 public:
  ScopedField(std::string key, std::string value);
  ~ScopedField();
  ScopedField(const ScopedField&) = delete;
  ScopedField& operator=(const ScopedField&) = delete;
};

}  // namespace log

struct LogLine {
  LogLevel level;
  std::string text;
};

// Collects every line written while it lives (nested captures all see every line). For tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  std::string Joined() const;
  void Clear() { lines_.clear(); }

 private:
  friend void log::Write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
};

}  // namespace engine
