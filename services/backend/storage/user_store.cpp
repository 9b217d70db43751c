/*
 * Stores accounts and the records that end refresh tokens and logins, all through one shared
 * Database. A refresh token can be stopped by its own id once spent, by the account's
 * refresh_not_before, or by its family. Comparing a token with refresh_not_before is left to the
 * caller, which gets the value from Find. Old records are purged by the times passed in, so these
 * must come from one clock.
 */
#include "services/backend/storage/user_store.h"

#include "services/backend/auth/crypto.h"
#include "services/backend/auth/tokens.h"

namespace backend::storage {

std::int64_t UserStore::Add(const NewUser& user, std::int64_t now) {
  Transaction transaction(db_);
  const std::string unique_id = crypto::ToHex(crypto::RandomBytes(16));
  // The id is only known after the insert, so defaults that carry it are filled in afterwards.
  auto insert = db_.Prepare(
      "INSERT INTO users (email, username, first_name, last_name, unique_id, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?) RETURNING id");
  // The placeholder is unique (32 hex digits from 16 random bytes), so two accounts added without
  // an e-mail do not collide before the real value is set.
  insert.Bind(1, user.email.empty() ? "pending-" + unique_id : user.email)
      .Bind(2, user.username)
      .Bind(3, user.first_name)
      .Bind(4, user.last_name)
      .Bind(5, unique_id)
      .Bind(6, now);
  const std::int64_t id = InsertedId(insert);
  // For id 42 the tag is player42. Each empty field is filled on its own, so a given username can
  // go with a generated e-mail.
  const std::string tag = "player" + std::to_string(id);
  if (user.email.empty()) {
    db_.Prepare("UPDATE users SET email = ? WHERE id = ?")
        .Bind(1, tag + "@switchback.local")
        .Bind(2, id)
        .Run();
  }
  if (user.username.empty())
    db_.Prepare("UPDATE users SET username = ? WHERE id = ?").Bind(1, tag).Bind(2, id).Run();
  transaction.Commit();
  return id;
}

std::optional<UserRow> UserStore::Find(std::int64_t id) {
  auto statement = db_.Prepare(
      "SELECT id, email, username, first_name, last_name, unique_id, source, active, balance_cents, "
      "created_at, refresh_not_before "
      "FROM users WHERE id = ?");
  statement.Bind(1, id);
  if (!statement.Step()) return std::nullopt;
  UserRow row;
  row.id = statement.Int(0);
  row.email = statement.Text(1);
  row.username = statement.Text(2);
  row.first_name = statement.Text(3);
  row.last_name = statement.Text(4);
  row.unique_id = statement.Text(5);
  row.source = statement.Text(6);
  row.active = statement.Int(7) != 0;
  row.balance = statement.Int(8);
  row.created_at = statement.Int(9);
  row.refresh_not_before = statement.Int(10);
  return row;
}

bool UserStore::Exists(std::int64_t id) {
  auto statement = db_.Prepare("SELECT 1 FROM users WHERE id = ?");
  statement.Bind(1, id);
  return statement.Step();
}

// The insert itself is the test, so two requests with the same token cannot both get a row.
bool UserStore::SpendRefreshToken(std::int64_t user_id, std::string_view token_id, std::int64_t expires_at) {
  auto statement = db_.Prepare(
      "INSERT INTO spent_refresh_tokens (token_id, user_id, expires_at) VALUES (?, ?, ?) "
      "ON CONFLICT (token_id) DO NOTHING RETURNING 1");
  statement.Bind(1, token_id).Bind(2, user_id).Bind(3, expires_at);
  const bool spent_now = statement.Step();
  // A row means the insert happened, and Run finishes the statement. After a conflict Step has
  // already reached the end, and another run would start the insert again.
  if (spent_now) statement.Run();
  return spent_now;
}

// The cutoff only moves forward: with 500 stored, 300 leaves it at 500 and 700 replaces it.
void UserStore::RevokeRefreshTokens(std::int64_t user_id, std::int64_t from) {
  // CASE rather than SQLite's two-argument MAX, so that the text means the same on PostgreSQL.
  db_.Prepare(
         "UPDATE users SET refresh_not_before = CASE WHEN refresh_not_before > ?1 THEN refresh_not_before "
         "ELSE ?1 END WHERE id = ?2")
      .Bind(1, from)
      .Bind(2, user_id)
      .Run();
}

// A record expiring at exactly now goes too. Its token id could then be spent anew, so now must
// not run ahead of the clock that checks expiry.
void UserStore::ForgetSpentTokens(std::int64_t now) {
  db_.Prepare("DELETE FROM spent_refresh_tokens WHERE expires_at <= ?").Bind(1, now).Run();
}

void UserStore::RevokeFamily(std::int64_t user_id, std::string_view family, std::int64_t now) {
  // No token lives longer than the lifetime cap after its issue, and none of the family is issued
  // after its revocation, so a record that old guards nothing.
  db_.Prepare("DELETE FROM revoked_token_families WHERE revoked_at < ?")
      .Bind(1, now - auth::kMaxTokenLifetimeSeconds)
      .Run();
  // A repeated revocation keeps the first record and its time.
  db_.Prepare(
         "INSERT INTO revoked_token_families (family, user_id, revoked_at) VALUES (?, ?, ?) "
         "ON CONFLICT (family) DO NOTHING")
      .Bind(1, family)
      .Bind(2, user_id)
      .Bind(3, now)
      .Run();
}

bool UserStore::IsFamilyRevoked(std::string_view family) {
  auto statement = db_.Prepare("SELECT 1 FROM revoked_token_families WHERE family = ?");
  statement.Bind(1, family);
  return statement.Step();
}

}  // namespace backend::storage
