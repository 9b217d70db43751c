#include "services/backend/http/server.h"

#include "engine/core/log.h"
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/json_reply.h"

namespace backend::http {
namespace {

const char* Reason(int status) {
  switch (status) {
    case 400:
      return "Bad request";
    case 404:
      return "Not found";
    case 405:
      return "Method not allowed";
    case 413:
      return "Request body too large";
    case 414:
      return "Request address too long";
    default:
      return "Request failed";
  }
}

void ReplyError(const httplib::Request&, httplib::Response& response) {
  // Handlers write their own refusals; this fills in the ones the server itself produces
  // (unknown path 404, body too large 413, unreadable request 400).
  if (!response.body.empty()) return;
  ReplyFailure(response, response.status, Reason(response.status));
}

void ReplyException(const httplib::Request& request, httplib::Response& response,
                    std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    engine::log::Error("{} {} failed: {}", request.method, request.path, error.what());
  } catch (...) {
    engine::log::Error("{} {} failed", request.method, request.path);
  }
  ReplyFailure(response, 500, "Internal server error");
}

// Method, path (never the query or a header: those may carry credentials) and status.
void LogRequest(const httplib::Request& request, const httplib::Response& response) {
  engine::log::Info("{} {} {}", request.method, request.path, response.status);
}

}  // namespace

BackendServer::BackendServer(ServiceState& state) {
  server_.set_payload_max_length(kMaxRequestBody);
  // Answers go out at once: without this, Nagle's algorithm and the client's delayed ACK hold a
  // small answer written in two pieces for about 40 ms.
  server_.set_tcp_nodelay(true);
  server_.set_read_timeout(5, 0);
  server_.set_write_timeout(5, 0);
  server_.set_keep_alive_timeout(5);
  server_.set_error_handler(ReplyError);
  server_.set_exception_handler(ReplyException);
  server_.set_logger(LogRequest);
  endpoints::RegisterHealthEndpoint(server_, state);
  endpoints::RegisterProfileEndpoints(server_, state);
  endpoints::RegisterJoinEndpoint(server_, state);
  endpoints::RegisterCollectibleEndpoints(server_, state);
  endpoints::RegisterGameItemEndpoints(server_, state);
  endpoints::RegisterMediaEndpoints(server_, state);
  endpoints::RegisterLeaderboardEndpoints(server_, state);
}

std::optional<int> BackendServer::Bind(const std::string& host, int port) {
  if (port == 0) {
    const int bound = server_.bind_to_any_port(host);
    if (bound <= 0) return std::nullopt;
    return bound;
  }
  if (!server_.bind_to_port(host, port)) return std::nullopt;
  return port;
}

bool BackendServer::Run() {
  return server_.listen_after_bind();
}

void BackendServer::Stop() {
  server_.stop();
}

}  // namespace backend::http
