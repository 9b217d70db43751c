// Leaderboards are this game's own endpoints (the maker's API has none): the routes only
// authenticate and forward to leaderboards/leaderboard_requests, which holds the work.
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/authentication.h"
#include "services/backend/http/json_reply.h"
#include "services/backend/leaderboards/leaderboard_requests.h"

namespace backend::endpoints {
namespace {

void Send(httplib::Response& response, const leaderboards::Reply& reply) {
  http::ReplyJson(response, reply.status, reply.body);
}

}  // namespace

void RegisterLeaderboardEndpoints(httplib::Server& server, http::ServiceState& state) {
  server.Post(R"(/leaderboards/([^/]+)/scores)", [&state](const httplib::Request& request,
                                                          httplib::Response& response) {
    state.WithDatabase([&](storage::Database& db) {
      const auto player = http::Authenticate(request, response, db);
      if (!player) return;
      Send(response, leaderboards::ReportScore(db, *player, request.matches[1].str(), request.body));
    });
  });
  server.Get(R"(/leaderboards/([^/]+))",
             [&state](const httplib::Request& request, httplib::Response& response) {
               state.WithDatabase([&](storage::Database& db) {
                 if (!http::Authenticate(request, response, db)) return;
                 std::optional<std::string> limit;
                 if (request.has_param("limit")) limit = request.get_param_value("limit");
                 Send(response, leaderboards::ListScores(db, request.matches[1].str(), limit));
               });
             });
}

}  // namespace backend::endpoints
