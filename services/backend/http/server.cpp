#include "services/backend/http/server.h"

#include "engine/core/log.h"
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/json_reply.h"

namespace backend::http {
namespace {

// The path as it may appear in the log: control characters (a decoded %0a) would forge log lines.
std::string Printable(std::string_view text) {
  std::string shown(text.substr(0, 200));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return shown;
}

}  // namespace

void ReplyProtocolFailure(Response& response, int status, std::string_view message) {
  ReplyFailure(response, status, message);
}

BackendServer::BackendServer(ServiceState& state, HttpLimits limits)
    : server_(
          limits, [this](Request& request, Response& response) { Handle(request, response); },
          [](Response& response, int status, std::string_view message) {
            engine::log::Info("refused {} {}", status, message);
            ReplyProtocolFailure(response, status, message);
          }) {
  endpoints::RegisterHealthEndpoint(router_, state);
  endpoints::RegisterProfileEndpoints(router_, state);
  endpoints::RegisterJoinEndpoint(router_, state);
  endpoints::RegisterCollectibleEndpoints(router_, state);
  endpoints::RegisterGameItemEndpoints(router_, state);
  endpoints::RegisterMediaEndpoints(router_, state);
  endpoints::RegisterLeaderboardEndpoints(router_, state);
  endpoints::RegisterRoomTicketEndpoints(router_, state);
}

void BackendServer::Handle(Request& request, Response& response) const {
  if (const auto* handler = router_.Find(request)) {
    try {
      (*handler)(request, response);
    } catch (const storage::BusyError& error) {
      engine::log::Warning("{} {}: {}", request.method, Printable(request.path), error.what());
      response = Response{};
      response.set_header("Retry-After", "1");
      ReplyFailure(response, 503, "The database is busy; try again shortly");
    } catch (const std::exception& error) {
      engine::log::Error("{} {} failed: {}", request.method, Printable(request.path), error.what());
      response = Response{};
      ReplyFailure(response, 500, "Internal server error");
    }
  } else {
    ReplyFailure(response, 404, "Not found");
  }
  // Method, path (never the query or a header: those may carry credentials) and status.
  engine::log::Info("{} {} {}", request.method, Printable(request.path), response.status);
}

}  // namespace backend::http
