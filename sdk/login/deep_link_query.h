// Reading a value out of a deep link's query. Only the query is read: the text after the first
// "?" up to a further "?" (if any), split at "&" into pairs. In a pair the key is the text before
// the first "=", the value the text between the first and a second "=" (or the rest of the pair).
// A pair without "=" is a key with an empty value. When a key occurs twice the first pair counts:
// a link cannot be made to carry a different token by appending one. Nothing is percent-decoded
// (the values the launcher sends are base64url).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace OrvikSDK {

// The value of `key` in `url`'s query; nothing when the link has no query or no such key.
std::optional<std::string> FindQueryValue(std::string_view url, std::string_view key);

}  // namespace OrvikSDK
