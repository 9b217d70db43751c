/*
 * Mints and checks signed web tokens. IssueToken encodes header and payload and appends an HMAC
 * over the encoded text; VerifyToken takes the same path backwards and returns nothing at the
 * first check that fails, without telling which. IssueSuccessor goes through IssueToken with the
 * family carried over and the expiry capped. Nothing is kept between calls: the caller supplies
 * the secret and the clock, and whether a family has been revoked is not looked up here.
 */
#include "services/backend/auth/tokens.h"

#include "services/backend/auth/crypto.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace backend::auth {
namespace {

using nlohmann::ordered_json;

constexpr std::size_t kMaxTokenLength = 4096;

std::string_view KindName(TokenKind kind) {
  return kind == TokenKind::Access ? "access" : "refresh";
}

// The MAC covers the encoded text, not the JSON, so VerifyToken can recompute it from the token as
// received without serialising anything again.
std::string Sign(std::string_view secret, std::string_view signed_part) {
  return crypto::Base64UrlEncode(crypto::HmacSha256(secret, signed_part));
}

}  // namespace

std::string IssueToken(std::string_view secret, const TokenClaims& claims) {
  const ordered_json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  // A generated id is 16 random bytes, so 32 hex digits. VerifyToken reads the user from uid; sub
  // only repeats it as text.
  const ordered_json payload = {
      {"sub", std::to_string(claims.user_id)},
      {"uid", claims.user_id},
      {"typ", KindName(claims.kind)},
      {"iat", claims.issued_at},
      {"exp", claims.expires_at},
      {"jti", claims.token_id.empty() ? crypto::ToHex(crypto::RandomBytes(16)) : claims.token_id},
      {"fam", claims.family.empty() ? crypto::ToHex(crypto::RandomBytes(16)) : claims.family},
  };
  const std::string signed_part =
      crypto::Base64UrlEncode(header.dump()) + "." + crypto::Base64UrlEncode(payload.dump());
  return signed_part + "." + Sign(secret, signed_part);
}

std::optional<TokenClaims> VerifyToken(std::string_view secret, std::string_view token, TokenKind expected,
                                       std::int64_t now) {
  if (token.empty() || token.size() > kMaxTokenLength) return std::nullopt;
  const auto first_dot = token.find('.');
  const auto last_dot = token.rfind('.');
  // One dot makes both positions equal. With three dots, a.b.c.d leaves b.c as the payload, which
  // the decoder refuses because of the dot.
  if (first_dot == std::string_view::npos || first_dot == last_dot) return std::nullopt;
  const std::string_view signed_part = token.substr(0, last_dot);
  // The signature is checked before anything of the token is parsed.
  if (!crypto::ConstantTimeEqual(token.substr(last_dot + 1), Sign(secret, signed_part))) return std::nullopt;

  std::string header_text;
  std::string payload_text;
  if (!crypto::Base64UrlDecode(token.substr(0, first_dot), header_text) ||
      !crypto::Base64UrlDecode(token.substr(first_dot + 1, last_dot - first_dot - 1), payload_text)) {
    return std::nullopt;
  }
  // With exceptions off, malformed JSON gives a discarded value, which the is_object tests then
  // refuse.
  const auto header = ordered_json::parse(header_text, nullptr, false);
  const auto payload = ordered_json::parse(payload_text, nullptr, false);
  if (!header.is_object() || header.value("alg", "") != "HS256") return std::nullopt;
  if (!payload.is_object()) return std::nullopt;
  const auto uid = payload.find("uid");
  const auto iat = payload.find("iat");
  const auto exp = payload.find("exp");
  if (uid == payload.end() || !uid->is_number_integer() || exp == payload.end() ||
      !exp->is_number_integer() || iat == payload.end() || !iat->is_number_integer()) {
    return std::nullopt;
  }
  // Keeps a refresh token from passing as an access token, and the reverse, though both are signed
  // with the same secret.
  if (payload.value("typ", "") != KindName(expected)) return std::nullopt;
  TokenClaims claims{uid->get<std::int64_t>(), expected, iat->get<std::int64_t>(),
                     exp->get<std::int64_t>(), {},       {}};
  if (claims.user_id <= 0 || now >= claims.expires_at) return std::nullopt;
  if (claims.expires_at - claims.issued_at > kMaxTokenLifetimeSeconds) return std::nullopt;
  const auto jti = payload.find("jti");
  if (jti == payload.end() || !jti->is_string() || jti->get_ref<const std::string&>().empty())
    return std::nullopt;
  claims.token_id = jti->get<std::string>();
  const auto family = payload.find("fam");
  if (family == payload.end()) {
    // Successors copy this value, so all tokens descending from such a token share its id as their
    // family.
    claims.family = claims.token_id;
  } else if (family->is_string() && !family->get_ref<const std::string&>().empty()) {
    claims.family = family->get<std::string>();
  } else {
    return std::nullopt;
  }
  return claims;
}

std::string IssueSuccessor(std::string_view secret, const TokenClaims& from, TokenKind kind, std::int64_t now,
                           std::int64_t lifetime) {
  // With now 1000, lifetime 86400 and a parent expiring at 50000, the result expires at 50000, not
  // 87400.
  const std::int64_t expires_at = std::min(now + lifetime, from.expires_at);
  return IssueToken(secret, {from.user_id, kind, now, expires_at, {}, from.family});
}

}  // namespace backend::auth
