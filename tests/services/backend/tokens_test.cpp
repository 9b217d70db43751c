/*
 * Checks the signed tokens that IssueToken and IssueSuccessor make and VerifyToken reads back.
 * Most tests issue a token with one fixed secret at one fixed second, then verify it with the
 * secret, the kind and the time as separate arguments, so a case can spoil one of them and leave
 * the rest valid. The family claim ties a login's successors together, and a successor is held to
 * the expiry of the token it came from. Where IssueToken cannot produce the wanted payload, the
 * tests encode and sign one by hand.
 */
#include "services/backend/auth/tokens.h"

#include "services/backend/auth/crypto.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace backend::auth {
namespace {

const std::string kSecret(32, '\x42');
// The payloads written out as JSON below carry this second as their "iat" and this second plus 60
// as their "exp", so a change here has to be made in those texts too.
constexpr std::int64_t kNow = 1'704'067'200;

std::string Access(std::int64_t user, std::int64_t expires = kNow + 60) {
  return IssueToken(kSecret, {user, TokenKind::Access, kNow, expires, {}, {}});
}

TEST(Tokens, IssuedTokenVerifiesWithItsClaims) {
  const auto claims = VerifyToken(kSecret, Access(42), TokenKind::Access, kNow);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->user_id, 42);
  EXPECT_EQ(claims->expires_at, kNow + 60);
}

TEST(Tokens, HaveTheThreePartWebTokenForm) {
  const std::string token = Access(7);
  ASSERT_EQ(std::count(token.begin(), token.end(), '.'), 2);
  std::string header;
  ASSERT_TRUE(crypto::Base64UrlDecode(token.substr(0, token.find('.')), header));
  EXPECT_EQ(nlohmann::json::parse(header).at("alg"), "HS256");
}

TEST(Tokens, RefusedWhenExpiredForgedOrOfTheWrongKind) {
  const std::string token = Access(42);
  // A payload that claims another user, keeping the original signature.
  const auto first = token.find('.');
  const auto last = token.rfind('.');
  const std::string other_payload = crypto::Base64UrlEncode(
      R"({"sub":"1","uid":1,"typ":"access","iat":1704067200,"exp":1704067260,"jti":"00"})");
  // The first piece keeps the header with its dot, and the last begins at the second dot, so only
  // the middle part is replaced and the token still has three parts.
  const std::string swapped = token.substr(0, first + 1) + other_payload + token.substr(last);
  std::string flipped = token;
  flipped.back() = flipped.back() == 'A' ? 'B' : 'A';

  struct Case {
    const char* what;
    std::string token;
    TokenKind kind;
    std::int64_t now;
  };
  // Each of the first seven rows departs from an acceptable token in one respect, so a refusal can
  // be put down to that respect; the cap row, for instance, is one second over the longest
  // lifetime allowed.
  const Case cases[] = {
      {"expired at its expiry second", token, TokenKind::Access, kNow + 60},
      {"payload swapped", swapped, TokenKind::Access, kNow},
      {"signature changed", flipped, TokenKind::Access, kNow},
      {"other secret", IssueToken(std::string(32, 'x'), {42, TokenKind::Access, kNow, kNow + 60, {}, {}}),
       TokenKind::Access, kNow},
      {"access token used as refresh token", token, TokenKind::Refresh, kNow},
      {"refresh token used as access token",
       IssueToken(kSecret, {42, TokenKind::Refresh, kNow, kNow + 60, {}, {}}), TokenKind::Access, kNow},
      {"issued for longer than the cap",
       IssueToken(kSecret, {42, TokenKind::Access, kNow, kNow + kMaxTokenLifetimeSeconds + 1, {}, {}}),
       TokenKind::Access, kNow},
      {"not a token", "hello", TokenKind::Access, kNow},
      {"empty", "", TokenKind::Access, kNow},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(VerifyToken(kSecret, c.token, c.kind, c.now)) << c.what;
  // The expiry is exclusive: the token that was refused at second 60 is still good at second 59.
  EXPECT_TRUE(VerifyToken(kSecret, token, TokenKind::Access, kNow + 59));
}

TEST(Tokens, ASuccessorKeepsTheLoginAndNeverOutlivesItsOrigin) {
  const auto origin = VerifyToken(kSecret, Access(42, kNow + 60), TokenKind::Access, kNow);
  ASSERT_TRUE(origin);
  ASSERT_FALSE(origin->family.empty());
  struct Case {
    TokenKind kind;
    std::int64_t lifetime;
    std::int64_t expected_expiry;
  };
  // A successor expires at the earlier of its own lifetime's end and the origin's expiry. Issued
  // at second 10 with 30 seconds to live it ends at 40, while the two standard lifetimes would run
  // past the origin and are cut to 60.
  const Case cases[] = {
      {TokenKind::Access, kAccessTokenLifetimeSeconds, kNow + 60},
      {TokenKind::Refresh, kRefreshTokenLifetimeSeconds, kNow + 60},
      {TokenKind::Refresh, 30, kNow + 10 + 30},
  };
  for (const auto& c : cases) {
    const auto successor = VerifyToken(
        kSecret, IssueSuccessor(kSecret, *origin, c.kind, kNow + 10, c.lifetime), c.kind, kNow + 10);
    ASSERT_TRUE(successor) << c.lifetime;
    EXPECT_EQ(successor->family, origin->family);
    EXPECT_EQ(successor->user_id, 42);
    EXPECT_EQ(successor->issued_at, kNow + 10);
    EXPECT_EQ(successor->expires_at, c.expected_expiry) << c.lifetime;
    EXPECT_NE(successor->token_id, origin->token_id);
  }
  // Two logins of one player are two families.
  EXPECT_NE(VerifyToken(kSecret, Access(42), TokenKind::Access, kNow)->family, origin->family);
}

// The signature covers the encoded header, the dot and the encoded payload. With no "fam" claim
// the token's "jti" serves as its family, here "ab"; a "fam" that is present but is an empty
// string, a number or null gets the token refused instead of falling back.
TEST(Tokens, ATokenFromBeforeFamiliesIsAFamilyOfItsOwn) {
  const auto signed_with = [](const std::string& payload_text) {
    const std::string part = crypto::Base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})") + "." +
                             crypto::Base64UrlEncode(payload_text);
    return part + "." + crypto::Base64UrlEncode(crypto::HmacSha256(kSecret, part));
  };
  const auto old = VerifyToken(
      kSecret,
      signed_with(R"({"sub":"5","uid":5,"typ":"access","iat":1704067200,"exp":1704067260,"jti":"ab"})"),
      TokenKind::Access, kNow);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->family, "ab");
  for (const char* family : {R"("")", "7", "null"}) {
    const std::string payload =
        std::string(R"({"uid":5,"typ":"access","iat":1704067200,"exp":1704067260,"jti":"ab","fam":)") +
        family + "}";
    EXPECT_FALSE(VerifyToken(kSecret, signed_with(payload), TokenKind::Access, kNow)) << family;
  }
}

// Both calls pass the same user and the same times, so the difference has to come from something
// drawn anew at each issue.
TEST(Tokens, EachIssueIsUnique) {
  EXPECT_NE(Access(42), Access(42));
}

}  // namespace
}  // namespace backend::auth
