// Bearer tokens issued by this service: web tokens (header.payload.signature, base64url) signed with
// HMAC-SHA256 under the database's own secret. They carry the user id, the kind, an expiry and the
// login they belong to (the family): every token minted from a login's tokens carries that login's
// family and never outlives the token it was minted from, so revoking a family ends the login.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend::auth {

enum class TokenKind { Access, Refresh };

inline constexpr std::int64_t kAccessTokenLifetimeSeconds = 24 * 60 * 60;
inline constexpr std::int64_t kRefreshTokenLifetimeSeconds = 30 * 24 * 60 * 60;
// A token whose lifetime (expiry minus issue time) exceeds this is refused, whatever its signature.
// The service's own tokens live 24 h and 30 days; the admin `token` command may issue up to this
// (tests that move the service clock by days need such tokens).
inline constexpr std::int64_t kMaxTokenLifetimeSeconds = 90 * 24 * 60 * 60;

struct TokenClaims {
  std::int64_t user_id = 0;
  TokenKind kind = TokenKind::Access;
  std::int64_t issued_at = 0;   // Unix seconds of the service clock
  std::int64_t expires_at = 0;  // Unix seconds; the token is refused from this second on
  std::string token_id;         // random, unique per token (set when issued when empty)
  // The login this token belongs to (set when issued when empty: a new login). A token issued
  // before families existed reads as a family of its own, named by its token id.
  std::string family;
};

std::string IssueToken(std::string_view secret, const TokenClaims& claims);
// A token of `kind` in the family of `from`, issued at now for at most `lifetime` seconds and never
// past `from`'s own expiry: a successor cannot outlive what it was minted from.
std::string IssueSuccessor(std::string_view secret, const TokenClaims& from, TokenKind kind, std::int64_t now,
                           std::int64_t lifetime);

// The claims of a well-formed token of the expected kind, signed with secret, not expired at now and
// not issued for longer than kMaxTokenLifetimeSeconds.
std::optional<TokenClaims> VerifyToken(std::string_view secret, std::string_view token, TokenKind expected,
                                       std::int64_t now);

}  // namespace backend::auth
