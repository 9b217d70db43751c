// JSON values as the backend records hold them, and the one parser every answer goes through.
// Members keep the order they arrived in, so a value written back has the same content and order.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// A parsed JSON tree of any kind (object, array, text, number, boolean or null).
using JsonValue = nlohmann::ordered_json;

namespace records {

// Deeper answers are refused while parsing: the library's copies, comparisons and writer recurse,
// so a hostile answer nested a million levels would otherwise overflow the stack much later.
inline constexpr int kMaxJsonDepth = 64;

// Parses `text` into `out`. Returns false (with a plain reason in `error`, never the text itself)
// for malformed JSON or nesting deeper than kMaxJsonDepth; `out` is then null.
bool ParseJsonText(std::string_view text, JsonValue& out, std::string& error);

// Compact JSON text of a value (what the backend is sent).
std::string WriteJsonText(const JsonValue& value);

}  // namespace records
