/*
 * Sends log lines to the console, to files opened later and to captures held in memory. One shared
 * state, made on first use, holds the logger, the output format and the list of live captures. A
 * write renders the message as text or as a single JSON line, passes it to the logger and then
 * copies the bare message to each capture. Fields set for a scope belong to the thread that set
 * them and appear only in JSON output.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>

namespace engine {
namespace {

struct LogState {
  log::Format format = log::Format::Text;
  std::string component;
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<spdlog::sinks::sink> console;
  // Not owned: each capture adds itself when constructed and takes itself out when destroyed, so
  // no entry outlives its object.
  std::vector<LogCapture*> captures;

  LogState() {
    console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    logger = std::make_shared<spdlog::logger>("switchback", console);
    logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    logger->set_level(spdlog::level::info);
    // Lines below warning may wait in a file's buffer until a warning, an error or a call to
    // Flush.
    logger->flush_on(spdlog::level::warn);
  }
};

LogState& State() {
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

// Works as a stack: the newest scope's field is last. Each thread has its own, so a field set on
// one thread does not show in lines written by another.
thread_local std::vector<std::pair<std::string, std::string>> thread_fields;

// The length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid one.
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  // Starts at 0xc2 because 0xc0 and 0xc1 could only begin overlong forms. ASCII bytes also give 0
  // here; the caller deals with them before asking.
  if (byte >= 0xc2 && byte <= 0xdf) {
    length = 2;
  } else if (byte >= 0xe0 && byte <= 0xef) {
    length = 3;
  } else if (byte >= 0xf0 && byte <= 0xf4) {
    length = 4;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + length > text.size()) return 0;
  // Continuation bytes have the top bits 10, which the mask 0xc0 picks out.
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

namespace log {

void AppendJsonEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      out += fmt::format("\\u{:04x}", byte);
    } else if (byte < 0x80) {
      out += c;
    } else if (const auto length = Utf8Length(text, i); length > 0) {
      out.append(text.substr(i, length));
      // The loop adds the last step itself, so a 3-byte character moves i by 2 here.
      i += length - 1;
    } else {
      // Only the one bad byte is replaced, and reading resumes at the byte after it, so the line
      // stays readable JSON text.
      out += "\\ufffd";
    }
  }
}

std::string JsonLine(LogLevel level, std::string_view message,
                     const std::vector<std::pair<std::string, std::string>>& fields) {
  const auto now = std::chrono::system_clock::now();
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm parts{};
  // The form that fills the caller's struct is used, so threads do not share a result buffer.
  gmtime_r(&seconds, &parts);
  // Doubled braces print as one. The line is left open after the level, and the pieces below close
  // it.
  std::string line =
      fmt::format(R"({{"time":"{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z","level":"{}",)",
                  parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                  parts.tm_sec, static_cast<int>(millis % 1000), LevelName(level));
  line += R"("component":")";
  AppendJsonEscaped(line, State().component);
  line += R"(","message":")";
  AppendJsonEscaped(line, message);
  line += '"';
  const auto add = [&line](const std::pair<std::string, std::string>& field) {
    line += R"(,")";
    AppendJsonEscaped(line, field.first);
    line += R"(":")";
    AppendJsonEscaped(line, field.second);
    line += '"';
  };
  // Scope fields come before those of the call. Names are not compared, so a key present in both
  // is written twice.
  for (const auto& field : thread_fields)
    add(field);
  for (const auto& field : fields)
    add(field);
  line += '}';
  return line;
}

void SetFormat(Format format, std::string_view component) {
  auto& state = State();
  state.format = format;
  state.component = component;
  if (format == Format::Json) {
    // The JSON line carries its own time and level, so the logger must add nothing around it. The
    // pattern is set on every sink attached at this moment; a file keeps its own dated pattern
    // only if it is opened after this call.
    state.logger->set_pattern("%v");
  } else {
    state.logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
  }
}

Format CurrentFormat() {
  return State().format;
}

ScopedField::ScopedField(std::string key, std::string value) {
  thread_fields.emplace_back(std::move(key), std::move(value));
}

ScopedField::~ScopedField() {
  // Removes the newest field whatever its key, so scopes must end in reverse order of their start,
  // on the thread that began them.
  thread_fields.pop_back();
}

void Write(LogLevel level, std::string_view message) {
  auto& state = State();
  if (state.format == Format::Json) {
    // The text is passed as an argument, not as the format string, so braces inside a message are
    // printed as they are.
    state.logger->log(ToSpd(level), "{}", JsonLine(level, message));
  } else {
    state.logger->log(ToSpd(level), "{}", message);
  }
  // Captures get the plain message in either format, and also lines that the console level hides.
  for (LogCapture* capture : state.captures)
    capture->lines_.push_back({level, std::string(message)});
}

void OpenFile(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  try {
    // The false means append: lines from earlier runs stay in the file.
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
    sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    State().logger->sinks().push_back(sink);
  } catch (const spdlog::spdlog_ex& e) {
    Warning("log: cannot open the log file {}: {}", file.string(), e.what());
  }
}

void SetConsoleLevel(LogLevel level) {
  // Set on the console sink alone, so log files go on receiving the quieter levels.
  State().console->set_level(ToSpd(level));
}

void Flush() {
  State().logger->flush();
}

}  // namespace log

LogCapture::LogCapture() {
  State().captures.push_back(this);
}

LogCapture::~LogCapture() {
  auto& captures = State().captures;
  captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

bool LogCapture::Contains(std::string_view fragment) const {
  // Looks at one line at a time, so a fragment that spans two messages is found only in the text
  // from Joined.
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& line) { return line.text.find(fragment) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
    return line.level == level && line.text.find(fragment) != std::string::npos;
  });
}

std::string LogCapture::Joined() const {
  std::string all;
  for (const auto& line : lines_) {
    all += line.text;
    all += '\n';
  }
  return all;
}

}  // namespace engine
