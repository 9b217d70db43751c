/*
 * Turns script text into a time-ordered list of actions. LoadInputScript reads the file and passes
 * its text to ParseInputScript, which walks it line by line and lets ParseLine fill one action by
 * taking words off the front of the line. The first problem stops the parse, and each layer puts
 * its own context before the message: the line number, then the file name.
 */
#include "engine/input/input_script.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// The carriage return is in the set so that lines from files with CRLF endings lose it in Trim.
constexpr std::string_view kSpaces = " \t\r";

std::string_view Trim(std::string_view s) {
  size_t begin = s.find_first_not_of(kSpaces);
  if (begin == std::string_view::npos) return {};
  size_t end = s.find_last_not_of(kSpaces);
  return s.substr(begin, end - begin + 1);
}

// Splits off the first word of `rest`, leaving the remainder (trimmed) in `rest`.
std::string_view NextWord(std::string_view& rest) {
  rest = Trim(rest);
  size_t end = rest.find_first_of(kSpaces);
  std::string_view word = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : Trim(rest.substr(end));
  return word;
}

// std::from_chars takes no leading '+', so it is removed first. The whole word must be used up,
// which refuses "1.5s", and infinities and NaN are refused too.
bool ParseNumber(std::string_view word, double& value) {
  if (word.empty()) return false;
  if (word.front() == '+') word.remove_prefix(1);
  auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc{} && end == word.data() + word.size() && std::isfinite(value);
}

// Parses one non-empty, non-comment line; returns the problem, or an empty string.
std::string ParseLine(std::string_view line, ScriptAction& action) {
  std::string_view rest = line;
  std::string_view timeWord = NextWord(rest);
  if (!ParseNumber(timeWord, action.time) || action.time < 0)
    return fmt::format("expected a time in seconds (0 or more) first, found \"{}\"", timeWord);
  std::string_view verb = NextWord(rest);
  if (verb == "tap") {
    double x = 0, y = 0;
    std::string_view xs = NextWord(rest), ys = NextWord(rest);
    if (!ParseNumber(xs, x) || !ParseNumber(ys, y) || !rest.empty())
      return "expected \"<seconds> tap <x> <y>\" with two numbers";
    action.kind = ScriptAction::Kind::Tap;
    action.point = {static_cast<float>(x), static_cast<float>(y)};
    return {};
  }
  if (verb == "click") {
    // The rest is taken whole, so "2 click Start Button" names "Start Button".
    if (rest.empty()) return "expected \"<seconds> click <object name>\"";
    action.kind = ScriptAction::Kind::Click;
    action.argument = std::string(rest);
    return {};
  }
  if (verb == "key") {
    std::string_view name = NextWord(rest);
    if (name.empty() || !rest.empty()) return "expected \"<seconds> key <key name>\" with one key name";
    action.kind = ScriptAction::Kind::Key;
    action.argument = std::string(name);
    return {};
  }
  if (verb.empty()) return "expected an action (tap, click or key) after the time";
  return fmt::format("unknown action \"{}\" (expected tap, click or key)", verb);
}

}  // namespace

bool ParseInputScript(std::string_view text, InputScript& out, std::string& error) {
  out.actions.clear();
  int lineNumber = 0;
  double lastTime = 0;
  while (!text.empty()) {
    size_t newline = text.find('\n');
    // On a last line without a line break, newline is npos and substr takes all that is left.
    std::string_view line = Trim(text.substr(0, newline));
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    // Counts skipped lines as well, so the number matches the one an editor shows.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;
    ScriptAction action;
    action.line = lineNumber;
    std::string problem = ParseLine(line, action);
    // Equal times are accepted and keep their script order; 1.0 followed by 0.5 is refused. The
    // player depends on this order because it stops at the first action not yet due.
    if (problem.empty() && action.time < lastTime)
      problem = fmt::format("time {} is before the previous action's time {}", action.time, lastTime);
    if (!problem.empty()) {
      error = fmt::format("line {}: {}", lineNumber, problem);
      // Drops the good lines before the bad one, so a failed parse leaves an empty script.
      out.actions.clear();
      return false;
    }
    lastTime = action.time;
    out.actions.push_back(std::move(action));
  }
  return true;
}

bool LoadInputScript(const std::filesystem::path& file, InputScript& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = fmt::format("input script {}: cannot be read", file.string());
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  if (!ParseInputScript(content.str(), out, error)) {
    error = fmt::format("input script {}: {}", file.string(), error);
    return false;
  }
  return true;
}

}  // namespace engine
