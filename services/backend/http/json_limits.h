// Checks on a JSON text before it is parsed: the JSON library copies and writes documents
// recursively, so a deeply nested document must never reach it, and a NUL byte must not cut a text
// short. The scan itself keeps no stack.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace backend::http {

// A stored game document may nest this deep, so that a client reading at most 64 levels still reads
// it inside the profile answer (which wraps it in four more levels).
inline constexpr int kMaxConfigDepth = 48;
// The stored game document's size as JSON text.
inline constexpr std::size_t kMaxConfigBytes = 256 * 1024;
// Any other request body.
inline constexpr int kMaxBodyDepth = 16;

// Nesting depth of arrays and objects ("1" has depth 0, "{}" depth 1), counted without parsing;
// brackets inside strings do not count. Stops counting once beyond limit (returns limit + 1).
int JsonDepth(std::string_view text, int limit);
// The reason a request body cannot be read as JSON of at most max_depth levels, or nothing.
std::optional<std::string> JsonTextProblem(std::string_view text, int max_depth);

}  // namespace backend::http
