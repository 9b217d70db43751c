/*
 * Answers the readiness probe from one atomic flag, read afresh for each request; the handler
 * keeps a reference, so the flag must outlive the router.
 */
#include "services/backend/endpoints/ready_endpoint.h"

namespace backend::endpoints {

void RegisterReadyEndpoint(http::Router& router, const std::atomic<bool>& draining) {
  router.Get("/ready", [&draining](const http::Request&, http::Response& response) {
    if (draining.load(std::memory_order_relaxed)) {
      response.status = 503;
      response.set_content(R"({"ready":false,"reason":"draining"})", "application/json");
      return;
    }
    response.set_content(R"({"ready":true})", "application/json");
  });
}

}  // namespace backend::endpoints
