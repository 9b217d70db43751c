#include "services/backend/http/list_request.h"

#include "services/backend/money.h"

#include <algorithm>
#include <cctype>

namespace backend::http {
namespace {

using Kind = storage::ListColumn::Kind;

// A missing or null member gives the fallback, and an empty result means the wrong type. A number
// written as 2.0 is a float to the JSON library and is refused.
std::optional<std::int64_t> IntegerMember(const Json& body, const char* name, std::int64_t fallback) {
  const auto it = body.find(name);
  if (it == body.end() || it->is_null()) return fallback;
  if (!it->is_number_integer()) return std::nullopt;
  return it->get<std::int64_t>();
}

// Missing, null and "" all come back as empty text, which the caller takes as its default; only
// another type gives nothing.
std::optional<std::string> TextMember(const Json& body, const char* name) {
  const auto it = body.find(name);
  if (it == body.end() || it->is_null()) return std::string();
  if (!it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The filter value converted to what the column holds; nothing when it does not fit the column.
std::optional<storage::SqlValue> FilterValue(const Json& value, Kind kind) {
  switch (kind) {
    case Kind::Integer:
      if (value.is_number_integer()) return storage::SqlValue(value.get<std::int64_t>());
      return std::nullopt;
    case Kind::Boolean:
      if (value.is_boolean()) return storage::SqlValue(std::int64_t{value.get<bool>() ? 1 : 0});
      // Accepts 0 and 1 beside true and false, since the bound value is an integer either way.
      if (value.is_number_integer() && (value == 0 || value == 1))
        return storage::SqlValue(value.get<std::int64_t>());
      return std::nullopt;
    case Kind::Text:
      if (value.is_string()) return storage::SqlValue(value.get<std::string>());
      return std::nullopt;
    case Kind::Coins: {
      // Coins may come as text or as a number; both are converted to cents, and an amount that
      // does not convert leaves this empty.
      std::optional<Cents> cents;
      if (value.is_string()) cents = ParseCoins(value.get<std::string>());
      if (value.is_number()) cents = CoinsFromNumber(value.get<double>());
      if (cents) return storage::SqlValue(std::int64_t{*cents});
      return std::nullopt;
    }
  }
  return std::nullopt;
}

ListRequestResult Refuse(std::string error) {
  return {std::nullopt, std::move(error)};
}

}  // namespace

ListRequestResult ParseListRequest(const Json& body, const storage::ListColumns& columns) {
  const auto page_number = IntegerMember(body, "pageNumber", 1);
  const auto page_size = IntegerMember(body, "pageSize", 20);
  const auto sort_field = TextMember(body, "sortField");
  auto sort_order = TextMember(body, "sortOrder");
  if (!page_number || *page_number < 1) return Refuse("pageNumber must be a whole number from 1");
  if (!page_size || *page_size < 1 || *page_size > kMaxPageSize) {
    return Refuse("pageSize must be a whole number from 1 to " + std::to_string(kMaxPageSize));
  }
  if (!sort_field) return Refuse("sortField must be text");
  if (!sort_order) return Refuse("sortOrder must be text");

  storage::ListQuery query;
  const std::string field = sort_field->empty() ? "id" : *sort_field;
  const auto sort_column = columns.find(field);
  if (sort_column == columns.end()) return Refuse("cannot sort by " + field);
  std::transform(sort_order->begin(), sort_order->end(), sort_order->begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (!sort_order->empty() && *sort_order != "asc" && *sort_order != "desc") {
    return Refuse("sortOrder must be asc or desc");
  }
  // The column name comes from the whitelist, never from the request text.
  query.order_by = std::string(sort_column->second.sql) + (*sort_order == "desc" ? " DESC" : " ASC") +
                   ", id ASC";  // equal sort values keep a stable order across pages

  const auto filter = body.find("filter");
  if (filter != body.end() && !filter->is_null()) {
    if (!filter->is_object()) return Refuse("filter must be an object");
    for (const auto& [name, value] : filter->items()) {
      const auto column = columns.find(name);
      if (column == columns.end()) return Refuse("cannot filter by " + name);
      auto converted = FilterValue(value, column->second.kind);
      if (!converted) return Refuse("filter value for " + name + " has the wrong type");
      if (!query.where.empty()) query.where += " AND ";
      query.where += std::string(column->second.sql) + " = ?";
      query.values.push_back(std::move(*converted));
    }
  }
  if (*page_number > 1'000'000'000) return Refuse("pageNumber is too large");
  query.limit = *page_size;
  query.offset = (*page_number - 1) * *page_size;
  return {std::move(query), {}};
}

}  // namespace backend::http
