/*
 * Parses JSON while a parser callback tracks the member names of each open object, so a repeat is
 * noticed instead of the later value silently winning. Each object has its own set: {"a":{"a":1}}
 * passes, {"a":1,"a":2} is refused.
 */
#include "services/backend/http/strict_json.h"

#include <set>
#include <vector>

namespace backend::http {

StrictParse ParseStrictJson(std::string_view text) {
  using Json = nlohmann::ordered_json;
  // The member names seen so far in each object that is open, innermost last.
  std::vector<std::set<std::string, std::less<>>> open_objects;
  std::optional<std::string> repeated;
  const Json::parser_callback_t watch = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!repeated && !open_objects.empty() && parsed.is_string() &&
            !open_objects.back().insert(parsed.get<std::string>()).second) {
          repeated = parsed.get<std::string>();
        }
        break;
      default:
        break;
    }
    return true;
  };
  StrictParse result;
  // The false turns exceptions off: text that is not JSON gives a discarded value and, without a
  // repeat, no problem text.
  result.value = Json::parse(text, watch, false);
  if (repeated) {
    constexpr std::size_t kShownNameLength = 64;
    result.problem = "Request body repeats the member \"" + repeated->substr(0, kShownNameLength) + "\"";
    // Discarded as well, so a caller that looks only at value still refuses.
    result.value = Json(Json::value_t::discarded);
  }
  return result;
}

}  // namespace backend::http
