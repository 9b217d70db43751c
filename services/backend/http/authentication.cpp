/*
 * Turns an Authorization header into an account in steps: the scheme, the token's own
 * verification, the stored account, then revocation. The database is consulted for the account
 * only once the token has verified, and each failure after the scheme check ends in the same
 * refusal.
 */
#include "services/backend/http/authentication.h"

#include "services/backend/http/json_reply.h"
#include "services/backend/service_clock.h"

namespace backend::http {

void ReplyTokenRefused(Response& response) {
  ReplyFailure(response, 401, "Authorization token invalid or expired");
}

std::optional<storage::UserRow> Authenticate(const Request& request, Response& response, ServiceState& state,
                                             storage::Database& db, auth::TokenKind kind,
                                             auth::TokenClaims* claims) {
  constexpr std::string_view kScheme = "Bearer ";
  const std::string header = request.get_header_value("Authorization");
  // The scheme match is case-sensitive, and "Bearer " with nothing after it (7 characters) counts
  // as missing.
  if (header.size() <= kScheme.size() || std::string_view(header).substr(0, kScheme.size()) != kScheme) {
    ReplyFailure(response, 401, "Authorization token missing");
    return std::nullopt;
  }
  const std::string_view token = std::string_view(header).substr(kScheme.size());
  const auto verified = auth::VerifyToken(state.TokenSecret(), token, kind, UnixSeconds(ServiceNow(db)));
  std::optional<storage::UserRow> user;
  if (verified) user = storage::UserStore(db).Find(verified->user_id);
  // user is set only when verified is, so testing user first also guards the reads through
  // verified.
  const bool revoked =
      user && ((kind == auth::TokenKind::Refresh && verified->issued_at < user->refresh_not_before) ||
               storage::UserStore(db).IsFamilyRevoked(verified->family));
  if (!user || !user->active || revoked) {
    ReplyTokenRefused(response);
    return std::nullopt;
  }
  if (claims != nullptr) *claims = *verified;
  return user;
}

}  // namespace backend::http
