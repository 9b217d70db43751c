/*
 * Builds a page request, parsing its filter text at construction.
 */
#include "sdk/records/list_request.h"

#include "engine/core/log.h"

ListRequest::ListRequest(int page_number, int page_size, std::string sort_field, std::string sort_order,
                         std::string_view filter_text)
    : pageNumber(page_number),
      pageSize(page_size),
      sortField(std::move(sort_field)),
      sortOrder(std::move(sort_order)) {
  std::string error;
  // Paging and sorting are already set here, so a filter that fails to parse leaves them intact.
  if (!records::ParseJsonText(filter_text, filter, error)) {
    engine::log::Warning("ListRequest: the filter text cannot be used ({})", error);
  }
}
