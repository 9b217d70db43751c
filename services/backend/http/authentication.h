// The bearer check of every authenticated endpoint.
#pragma once

#include "services/backend/auth/tokens.h"
#include "services/backend/storage/sqlite.h"
#include "services/backend/storage/user_store.h"

#include <httplib.h>

#include <optional>

namespace backend::http {

// The account of a valid "Authorization: Bearer <token>" of the given kind whose account exists and is
// active. Otherwise replies 401 with a JSON body and gives nothing.
std::optional<storage::UserRow> Authenticate(const httplib::Request& request, httplib::Response& response,
                                             storage::Database& db,
                                             auth::TokenKind kind = auth::TokenKind::Access);

}  // namespace backend::http
