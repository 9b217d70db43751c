/*
 * Decides whether a Range header gets the whole body, one part of it or a 416. DecideRange accepts
 * "a-b", "a-" and "-n"; both ends of its result are inclusive, so the part's length is last -
 * first + 1.
 */
#include "services/backend/http/byte_range.h"

#include <charconv>
#include <optional>

namespace backend::http {
namespace {

std::optional<std::size_t> Number(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::size_t value = 0;
  // The type is unsigned, so from_chars takes no minus sign and "-5" is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

RangeDecision DecideRange(std::string_view header, std::size_t size) {
  constexpr std::string_view kUnit = "bytes=";
  header = Trimmed(header);
  if (header.empty()) return {};
  if (header.substr(0, kUnit.size()) != kUnit) return {};  // another unit: ignored, whole answer
  const std::string_view wanted = Trimmed(header.substr(kUnit.size()));
  constexpr RangeDecision kRefused{416, 0, 0};
  if (wanted.find(',') != std::string_view::npos) return kRefused;
  const auto dash = wanted.find('-');
  // An empty body must leave here, because size - 1 below would wrap around.
  if (dash == std::string_view::npos || size == 0) return kRefused;
  const std::string_view from = wanted.substr(0, dash);
  const std::string_view to = wanted.substr(dash + 1);
  if (from.empty()) {  // "-n": the last n bytes
    const auto count = Number(to);
    if (!count || *count == 0) return kRefused;
    // For size 1000, "-200" gives 800 to 999, and "-5000" gives 0 to 999.
    return {206, *count >= size ? 0 : size - *count, size - 1};
  }
  const auto first = Number(from);
  if (!first || *first >= size) return kRefused;
  if (to.empty()) return {206, *first, size - 1};
  const auto last = Number(to);
  if (!last || *last < *first) return kRefused;
  // An end past the body is clipped: for size 1000, "900-5000" gives 900 to 999.
  return {206, *first, *last >= size ? size - 1 : *last};
}

}  // namespace backend::http
