#include "services/backend/http/json_reply.h"

namespace backend::http {

void ReplyJson(httplib::Response& response, int status, const Json& body) {
  response.status = status;
  response.set_content(body.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void ReplyFailure(httplib::Response& response, int status, std::string_view message) {
  ReplyJson(response, status, Json{{"success", false}, {"message", message}});
}

std::optional<Json> ReadJsonObject(const httplib::Request& request, httplib::Response& response) {
  Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    ReplyFailure(response, 400, "Request body must be a JSON object");
    return std::nullopt;
  }
  return body;
}

std::string PublicBase(const httplib::Request& request) {
  std::string host = request.get_header_value("Host");
  // A Host header is a name and a port; anything else falls back to the address we answered on.
  const bool plain =
      !host.empty() &&
      host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:[]") ==
          std::string::npos;
  if (!plain) host = request.local_addr + ":" + std::to_string(request.local_port);
  return "http://" + host;
}

}  // namespace backend::http
