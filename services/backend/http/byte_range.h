// The Range header of a picture request: one range or none. A list of ranges is refused instead of
// answered part by part, so an answer is never larger than the picture itself.
#pragma once

#include <cstddef>
#include <string_view>

namespace backend::http {

struct RangeDecision {
  int status = 200;       // 200 the whole body, 206 the part [first, last], 416 not satisfiable
  std::size_t first = 0;  // for 206
  std::size_t last = 0;   // inclusive
};

RangeDecision DecideRange(std::string_view header, std::size_t size);

}  // namespace backend::http
