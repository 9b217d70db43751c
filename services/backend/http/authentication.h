// The bearer check of every authenticated endpoint.
#pragma once

#include "services/backend/auth/tokens.h"
#include "services/backend/http/message.h"
#include "services/backend/http/service_state.h"
#include "services/backend/storage/database.h"
#include "services/backend/storage/user_store.h"

#include <optional>

namespace backend::http {

// The account of a valid "Authorization: Bearer <token>" of the given kind whose account exists and is
// active, whose login (token family) was not revoked, and (for a refresh token) that was issued
// after the account's last refresh revocation. Otherwise
// replies 401 with a JSON body and gives nothing. claims, when given, receives the token's claims.
std::optional<storage::UserRow> Authenticate(const Request& request, Response& response, ServiceState& state,
                                             storage::Database& db,
                                             auth::TokenKind kind = auth::TokenKind::Access,
                                             auth::TokenClaims* claims = nullptr);

// The refusal every failed bearer check gets: one message for forged, expired, revoked and orphaned
// tokens, so the caller learns nothing about which.
void ReplyTokenRefused(Response& response);

}  // namespace backend::http
