// Reading the reason phrase out of an HTTP status line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// For "HTTP/1.1 401 Unauthorized\r\n" gives "Unauthorized"; "" when a status line has none
// (HTTP/2 never sends one); nothing when `line` is not a status line.
std::optional<std::string> ReasonPhrase(std::string_view line);

}  // namespace engine
