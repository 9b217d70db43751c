/*
 * Answers a health request with the service clock's time, which is read through the database.
 */
#include "services/backend/endpoints/endpoints.h"

#include <fmt/format.h>

namespace backend::endpoints {

std::string HealthAnswer(TimePoint now) {
  // The text before the timestamp is 28 characters, ten digits follow, and 9 more lead to the
  // date: 28 + 10 + 9 = 47.
  return fmt::format(R"({{"success":true,"timestamp":{},"date":"{}"}})", UnixSeconds(now),
                     FormatUtcDate(now));
}

void RegisterHealthEndpoint(http::Router& router, http::ServiceState& state) {
  router.Get("/health", [&state](const http::Request&, http::Response& response) {
    const TimePoint now = state.Read([](storage::Database& db) { return ServiceNow(db); });
    response.set_content(HealthAnswer(now), "application/json");
  });
}

}  // namespace backend::endpoints
