/*
 * Converts clock readings to ticks and computes hex signatures through OpenSSL. Nothing is
 * remembered between calls, so keeping timestamps distinct is left to the caller.
 */
#include "sdk/api/signing.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace OrvikSDK {

std::uint64_t WindowsFileTime(std::chrono::system_clock::time_point when) {
  // The file-time epoch lies 11,644,473,600 seconds before the Unix epoch.
  constexpr std::uint64_t kUnixEpochAsFileTime = 116'444'736'000'000'000ULL;
  // One second is 10,000,000 ticks, so a time one second after the Unix epoch gives
  // 116444736010000000.
  const auto ticks =
      std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
          when.time_since_epoch());
  return kUnixEpochAsFileTime + static_cast<std::uint64_t>(ticks.count());
}

std::string HexOf(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    // The high half goes first: 0xA7 becomes "a7".
    hex.push_back(kDigits[byte >> 4]);
    hex.push_back(kDigits[byte & 0x0f]);
  }
  return hex;
}

std::string HmacSha256Hex(std::string_view key, std::string_view data) {
  // The buffer fits the largest digest OpenSSL offers; HMAC sets the real length, 32 bytes here,
  // hence 64 hex digits.
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length);
  return HexOf(std::span<const unsigned char>(digest, length));
}

}  // namespace OrvikSDK
