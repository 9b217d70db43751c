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

// What a value nested deeper than kMaxJsonDepth becomes when the parse is told to cut it: a
// marker that no JSON text can produce (a binary value), so readers know the document is not whole.
enum class DeepValues { Refuse, Cut };

// Parses `text` into `out`. Returns false (with a plain reason in `error`, never the text itself)
// for malformed JSON, and for nesting deeper than kMaxJsonDepth unless `deep` is Cut: then each
// value at that depth is replaced by the cut marker and `cut` (when given) is set.
bool ParseJsonText(std::string_view text, JsonValue& out, std::string& error,
                   DeepValues deep = DeepValues::Refuse, bool* cut = nullptr);

// The marker a cut parse leaves where a too deeply nested value was.
bool IsCutValue(const JsonValue& value);
// Whether `value` holds a cut marker anywhere (the tree is at most kMaxJsonDepth deep).
bool ContainsCutValue(const JsonValue& value);

// Compact JSON text of a value (what the backend is sent).
std::string WriteJsonText(const JsonValue& value);

}  // namespace records
