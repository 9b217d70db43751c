// How a handler's failure is answered and logged, the same for an answer given at once and for one
// given after a write's commit: a busy or unreachable database is 503 with Retry-After, anything else 500.
#pragma once

#include "services/backend/http/message.h"

#include <exception>
#include <string>
#include <string_view>

namespace backend::http {

void AnswerFailure(const Request& request, Response& response, std::exception_ptr failure);

// The path as it may appear in the log: control characters (a decoded %0a) would forge log lines.
std::string Printable(std::string_view text);

}  // namespace backend::http
