#include "services/backend/http/json_reply.h"

#include "services/backend/http/strict_json.h"

#include <cctype>

namespace backend::http {
namespace {

bool IsJsonContentType(std::string_view type) {
  constexpr std::string_view kJson = "application/json";
  const auto end = type.find(';');
  // Parameters are cut off, so "application/json ; charset=utf-8" still matches once the trailing
  // space is gone.
  std::string_view media = type.substr(0, end);
  while (!media.empty() && (media.back() == ' ' || media.back() == '\t'))
    media.remove_suffix(1);
  return EqualsIgnoringCase(media, kJson);
}

}  // namespace

void ReplyJson(Response& response, int status, const Json& body) {
  response.status = status;
  // Invalid UTF-8 in a string is written as the replacement character; the default error handler
  // would throw instead.
  response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void ReplyFailure(Response& response, int status, std::string_view message) {
  ReplyJson(response, status, Json{{"success", false}, {"message", message}});
}

std::optional<Json> ReadJsonObject(const Request& request, Response& response, int max_depth) {
  if (!IsJsonContentType(request.get_header_value("Content-Type"))) {
    ReplyFailure(response, 415, "Content-Type must be application/json");
    return std::nullopt;
  }
  if (const auto problem = JsonTextProblem(request.body, max_depth)) {
    ReplyFailure(response, 400, *problem);
    return std::nullopt;
  }
  auto parsed = ParseStrictJson(request.body);
  if (parsed.problem) {
    ReplyFailure(response, 400, *parsed.problem);
    return std::nullopt;
  }
  Json body = std::move(parsed.value);
  if (body.is_discarded() || !body.is_object()) {
    ReplyFailure(response, 400, "Request body must be a JSON object");
    return std::nullopt;
  }
  return body;
}

}  // namespace backend::http
