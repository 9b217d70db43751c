// GET /ready: 200 while the service takes new work, 503 from the moment it starts draining to stop,
// for a load balancer's health check (it moves new clients to another node while this one finishes
// what it has). Unlike /health it reads no database, so it answers even when the store is slow.
#pragma once

#include "services/backend/http/router.h"

#include <atomic>

namespace backend::endpoints {

void RegisterReadyEndpoint(http::Router& router, const std::atomic<bool>& draining);

}  // namespace backend::endpoints
