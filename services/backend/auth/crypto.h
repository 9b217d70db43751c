// The few cryptographic primitives the service needs, over libsodium.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace backend::crypto {

// Raw 32-byte HMAC-SHA256 of data keyed with key (both taken as bytes).
std::string HmacSha256(std::string_view key, std::string_view data);
// Raw 32-byte SHA-256 of data.
std::string Sha256(std::string_view data);
// Lowercase hexadecimal, two digits per byte.
std::string ToHex(std::string_view bytes);
// Bytes from the operating system's secure random source.
std::string RandomBytes(std::size_t count);
// Unpadded base64url (the alphabet of web tokens).
std::string Base64UrlEncode(std::string_view bytes);
// Empty result and false on any character outside the alphabet or an impossible length.
bool Base64UrlDecode(std::string_view text, std::string& bytes);
// Compares in time that depends only on the lengths, never on where the texts differ.
bool ConstantTimeEqual(std::string_view a, std::string_view b);

}  // namespace backend::crypto
