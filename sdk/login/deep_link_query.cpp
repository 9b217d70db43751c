/*
 * Walks the query pair by pair over string views, copying only the value it returns. A key with an
 * empty value stays distinct from a missing key.
 */
#include "sdk/login/deep_link_query.h"

namespace OrvikSDK {

std::optional<std::string> FindQueryValue(std::string_view url, std::string_view key) {
  const size_t start = url.find('?');
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view query = url.substr(start + 1);
  if (size_t end = query.find('?'); end != std::string_view::npos) query = query.substr(0, end);

  // For "?a=1&access_token=xy=z" the first pair is skipped and the second matches; its value is
  // cut at the next "=", giving "xy".
  for (;;) {
    const size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    const size_t eq = pair.find('=');
    std::string_view name = pair.substr(0, eq);
    if (name == key) {
      if (eq == std::string_view::npos) return std::string();
      std::string_view value = pair.substr(eq + 1);
      return std::string(value.substr(0, value.find('=')));
    }
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return std::nullopt;
}

}  // namespace OrvikSDK
