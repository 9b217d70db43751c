// Reading a page request body {"pageNumber","pageSize","sortField","sortOrder","filter"} into a
// checked query over a table's whitelisted members.
#pragma once

#include "services/backend/http/json_reply.h"
#include "services/backend/storage/list_query.h"

#include <optional>
#include <string>

namespace backend::http {

inline constexpr std::int64_t kMaxPageSize = 1000;

struct ListRequestResult {
  std::optional<storage::ListQuery> query;
  std::string error;  // set when query is not
};

// Rules: pageNumber counts from 1 (default 1); pageSize 1..kMaxPageSize (default 20); sortField a
// listed member (default "id"); sortOrder "asc" or "desc" in any case (default "asc"); filter an object
// (or null) whose members are listed members, each with one required value.
ListRequestResult ParseListRequest(const Json& body, const storage::ListColumns& columns);

}  // namespace backend::http
