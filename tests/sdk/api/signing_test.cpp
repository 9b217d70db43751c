// HMAC-SHA256 against the published test vectors and an independent implementation, and the
// file-time timestamp.
#include "sdk/api/signing.h"
#include "sdk/api/api_connection.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <regex>

namespace {

using OrvikSDK::ApiConnection;

// The keys lie on both sides of SHA-256's 64-byte block: those of 4 and 20 bytes are padded, while
// the 131-byte key has to be hashed down first. Repeated bytes such as 0xaa also check that values
// above 0x7f pass through a char string unchanged.
TEST(Hmac, Rfc4231Vectors) {
  struct Case {
    std::string key;
    std::string data;
    const char* expected;
  };
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ApiConnection::HmacSHA256(c.key, c.data), c.expected) << c.data;
}

// Runs the openssl command line tool on the same key and data.
std::string OpensslHmac(const std::string& key, const std::string& data) {
  // Key and data are put between single quotes as they are, so neither may contain one; the caller
  // passes only digits and the letters a to f. printf with %s adds no newline, which would change
  // the digest.
  const std::string command =
      "printf '%s' '" + data + "' | openssl dgst -sha256 -hmac '" + key + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::array<char, 512> buffer{};
  std::string output;
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr)
    output += buffer.data();
  pclose(pipe);
  // The label before the equals sign is skipped whatever it says. An empty result can never equal
  // a 64-digit digest, so a tool that did not run shows up as a failed comparison.
  const auto equals = output.rfind("= ");
  if (equals == std::string::npos) return "";
  std::string hex = output.substr(equals + 2);
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r'))
    hex.pop_back();
  return hex;
}

TEST(Hmac, AgreesWithTheOpensslTool) {
  // The fixed seed gives the same keys and timestamps on each run, so a mismatch can be repeated.
  std::mt19937 random(7);
  const char digits[] = "0123456789abcdef";
  for (int i = 0; i < 5; ++i) {
    std::string key;
    for (int k = 0; k < 32; ++k)
      key += digits[random() % 16];
    // Adding at most 2^32 - 1 to this base leaves 18 digits, the length of a real timestamp.
    const std::string timestamp = std::to_string(133'000'000'000'000'000ULL + random());
    const std::string ours = ApiConnection::HmacSHA256(key, timestamp);
    EXPECT_EQ(ours, OpensslHmac(key, timestamp));
    EXPECT_TRUE(std::regex_match(ours, std::regex("[0-9a-f]{64}")));
  }
}

TEST(Hmac, HexIsTwoLowercaseDigitsPerByte) {
  // 0x00 and 0x0f would lose a digit without zero padding, and 0xa0 and 0xff would grow extra
  // digits if a byte were widened as a signed value.
  const unsigned char bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
  EXPECT_EQ(ApiConnection::ToHexString(bytes), "000fa0ff5c");
  EXPECT_EQ(ApiConnection::ToHexString({}), "");
}

TEST(FileTime, CountsHundredNanosecondsSince1601) {
  using std::chrono::system_clock;
  // The Unix epoch lies 11,644,473,600 seconds after 1601; at ten million ticks a second that
  // gives this number.
  EXPECT_EQ(OrvikSDK::WindowsFileTime(system_clock::time_point{}), 116444736000000000ULL);
  // 2025-01-01 00:00:00 UTC is 1735689600 Unix seconds.
  EXPECT_EQ(OrvikSDK::WindowsFileTime(system_clock::time_point{std::chrono::seconds(1735689600)}),
            133801632000000000ULL);
  // 250 ns are two and a half ticks, and the half is dropped.
  EXPECT_EQ(OrvikSDK::WindowsFileTime(system_clock::time_point{std::chrono::nanoseconds(250)}),
            116444736000000002ULL);
  ApiConnection::SetClock({});
  EXPECT_TRUE(std::regex_match(ApiConnection::Timestamp(), std::regex("[0-9]{18}")));
}

TEST(FileTime, TwoSignedRequestsNeverShareATimestamp) {
  // A clock standing still (or a coarse one): every stamp is still later than the one before.
  ApiConnection::SetClock(
      [] { return std::chrono::system_clock::time_point{std::chrono::seconds(1735689600)}; });
  const std::string first = ApiConnection::Timestamp();
  const std::string second = ApiConnection::Timestamp();
  EXPECT_LT(std::stoull(first), std::stoull(second));
  // Not an equality: stamps handed out earlier in this process may already be later than the
  // frozen clock, and then the first one continues from there.
  EXPECT_GE(std::stoull(first), 133801632000000000ULL);
  ApiConnection::SetClock({});
}

// 99999 itself is excluded. With 200,000 draws, about 2,000 should fall in the top thousand values
// and as many in the bottom thousand, so the last two checks fail only if the draw does not cover
// its range.
TEST(QueryNumber, StaysBelow99999) {
  int lowest = 99999;
  int highest = -1;
  for (int i = 0; i < 200000; ++i) {
    const int n = ApiConnection::RandomQueryNumber();
    lowest = std::min(lowest, n);
    highest = std::max(highest, n);
  }
  EXPECT_GE(lowest, 0);
  EXPECT_LE(highest, 99998);
  EXPECT_GT(highest, 99000);  // the whole range is in use
  EXPECT_LT(lowest, 1000);
}

}  // namespace
