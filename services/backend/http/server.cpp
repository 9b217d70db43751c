#include "services/backend/http/server.h"

#include "engine/core/log.h"
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/failure_answer.h"
#include "services/backend/http/json_reply.h"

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
  // Method, path (never the query or a header: those may carry credentials) and status; a refusal
  // of a request that never parsed shows "-".
  server_.SetAccessLogger([this](const Request& request, int status) {
    if (request.method.empty()) return access_log_.Add("-", "-", status);
    access_log_.Add(request.method, request.path, status);
  });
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
