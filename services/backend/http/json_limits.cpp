/*
 * Scans JSON text in one pass for its nesting depth and turns a NUL byte or too deep a text into a
 * message for the client.
 */
#include "services/backend/http/json_limits.h"

namespace backend::http {

int JsonDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    switch (c) {
      case '"':
        in_string = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        if (deepest > limit) return limit + 1;
        break;
      case ']':
      case '}':
        // A stray closer cannot push the count below zero and hide later nesting: "]][[[" still
        // counts 3.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

std::optional<std::string> JsonTextProblem(std::string_view text, int max_depth) {
  if (text.find('\0') != std::string_view::npos) return "Request body contains a NUL byte";
  if (JsonDepth(text, max_depth) > max_depth)
    return "Request body nests deeper than " + std::to_string(max_depth) + " levels";
  return std::nullopt;
}

}  // namespace backend::http
