/*
 * Encrypts and opens named secrets with libsodium. A sealed blob is a 24-byte nonce, a 16-byte
 * authentication tag and the encrypted text, which holds the name, a NUL and the value. Sealing a
 * 10-byte value as "access_token" thus gives 24 + 16 + 12 + 1 + 10 = 63 bytes.
 */
#include "engine/prefs/secret_box.h"

#include <sodium.h>

#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Ties the header's own constant to the library's, so the header need not include sodium.h.
static_assert(SecretBox::kKeyBytes == crypto_secretbox_KEYBYTES);

// The local static runs sodium_init once, even with several threads. Both constructors get here
// before their box is used, the default one through RandomKey.
void EnsureSodium() {
  static const bool ready = [] {
    if (sodium_init() < 0) {
      log::Error("prefs: libsodium failed to initialise");
      return false;
    }
    return true;
  }();
  (void)ready;
}

// What is actually encrypted: the entry name, a NUL, then the value.
std::string BoundPlaintext(std::string_view name, std::string_view plain) {
  std::string bound;
  bound.reserve(name.size() + 1 + plain.size());
  bound.append(name);
  bound.push_back('\0');
  bound.append(plain);
  return bound;
}

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

SecretBox::SecretBox() : key_(RandomKey()) {}

SecretBox::SecretBox(const Key& key) : key_(key) {
  EnsureSodium();
}

SecretBox::~SecretBox() {
  // Unlike a plain memset, this wipe is not optimised away.
  sodium_memzero(key_.data(), key_.size());
}

SecretBox::Key SecretBox::RandomKey() {
  EnsureSodium();
  Key key;
  crypto_secretbox_keygen(key.data());
  return key;
}

std::string SecretBox::Seal(std::string_view name, std::string_view plain) const {
  std::string bound = BoundPlaintext(name, plain);
  std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + bound.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  randombytes_buf(out, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, Bytes(bound), bound.size(), out, key_.data());
  sodium_memzero(bound.data(), bound.size());
  return sealed;
}

std::optional<std::string> SecretBox::Unseal(std::string_view name, std::string_view sealed) const {
  // The sizes are unsigned, so a shorter blob would make the subtractions below wrap round.
  if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  const unsigned char* nonce = Bytes(sealed);
  const unsigned char* cipher = nonce + crypto_secretbox_NONCEBYTES;
  const std::size_t cipherBytes = sealed.size() - crypto_secretbox_NONCEBYTES;
  std::string bound(cipherBytes - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(bound.data()), cipher, cipherBytes, nonce,
                                 key_.data()) != 0) {
    return std::nullopt;
  }
  std::optional<std::string> plain;
  // The strict size test makes bound[name.size()] a valid read. The NUL must follow the name
  // directly, so a value sealed as "ab" does not open as "a".
  if (bound.size() > name.size() && bound.compare(0, name.size(), name) == 0 && bound[name.size()] == '\0') {
    plain = bound.substr(name.size() + 1);
  }
  sodium_memzero(bound.data(), bound.size());
  return plain;
}

}  // namespace engine
