#include "services/backend/answers/user_answer.h"
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/authentication.h"
#include "services/backend/http/json_reply.h"

namespace backend::endpoints {

using http::Json;

void RegisterProfileEndpoints(httplib::Server& server, http::ServiceState& state) {
  // The profile answer also hands out a fresh token pair; the launcher login keeps it.
  server.Get("/authenticate/me", [&state](const httplib::Request& request, httplib::Response& response) {
    state.WithDatabase([&](storage::Database& db) {
      const auto user = http::Authenticate(request, response, db);
      if (!user) return;
      const std::int64_t now = UnixSeconds(ServiceNow(db));
      http::ReplyJson(response, 200,
                      Json{{"success", true},
                           {"message", "User found"},
                           {"user", answers::UserJson(db, *user, http::PublicBase(request), true)},
                           {"tokens", answers::TokensJson(db, user->id, now)}});
    });
  });

  server.Get("/authenticate/refresh", [&state](const httplib::Request& request, httplib::Response& response) {
    state.WithDatabase([&](storage::Database& db) {
      const auto user = http::Authenticate(request, response, db, auth::TokenKind::Refresh);
      if (!user) return;
      const std::int64_t now = UnixSeconds(ServiceNow(db));
      http::ReplyJson(response, 200,
                      Json{{"success", true},
                           {"message", "Tokens refreshed"},
                           {"result", answers::TokensJson(db, user->id, now)}});
    });
  });
}

}  // namespace backend::endpoints
