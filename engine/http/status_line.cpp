/*
 * Finds the reason phrase by the first two spaces of the line; the version and code are not
 * checked.
 */
#include "engine/http/status_line.h"

namespace engine {

std::optional<std::string> ReasonPhrase(std::string_view line) {
  if (line.substr(0, 5) != "HTTP/") return std::nullopt;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
    line.remove_suffix(1);
  const auto code_start = line.find(' ');
  if (code_start == std::string_view::npos) return std::nullopt;
  const auto reason_start = line.find(' ', code_start + 1);
  if (reason_start == std::string_view::npos) return std::string();
  // Keeps everything after the second space, so "Not Found" stays whole.
  return std::string(line.substr(reason_start + 1));
}

}  // namespace engine
