/*
 * Turns the way a request ended into a log line and one answer for the caller: whether there is a
 * body to parse. The outcome picks the branch; the HTTP status is consulted only once a server has
 * answered, and then only to decide on logging.
 */
#include "sdk/api/request_end.h"

#include "engine/core/log.h"

namespace OrvikSDK {
namespace {

// 304 counts as success beside the 2xx range, so 204 and 304 log nothing while 301 and 404 do.
bool IsSuccessStatus(int status) {
  return (status >= 200 && status <= 299) || status == 304;
}

// An error page can be megabytes long; the log keeps its beginning.
constexpr std::size_t kLoggedBodyLimit = 4096;

// A body of exactly 4096 bytes is kept whole; one of 5000 becomes its first 4096 bytes followed by
// "... (5000 bytes)".
std::string LoggedBody(const std::string& body) {
  if (body.size() <= kLoggedBodyLimit) return body;
  return body.substr(0, kLoggedBodyLimit) + "... (" + std::to_string(body.size()) + " bytes)";
}

}  // namespace

bool ReportRequestEnd(const engine::HttpResult& result, const std::string& label) {
  switch (result.outcome) {
    case engine::HttpOutcome::Answered:
      if (!IsSuccessStatus(result.status)) {
        engine::log::Warning(
            "Request finished Successfully, but the server sent an error. Status Code: {}-{} Message: {}",
            result.status, result.reason, LoggedBody(result.body));
      }
      // Error statuses return true as well, because their body is parsed too and carries the
      // backend's message to the caller.
      return true;
    case engine::HttpOutcome::Error:
      if (result.error.empty()) {
        engine::log::Error("Request Finished with Error! No Exception");
      } else {
        // The transport's own report stands where a stack trace would be.
        engine::log::Error("Request Finished with Error! {}\n{}: {}", result.error, label,
                           result.detail.empty() ? "no details" : result.detail);
      }
      return false;
    case engine::HttpOutcome::Aborted:
      engine::log::Warning("Request Aborted! ({})", label);
      return false;
    case engine::HttpOutcome::ConnectionTimedOut:
      engine::log::Error("Connection Timed Out! ({})", label);
      return false;
    case engine::HttpOutcome::TimedOut:
      engine::log::Error("Processing the request Timed Out! ({})", label);
      return false;
    case engine::HttpOutcome::Other:
      return false;
  }
  return false;
}

void ReportUnreadableAnswer(const std::string& label, const std::string& reason) {
  engine::log::Warning("The answer of {} is not the expected record ({}); the caller gets an empty one",
                       label, reason);
}

void ReportOddMember(const std::string& label, const std::string& warning) {
  engine::log::Warning("The answer of {}: {}", label, warning);
}

}  // namespace OrvikSDK
