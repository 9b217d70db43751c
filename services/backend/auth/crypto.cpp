/*
 * Wraps libsodium's hashing, random bytes and constant-time comparison for std::string, and adds
 * hex and unpadded base64url text forms. Digests and random bytes are returned raw, so they may
 * contain zero bytes and need ToHex or Base64UrlEncode before they go into text. Functions that
 * call libsodium's hashing, random or comparison routines run EnsureSodium first, so callers need
 * no set-up step.
 */
#include "services/backend/auth/crypto.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace backend::crypto {
namespace {

constexpr std::string_view kBase64Url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of kBase64Url by position: 'a' is 26, '0' is 52. Anything else gives -1, including
// the '=' of padded base64.
int Base64UrlValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// libsodium's primitives keep no shared state between calls, so the service's workers never queue
// for a library lock while they sign and check tokens.
void EnsureSodium() {
  // A function-local static is initialised once even when several threads arrive together. A
  // failed start is remembered too, so later calls throw again without a new attempt.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium cannot start");
}

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::string HmacSha256(std::string_view key, std::string_view data) {
  EnsureSodium();
  crypto_auth_hmacsha256_state state;
  std::array<unsigned char, crypto_auth_hmacsha256_BYTES> digest{};
  crypto_auth_hmacsha256_init(&state, Bytes(key), key.size());
  crypto_auth_hmacsha256_update(&state, Bytes(data), data.size());
  crypto_auth_hmacsha256_final(&state, digest.data());
  // The state is derived from the key, so it is wiped before the stack memory is reused.
  sodium_memzero(&state, sizeof state);
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string Sha256(std::string_view data) {
  EnsureSodium();
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), Bytes(data), data.size());
  return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string ToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // The unsigned type matters: a plain char may be negative from 0x80 up, and the shift would then
  // index before the table. 0xa7 gives 'a' and '7'.
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0f];
  }
  return hex;
}

std::string RandomBytes(std::size_t count) {
  EnsureSodium();
  std::string bytes(count, '\0');
  randombytes_buf(bytes.data(), count);
  return bytes;
}

std::string Base64UrlEncode(std::string_view bytes) {
  std::string text;
  // The exact unpadded length: 1, 2 and 3 bytes take 2, 3 and 4 characters.
  text.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits that are read as four groups of six: "Man" is 0x4D616E, giving 19,
    // 22, 5 and 46, or "TWFu".
    const unsigned value = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
    text += kBase64Url[(value >> 18) & 63];
    text += kBase64Url[(value >> 12) & 63];
    text += kBase64Url[(value >> 6) & 63];
    text += kBase64Url[value & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The one or two bytes left over sit at the top of the 24 bits with zeros below, and only the
    // characters that carry data are written: "M" gives "TQ", "Ma" gives "TWE".
    unsigned value = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) value |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    text += kBase64Url[(value >> 18) & 63];
    text += kBase64Url[(value >> 12) & 63];
    if (rest == 2) text += kBase64Url[(value >> 6) & 63];
  }
  return text;
}

bool Base64UrlDecode(std::string_view text, std::string& bytes) {
  // Cleared before `text` is read, so `text` must not be a view into `bytes`.
  bytes.clear();
  // One character beyond a multiple of four holds only 6 bits, too few for a byte, so no encoder
  // output has that length.
  if (text.size() % 4 == 1) return false;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    const int value = Base64UrlValue(c);
    if (value < 0) {
      bytes.clear();
      return false;
    }
    // At most 12 bits are pending at a time; older ones shift out at the top, which is well
    // defined for unsigned. For "TQ" the buffer reaches 1232 with 12 bits, and 1232 >> 4 is 77,
    // 'M'.
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((buffer >> bits) & 0xff);
    }
  }
  return true;
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  // Different lengths return at once, so the length is not hidden; for equal lengths the time does
  // not depend on where the contents differ.
  if (a.size() != b.size()) return false;
  EnsureSodium();
  return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace backend::crypto
