// Seals short secrets (login tokens) under one install key with libsodium's secretbox
// (XSalsa20-Poly1305). Each seal draws a fresh random nonce, and the entry's name is sealed along
// with the value, so a blob copied under another name does not open.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SecretBox {
 public:
  static constexpr std::size_t kKeyBytes = 32;
  using Key = std::array<unsigned char, kKeyBytes>;

  // A random key that lives only in memory (a store without a file, or one whose key file
  // cannot be written).
  SecretBox();
  explicit SecretBox(const Key& key);
  ~SecretBox();
  SecretBox(const SecretBox&) = delete;
  SecretBox& operator=(const SecretBox&) = delete;

  // nonce followed by the authenticated ciphertext.
  std::string Seal(std::string_view name, std::string_view plain) const;
  // Empty when the blob was sealed under another key or another name, or was altered.
  std::optional<std::string> Unseal(std::string_view name, std::string_view sealed) const;

  static Key RandomKey();

 private:
  Key key_;
};

}  // namespace engine
