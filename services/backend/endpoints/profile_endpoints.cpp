#include "services/backend/answers/user_answer.h"
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/authentication.h"
#include "services/backend/http/json_reply.h"
#include "services/backend/storage/user_store.h"

namespace backend::endpoints {

using http::Json;

void RegisterProfileEndpoints(http::Router& router, http::ServiceState& state) {
  // The profile answer also hands out a fresh token pair in the same login; the launcher login keeps
  // it. Neither token outlives the one shown, so a short-lived token cannot be turned into a long
  // one.
  router.Get("/authenticate/me", [&state](const http::Request& request, http::Response& response) {
    state.Read([&](storage::Database& db) {
      auth::TokenClaims claims;
      const auto user = http::Authenticate(request, response, state, db, auth::TokenKind::Access, &claims);
      if (!user) return;
      const std::int64_t now = UnixSeconds(ServiceNow(db));
      http::ReplyJson(response, 200,
                      Json{{"success", true},
                           {"message", "User found"},
                           {"user", answers::UserJson(db, *user, state.PublicBase(), true)},
                           {"tokens", answers::TokensJson(state.TokenSecret(), claims, now)}});
    });
  });

  // A refresh token works once: using it spends it, and the answer carries its successor. A spent
  // token shown again means it was copied, so the whole login it belongs to is revoked (every access
  // and refresh token minted from it, the thief's included), and with it every refresh token of the
  // account issued up to this second: the player logs in again.
  router.Get("/authenticate/refresh", [&state](const http::Request& request, http::Response& response) {
    auth::TokenClaims claims;
    std::int64_t now = 0;
    const auto user = state.Read([&](storage::Database& db) {
      now = UnixSeconds(ServiceNow(db));
      return http::Authenticate(request, response, state, db, auth::TokenKind::Refresh, &claims);
    });
    if (!user) return;
    state.Write(
        request, response,
        [user_id = user->id, claims, now](storage::Database& db) {
          // The same token shown to two nodes at once is spent by one of them only.
          db.LockPlayer(user_id);
          storage::UserStore users(db);
          users.ForgetSpentTokens(now);
          if (users.SpendRefreshToken(user_id, claims.token_id, claims.expires_at)) return true;
          users.RevokeRefreshTokens(user_id, now + 1);
          users.RevokeFamily(user_id, claims.family, now);
          return false;
        },
        [&state, claims, now](http::Written<bool>& spent_now, http::Response& answer) {
          if (!spent_now.get()) {
            http::ReplyTokenRefused(answer);
            return;
          }
          http::ReplyJson(answer, 200,
                          Json{{"success", true},
                               {"message", "Tokens refreshed"},
                               {"result", answers::TokensJson(state.TokenSecret(), claims, now)}});
        });
  });
}

}  // namespace backend::endpoints
