/*
 * Sends each message to one process-wide spdlog logger and copies it to every live capture. The
 * logger starts with a standard error sink, and opening a file appends a second sink beside it.
 * Captures add and remove themselves in the shared state as they are built and destroyed, so a
 * message reaches those alive at the time of the write.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>

namespace engine {
namespace {

struct LogState {
  std::shared_ptr<spdlog::logger> logger;
  std::shared_ptr<spdlog::sinks::sink> console;
  std::vector<LogCapture*> captures;

  LogState() {
    console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    logger = std::make_shared<spdlog::logger>("switchback", console);
    logger->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::warn);
  }
};

// Built on first use, so a log call made during static initialization still finds a working
// logger.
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

}  // namespace

namespace log {

void Write(LogLevel level, std::string_view message) {
  auto& state = State();
  // The message goes in as an argument, not as the format string, so braces inside it are printed
  // as they are.
  state.logger->log(ToSpd(level), "{}", message);
  for (LogCapture* capture : state.captures)
    capture->lines_.push_back({level, std::string(message)});
}

void OpenFile(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code overload keeps a failed folder creation from throwing; the sink below then
  // reports the trouble when it cannot open the file.
  std::filesystem::create_directories(file.parent_path(), ec);
  try {
    // False means append: earlier runs' lines stay in the file.
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
    sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    State().logger->sinks().push_back(sink);
  } catch (const spdlog::spdlog_ex& e) {
    Warning("log: cannot open the log file {}: {}", file.string(), e.what());
  }
}

void SetConsoleLevel(LogLevel level) {
  // The level is set on the sink, not the logger, which would filter the file too.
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
