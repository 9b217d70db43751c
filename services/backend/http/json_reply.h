// Writing JSON answers and reading JSON request bodies. Every refusal has the body
// {"success":false,"message":"..."}, so a client reads it like any other answer.
#pragma once

#include "services/backend/http/json_limits.h"
#include "services/backend/http/message.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace backend::http {

// Members keep the order in which they are written, as the records declare them.
using Json = nlohmann::ordered_json;

void ReplyJson(Response& response, int status, const Json& body);
void ReplyFailure(Response& response, int status, std::string_view message);
// The body parsed as a JSON object of at most max_depth levels in which no object repeats a member
// name, sent as application/json; otherwise replies 400 (415 for another content type) and gives
// nothing.
std::optional<Json> ReadJsonObject(const Request& request, Response& response, int max_depth = kMaxBodyDepth);

}  // namespace backend::http
