#include "services/backend/http/server.h"

#include "engine/core/log.h"
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/endpoints/ready_endpoint.h"
#include "services/backend/http/failure_answer.h"
#include "services/backend/http/json_reply.h"
#include "services/backend/metrics/backend_metrics.h"

#include <thread>

namespace backend::http {

void ReplyProtocolFailure(Response& response, int status, std::string_view message) {
  ReplyFailure(response, status, message);
}

BackendServer::BackendServer(ServiceState& state, HttpLimits limits)
    : state_(state),
      server_(
          limits, [this](Request& request, Response& response) { Handle(request, response); },
          [](Response& response, int status, std::string_view message) {
            if (status >= 500) engine::log::Error("answered {} {}", status, message);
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
  endpoints::RegisterReadyEndpoint(router_, draining_);
  Metrics().SetRoutes(router_.Templates());
  Metrics().SetReady(true);
  // Method, path (never the query or a header: those may carry credentials) and status; a refusal
  // of a request that never parsed shows "-".
  server_.SetAccessLogger([this](const Request& request, int status) {
    Metrics().Answered(request.route, status, std::chrono::steady_clock::now() - request.received_at);
    if (request.method.empty()) return access_log_.Add("-", "-", status, request.id);
    access_log_.Add(request.method, request.path, status, request.id);
  });
}

bool BackendServer::Drain(std::chrono::milliseconds limit) {
  draining_.store(true);
  Metrics().SetReady(false);
  server_.StopAccepting();
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A request whose bytes were in the socket when the listener closed is still read and answered:
  // nothing in flight must be seen twice in a row, a moment apart, before the loops stop.
  int quiet_checks = 0;
  while (quiet_checks < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    quiet_checks = server_.RequestsInFlight() == 0 ? quiet_checks + 1 : 0;
  }
  const bool finished = quiet_checks >= 2;
  server_.Stop();
  return finished;
}

BackendServer::~BackendServer() {
  server_.Stop();
  state_.FinishWrites();
}

void BackendServer::Handle(Request& request, Response& response) const {
  const auto* handler = router_.Find(request);
  if (handler == nullptr) return ReplyFailure(response, 404, "Not found");
  try {
    (*handler)(request, response);
  } catch (...) {
    if (response.IsAnsweredLater()) throw;  // the deferred answer is on its way; nothing to add
    AnswerFailure(request, response, std::current_exception());
  }
}

}  // namespace backend::http
