#include "services/backend/endpoints/endpoints.h"

#include <fmt/format.h>

namespace backend::endpoints {

std::string HealthAnswer(TimePoint now) {
  return fmt::format(R"({{"success":true,"timestamp":{},"date":"{}"}})", UnixSeconds(now),
                     FormatUtcDate(now));
}

void RegisterHealthEndpoint(httplib::Server& server, http::ServiceState& state) {
  server.Get("/health", [&state](const httplib::Request&, httplib::Response& response) {
    const TimePoint now = state.WithDatabase([](storage::Database& db) { return ServiceNow(db); });
    response.set_content(HealthAnswer(now), "application/json");
  });
}

}  // namespace backend::endpoints
