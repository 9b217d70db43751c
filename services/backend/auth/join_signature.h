// The check of a signed join request: the client sends the current Windows file time as decimal text
// and the lowercase hex HMAC-SHA256 of exactly that text, keyed with the shared signing key.
#pragma once

#include "services/backend/service_clock.h"

#include <chrono>
#include <string_view>

namespace backend::auth {

enum class SignatureVerdict {
  Valid,
  Missing,        // a header is absent or empty
  BadTimestamp,   // not a file time
  OutsideWindow,  // too far from the service clock, either way
  Mismatch,       // not the signature of the timestamp
};

inline constexpr std::chrono::seconds kSignatureWindow{300};

SignatureVerdict CheckJoinSignature(std::string_view timestamp, std::string_view signature,
                                    std::string_view signing_key, TimePoint now,
                                    std::chrono::seconds window = kSignatureWindow);

// The text that the refusal for a verdict carries.
std::string_view Describe(SignatureVerdict verdict);

}  // namespace backend::auth
