/*
 * Judges a signed join request from its timestamp text, signature and the service's time, and
 * supplies the refusal texts. The checks run from cheap to costly and stop at the first failure,
 * so the HMAC is computed only for a timestamp inside the window.
 */
#include "services/backend/auth/join_signature.h"

#include "services/backend/auth/crypto.h"

namespace backend::auth {

SignatureVerdict CheckJoinSignature(std::string_view timestamp, std::string_view signature,
                                    std::string_view signing_key, TimePoint now,
                                    std::chrono::seconds window) {
  if (timestamp.empty() || signature.empty()) return SignatureVerdict::Missing;
  const auto sent_at = ParseFileTime(timestamp);
  if (!sent_at) return SignatureVerdict::BadTimestamp;
  // Subtracting the earlier from the later time keeps the distance non-negative for clocks that
  // run ahead or behind. A distance of exactly the window still passes.
  const auto distance = *sent_at > now ? *sent_at - now : now - *sent_at;
  if (distance > window) return SignatureVerdict::OutsideWindow;
  // The HMAC covers the text as received, not the parsed time, so another spelling of the same
  // number needs another signature.
  const std::string expected = crypto::ToHex(crypto::HmacSha256(signing_key, timestamp));
  return crypto::ConstantTimeEqual(signature, expected) ? SignatureVerdict::Valid
                                                        : SignatureVerdict::Mismatch;
}

std::string_view Describe(SignatureVerdict verdict) {
  switch (verdict) {
    case SignatureVerdict::Valid:
      return "Signature accepted";
    case SignatureVerdict::Missing:
      return "Request signature missing";
    case SignatureVerdict::BadTimestamp:
      return "Request timestamp malformed";
    case SignatureVerdict::OutsideWindow:
      return "Request timestamp outside the accepted window";
    case SignatureVerdict::Mismatch:
      return "Request signature invalid";
  }
  // Reached only by a value that is none of the enumerators.
  return "Request signature invalid";
}

}  // namespace backend::auth
