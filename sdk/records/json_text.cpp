#include "sdk/records/json_text.h"

namespace records {
namespace {

// One pass over the text counting container nesting outside strings. For any text the parser
// accepts this count is exact (brackets and quotes only appear as structure or inside strings), so
// refusing here keeps both the parser's own stack and the finished tree within the cap.
bool NestsDeeperThan(std::string_view text, int cap) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > cap) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

}  // namespace

bool ParseJsonText(std::string_view text, JsonValue& out, std::string& error) {
  if (NestsDeeperThan(text, kMaxJsonDepth)) {
    out = nullptr;
    error = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }
  out = JsonValue::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (out.is_discarded()) {
    out = nullptr;
    error = "not valid JSON";
    return false;
  }
  return true;
}

std::string WriteJsonText(const JsonValue& value) {
  // Invalid UTF-8 inside a text is replaced rather than thrown about.
  return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

}  // namespace records
