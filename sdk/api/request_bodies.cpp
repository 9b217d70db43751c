/*
 * Concatenates both bodies in a fixed member order. Only config and filter pass through the JSON
 * writer, so sortField and sortOrder must already be valid text inside JSON quotes.
 */
#include "sdk/api/request_bodies.h"

#include "sdk/records/record_writer.h"

namespace OrvikSDK {

std::string JoinBody(const ::JoinGame& join) {
  return "{\"coin\":" + records::FloatText(join.coin) + ",\"config\":" + records::WriteJsonText(join.config) +
         "}";
}

std::string ListBody(const ::ListRequest& list) {
  return "{\"pageNumber\":" + std::to_string(list.pageNumber) +
         ",\"pageSize\":" + std::to_string(list.pageSize) + ",\"sortField\":\"" + list.sortField +
         "\",\"sortOrder\":\"" + list.sortOrder + "\",\"filter\":" + records::WriteJsonText(list.filter) +
         "}";
}

}  // namespace OrvikSDK
