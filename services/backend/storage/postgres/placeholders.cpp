/*
 * Rewrites parameters in a single pass from left to right, copying everything else unchanged.
 * Quoted runs and comments are skipped as whole pieces, so a question mark is only examined
 * outside them. The highest number seen so far is carried along, since a bare parameter's number
 * depends on it.
 */
#include "services/backend/storage/postgres/placeholders.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace backend::storage::postgres {
namespace {

constexpr int kMaxParameter = 32766;

bool IsDigit(char c) {
  // std::isdigit is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes.
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The index just past a quoted run that starts at `start` (the quote itself); a doubled quote
// inside stays inside. An unclosed quote runs to the end, as the server will then refuse it.
std::size_t PastQuoted(std::string_view sql, std::size_t start) {
  const char quote = sql[start];
  std::size_t at = start + 1;
  while (at < sql.size()) {
    if (sql[at] == quote) {
      if (at + 1 < sql.size() && sql[at + 1] == quote) {
        at += 2;
        continue;
      }
      return at + 1;
    }
    ++at;
  }
  return sql.size();
}

}  // namespace

NumberedSql NumberParameters(std::string_view sql) {
  NumberedSql out;
  out.text.reserve(sql.size() + 8);
  std::size_t at = 0;
  while (at < sql.size()) {
    const char c = sql[at];
    if (c == '\'' || c == '"') {
      const std::size_t end = PastQuoted(sql, at);
      out.text.append(sql.substr(at, end - at));
      at = end;
    } else if (c == '-' && at + 1 < sql.size() && sql[at + 1] == '-') {
      // Without a newline, find returns npos and min cuts it to the text's end.
      const std::size_t end = std::min(sql.find('\n', at), sql.size());
      out.text.append(sql.substr(at, end - at));
      at = end;
    } else if (c == '/' && at + 1 < sql.size() && sql[at + 1] == '*') {
      const std::size_t close = sql.find("*/", at + 2);
      const std::size_t end = close == std::string_view::npos ? sql.size() : close + 2;
      out.text.append(sql.substr(at, end - at));
      at = end;
    } else if (c == '?') {
      std::size_t digits_end = at + 1;
      while (digits_end < sql.size() && IsDigit(sql[digits_end]))
        ++digits_end;
      int number = 0;
      if (digits_end == at + 1) {
        // After "?5" a bare "?" becomes $6, even if lower numbers were never used.
        number = out.parameter_count + 1;
      } else {
        const std::string_view digits = sql.substr(at + 1, digits_end - at - 1);
        // Five digits at most keep std::stoi from overflowing; the range check below handles the
        // rest, including a bare "?" after 32766.
        if (digits.size() > 5) throw std::invalid_argument("SQL parameter number out of range");
        number = std::stoi(std::string(digits));
      }
      if (number < 1 || number > kMaxParameter)
        throw std::invalid_argument("SQL parameter number out of range");
      // The maximum, not a tally: "?3 ?1" gives 3, and Statement sizes its parameter list from it.
      out.parameter_count = std::max(out.parameter_count, number);
      out.text += '$';
      out.text += std::to_string(number);
      at = digits_end;
    } else {
      out.text += c;
      ++at;
    }
  }
  return out;
}

}  // namespace backend::storage::postgres
