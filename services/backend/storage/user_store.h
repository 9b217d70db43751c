// Player accounts and their coin balance.
#pragma once

#include "services/backend/money.h"
#include "services/backend/storage/database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace backend::storage {

struct UserRow {
  std::int64_t id = 0;
  std::string email;
  std::string username;
  std::string first_name;
  std::string last_name;
  std::string unique_id;
  std::string source;
  bool active = true;
  Cents balance = 0;
  std::int64_t created_at = 0;
  std::int64_t refresh_not_before = 0;  // refresh tokens issued before this second are revoked
};

struct NewUser {
  std::string email;     // empty: "player<id>@switchback.local"
  std::string username;  // empty: "player<id>"
  std::string first_name;
  std::string last_name;
};

class UserStore {
 public:
  explicit UserStore(Database& db) : db_(db) {}

  // Returns the new account's id. Throws StorageError when the e-mail address is taken.
  std::int64_t Add(const NewUser& user, std::int64_t now);
  std::optional<UserRow> Find(std::int64_t id);
  bool Exists(std::int64_t id);

  // Marks a refresh token as used; false when it was used before (then nothing changes).
  bool SpendRefreshToken(std::int64_t user_id, std::string_view token_id, std::int64_t expires_at);
  // Revokes every refresh token of the account issued before `from` (Unix seconds).
  void RevokeRefreshTokens(std::int64_t user_id, std::int64_t from);
  // Drops the record of used tokens that have expired anyway.
  void ForgetSpentTokens(std::int64_t now);

  // Ends a login: every token of the family, access and refresh, is refused from now on. The record
  // is kept as long as a token of the family could still be unexpired; records older than that go.
  void RevokeFamily(std::int64_t user_id, std::string_view family, std::int64_t now);
  bool IsFamilyRevoked(std::string_view family);

 private:
  Database& db_;
};

}  // namespace backend::storage
