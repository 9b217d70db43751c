// The stores write one SQL text for both databases, with SQLite's parameters (`?` and `?N`);
// PostgreSQL numbers its parameters `$N`. This rewrites a text once, when it is first prepared.
#pragma once

#include <string>
#include <string_view>

namespace backend::storage::postgres {

struct NumberedSql {
  std::string text;         // with $1, $2, ... in place of ? and ?N
  int parameter_count = 0;  // the highest number used
};

// `?N` becomes `$N`; a bare `?` takes one more than the highest number so far (SQLite's rule).
// Question marks inside quoted literals, quoted names and comments are left alone. Throws
// std::invalid_argument on `?0` or a number above 32766, which SQLite refuses too.
NumberedSql NumberParameters(std::string_view sql);

}  // namespace backend::storage::postgres
