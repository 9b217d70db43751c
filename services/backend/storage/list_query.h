// A page request over one table, already checked: only whitelisted column names reach the SQL text,
// every value travels as a bound parameter.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace backend::storage {

// How a list member maps onto a column, and which JSON values it accepts in a filter.
struct ListColumn {
  enum class Kind { Integer, Boolean, Text, Coins };
  std::string_view sql;  // fully qualified column, e.g. "nfts.owner_id"
  Kind kind = Kind::Integer;
};

using ListColumns = std::map<std::string, ListColumn, std::less<>>;
using SqlValue = std::variant<std::int64_t, std::string>;

struct ListQuery {
  std::string where;  // "" or "a = ? AND b = ?"
  std::vector<SqlValue> values;
  std::string order_by;  // "<column> ASC|DESC"
  std::int64_t limit = 0;
  std::int64_t offset = 0;
};

}  // namespace backend::storage
