// What the API client writes to the log when a request ends, and whether its answer text is read.
#pragma once

#include "engine/http/http_types.h"

#include <string>

namespace OrvikSDK {

// Logs the line that belongs to `result` (none for a success status). `label` is the request's
// method and path without its query ("GET /authenticate/me"); nothing else about the request is
// logged. Returns true when an HTTP answer arrived, so its text is to be parsed.
bool ReportRequestEnd(const engine::HttpResult& result, const std::string& label);

// Logs that the answer text could not be read as the expected record (the text is not logged).
void ReportUnreadableAnswer(const std::string& label, const std::string& reason);

// Logs one member of an answer that was not read (wrong kind, or nested too deep); names only.
void ReportOddMember(const std::string& label, const std::string& warning);

}  // namespace OrvikSDK
