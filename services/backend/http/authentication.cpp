#include "services/backend/http/authentication.h"

#include "services/backend/http/json_reply.h"
#include "services/backend/service_clock.h"
#include "services/backend/storage/settings_store.h"

namespace backend::http {

std::optional<storage::UserRow> Authenticate(const httplib::Request& request, httplib::Response& response,
                                             storage::Database& db, auth::TokenKind kind) {
  constexpr std::string_view kScheme = "Bearer ";
  const std::string header = request.get_header_value("Authorization");
  if (header.size() <= kScheme.size() || std::string_view(header).substr(0, kScheme.size()) != kScheme) {
    ReplyFailure(response, 401, "Authorization token missing");
    return std::nullopt;
  }
  const std::string_view token = std::string_view(header).substr(kScheme.size());
  const auto claims =
      auth::VerifyToken(storage::SettingsStore(db).TokenSecret(), token, kind, UnixSeconds(ServiceNow(db)));
  std::optional<storage::UserRow> user;
  if (claims) user = storage::UserStore(db).Find(claims->user_id);
  if (!user || !user->active) {
    // One message for forged, expired and orphaned tokens: the caller learns nothing about which.
    ReplyFailure(response, 401, "Authorization token invalid or expired");
    return std::nullopt;
  }
  return user;
}

}  // namespace backend::http
