// The pieces of a signed request: the Windows-file-time timestamp and HMAC-SHA256 in hex.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace OrvikSDK {

// 100-nanosecond intervals since 1601-01-01 00:00:00 UTC.
std::uint64_t WindowsFileTime(std::chrono::system_clock::time_point when);

// Lowercase hex of HMAC-SHA256 over the bytes of `data`, keyed with the bytes of `key`.
std::string HmacSha256Hex(std::string_view key, std::string_view data);

// Each byte as two lowercase hex digits, in order.
std::string HexOf(std::span<const unsigned char> bytes);

}  // namespace OrvikSDK
