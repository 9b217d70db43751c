// Parsing request bodies strictly: a member name that occurs twice in one object is refused instead
// of being read last-wins, so that a proxy or log that reads the first occurrence can never disagree
// with what the service books.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace backend::http {

struct StrictParse {
  nlohmann::ordered_json value;        // discarded when the text is not JSON or repeats a member
  std::optional<std::string> problem;  // why it was refused, for the 400 answer
};

// text must already have passed JsonTextProblem (its depth bounds the work here).
StrictParse ParseStrictJson(std::string_view text);

}  // namespace backend::http
