// Writing JSON answers and reading JSON request bodies. Every refusal has the body
// {"success":false,"message":"..."}, so a client reads it like any other answer.
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace backend::http {

// Members keep the order in which they are written, as the records declare them.
using Json = nlohmann::ordered_json;

void ReplyJson(httplib::Response& response, int status, const Json& body);
void ReplyFailure(httplib::Response& response, int status, std::string_view message);
// The body parsed as a JSON object; otherwise replies 400 and gives nothing.
std::optional<Json> ReadJsonObject(const httplib::Request& request, httplib::Response& response);
// "http://host:port" as the client addressed us, for picture addresses in answers.
std::string PublicBase(const httplib::Request& request);

}  // namespace backend::http
