// What goes into an HTTP request and what comes out of it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method = "GET";       // GET, POST, PUT, DELETE, PATCH, HEAD
  std::string url;                  // https anywhere; plain http only to loopback addresses
  std::vector<HttpHeader> headers;  // sent in this order, names and values as given
  std::string body;                 // sent as is when not empty (or when the method is POST)
};

// The six ways a request can end.
enum class HttpOutcome {
  Answered,            // an HTTP answer arrived (any status code)
  Error,               // the transport failed, or the request or its answer was refused
  Aborted,             // the caller aborted it
  ConnectionTimedOut,  // no connection within the connect deadline
  TimedOut,            // connected, but the answer did not finish in time or stalled
  Other,               // an end the client cannot classify
};

const char* HttpOutcomeName(HttpOutcome outcome);

struct HttpResult {
  HttpOutcome outcome = HttpOutcome::Other;
  int status = 0;      // Answered: the status code
  std::string reason;  // Answered: the status line's reason phrase (empty over HTTP/2)
  std::string body;    // Answered: the answer text
  std::string error;   // every other outcome: a plain message, never the URL's path or query
  std::string detail;  // what the transport reported (libcurl's code and text), if anything
};

struct HttpTimeouts {
  std::chrono::milliseconds connect{10'000};  // until the connection (and TLS) is up
  std::chrono::milliseconds total{30'000};    // the whole request, connecting included
  std::chrono::milliseconds stall{10'000};    // connected, and nothing arrived for this long
};

struct HttpClientOptions {
  HttpTimeouts timeouts;
  std::size_t max_body_bytes = 8 * 1024 * 1024;  // a longer answer is an Error outcome
  long max_idle_connections = 64;                // kept open for reuse
  std::string extra_ca_file;                     // certificates to trust instead of the system's (tests)
};

using HttpRequestId = std::uint64_t;

}  // namespace engine
