/*
 * Calls CheckJoinSignature directly with a fixed key and a fixed present, so the results depend on
 * neither a service nor the real time. Good signatures are made by Sign as the hex HMAC-SHA256 of
 * the timestamp text, and each case then spoils one part.
 */
#include "services/backend/auth/join_signature.h"

#include "services/backend/auth/crypto.h"

#include <gtest/gtest.h>

namespace backend::auth {
namespace {

using std::chrono::seconds;

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
const TimePoint kNow = TimePoint(seconds(1704067200));

std::string Stamp(TimePoint at) {
  return std::to_string(ToFileTime(at));
}
std::string Sign(std::string_view text, std::string_view key = kKey) {
  return crypto::ToHex(crypto::HmacSha256(key, text));
}

TEST(JoinSignature, VerdictsForEachKindOfRequest) {
  const std::string now = Stamp(kNow);
  // One second beyond the window on either side. The edge below, exactly 300 seconds back, still
  // counts as inside.
  const std::string old = Stamp(kNow - seconds(301));
  const std::string early = Stamp(kNow + seconds(301));
  const std::string edge = Stamp(kNow - seconds(300));
  struct Case {
    const char* what;
    std::string timestamp;
    std::string signature;
    SignatureVerdict verdict;
  };
  // The text "yesterday" and the stamps outside the window are signed correctly, so their verdicts
  // cannot come from the signature.
  const Case cases[] = {
      {"valid", now, Sign(now), SignatureVerdict::Valid},
      {"at the window's edge", edge, Sign(edge), SignatureVerdict::Valid},
      {"no timestamp", "", Sign(now), SignatureVerdict::Missing},
      {"no signature", now, "", SignatureVerdict::Missing},
      {"timestamp not a number", "yesterday", Sign("yesterday"), SignatureVerdict::BadTimestamp},
      {"too old", old, Sign(old), SignatureVerdict::OutsideWindow},
      {"from the future", early, Sign(early), SignatureVerdict::OutsideWindow},
      {"signature of another timestamp", now, Sign(edge), SignatureVerdict::Mismatch},
      {"signed with another key", now, Sign(now, "ffffffffffffffffffffffffffffffff"),
       SignatureVerdict::Mismatch},
      {"uppercase hex", now,
       [&] {
         // The same digest in capitals is refused: the comparison is by characters, not by the
         // bytes they stand for.
         std::string upper = Sign(now);
         for (char& c : upper)
           c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         return upper;
       }(),
       SignatureVerdict::Mismatch},
      {"truncated signature", now, Sign(now).substr(0, 63), SignatureVerdict::Mismatch},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckJoinSignature(c.timestamp, c.signature, kKey, kNow), c.verdict) << c.what;
  }
}

TEST(JoinSignature, KeyIsTakenAsTextNotDecodedFromHex) {
  const std::string now = Stamp(kNow);
  std::string decoded_key;
  // Turns each pair of hex digits into one byte, so 32 characters become 16: "01" gives 1 and "23"
  // gives 35.
  for (std::size_t i = 0; i < kKey.size(); i += 2) {
    decoded_key += static_cast<char>(std::stoi(std::string(kKey.substr(i, 2)), nullptr, 16));
  }
  // Signing with those 16 bytes must fail, while the 32 characters used as they stand are accepted
  // in the cases above.
  EXPECT_EQ(CheckJoinSignature(now, Sign(now, decoded_key), kKey, kNow), SignatureVerdict::Mismatch);
}

}  // namespace
}  // namespace backend::auth
