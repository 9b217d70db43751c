// The profile records as the game reads them: User (with Role and Game entries) and Tokens.
#pragma once

#include "services/backend/auth/tokens.h"
#include "services/backend/http/json_reply.h"
#include "services/backend/storage/database.h"
#include "services/backend/storage/user_store.h"

#include <cstdint>
#include <string_view>

namespace backend::answers {

using http::Json;

// base is the public address that picture addresses start with. Without games the list is empty.
// The whole record is for the player it describes (or an admin) only.
Json UserJson(storage::Database& db, const storage::UserRow& user, std::string_view base, bool with_games);
// The player as any other player may see them: id, user name, display name and picture, members of
// the same record (a reader takes the absent ones at their defaults). E-mail, balance, unique id,
// roles and games stay with their owner.
Json PublicUserJson(const storage::UserRow& user, std::string_view base);
// A fresh access and refresh token pair in the login of `from` (the token the request showed),
// issued at now (Unix seconds) under secret; neither outlives `from`.
Json TokensJson(std::string_view secret, const auth::TokenClaims& from, std::int64_t now);
Json GameEntryJson(storage::Database& db, std::int64_t user_id, std::int64_t game_id);

}  // namespace backend::answers
