// Leaderboards are this game's own endpoints (the maker's API has none): the routes only
// authenticate and forward to leaderboards/leaderboard_requests, which holds the work. Reads run on
// a read connection; a report is checked first and then queued as one write, answered once it is
// committed.
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/authentication.h"
#include "services/backend/http/json_reply.h"
#include "services/backend/leaderboards/leaderboard_requests.h"

namespace backend::endpoints {
namespace {

void Send(http::Response& response, const leaderboards::Reply& reply) {
  http::ReplyJson(response, reply.status, reply.body);
}

}  // namespace

void RegisterLeaderboardEndpoints(http::Router& router, http::ServiceState& state) {
  router.Post(R"(/leaderboards/([^/]+)/scores)", [&state](const http::Request& request,
                                                          http::Response& response) {
    const auto player =
        state.Read([&](storage::Database& db) { return http::Authenticate(request, response, state, db); });
    if (!player) return;
    const std::string board = request.matches[1];
    if (state.VerifyScores()) {
      // Kept as pending: the board shows it once switchback-verify has played its replay again.
      leaderboards::CheckedReport report;
      if (auto refusal =
              leaderboards::CheckVerifiedReport(*player, board, request.body, state.MaxScore(), report)) {
        Send(response, *refusal);
        return;
      }
      state.Write(
          request, response,
          [player = *player, board, report](storage::Database& db) {
            return leaderboards::RecordPendingReport(db, player, board, report);
          },
          [](http::Written<leaderboards::Reply>& reply, http::Response& answer) {
            Send(answer, reply.get());
          });
      return;
    }
    std::int64_t value = 0;
    if (auto refusal = leaderboards::CheckReport(*player, board, request.body, state.MaxScore(), value)) {
      Send(response, *refusal);
      return;
    }
    state.Write(
        request, response,
        [player = *player, board, value](storage::Database& db) {
          return leaderboards::RecordReport(db, player, board, value);
        },
        [](http::Written<leaderboards::Reply>& reply, http::Response& answer) { Send(answer, reply.get()); });
  });
  router.Get(R"(/leaderboards/([^/]+))", [&state](const http::Request& request, http::Response& response) {
    state.Read([&](storage::Database& db) {
      const auto player = http::Authenticate(request, response, state, db);
      if (!player) return;
      leaderboards::Reply reply =
          leaderboards::ListScores(db, request.matches[1], leaderboards::QueryValue(request.query, "limit"));
      // The player's own score still being checked is shown to them alone, marked as pending.
      if (reply.status == 200)
        reply.body["pending"] = leaderboards::OpenReportOf(db, request.matches[1], player->id);
      Send(response, reply);
    });
  });
}

}  // namespace backend::endpoints
