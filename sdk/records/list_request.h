// A page request over one of the backend's lists.
#pragma once

#include "sdk/records/json_text.h"

#include <string>
#include <string_view>

struct ListRequest {
  int pageNumber = 0;  // counted from 1
  int pageSize = 0;
  std::string sortField;
  std::string sortOrder;  // e.g. "desc"
  JsonValue filter;       // member name = field, value = required value

  ListRequest() = default;
  // `filter` is JSON text; text that is not JSON leaves `filter` null and logs a warning.
  ListRequest(int page_number, int page_size, std::string sort_field, std::string sort_order,
              std::string_view filter_text);

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("pageNumber", self.pageNumber);
    io.Field("pageSize", self.pageSize);
    io.Field("sortField", self.sortField);
    io.Field("sortOrder", self.sortOrder);
    io.Field("filter", self.filter);
  }
};
