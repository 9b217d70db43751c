/*
 * Checks the helpers behind tokens and signatures against known results, covering keyed hashes,
 * unpadded URL-style Base64 in both directions, text comparison and random bytes.
 */
#include "services/backend/auth/crypto.h"

#include <gtest/gtest.h>

namespace backend::crypto {
namespace {

// Published HMAC-SHA256 test vectors (RFC 4231, cases 1, 2 and 6).
TEST(Crypto, HmacSha256MatchesPublishedVectors) {
  struct Case {
    std::string key;
    std::string data;
    std::string hex;
  };
  // The 131-byte key is longer than the 64-byte block of SHA-256, so it takes the path that hashes
  // the key first. The expected text also fixes ToHex to lowercase.
  const Case cases[] = {
      {std::string(20, '\x0b'), "Hi There",
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToHex(HmacSha256(c.key, c.data)), c.hex) << c.data;
}

TEST(Crypto, Base64UrlRoundTripsAndUsesTheUrlAlphabet) {
  // One byte gives two characters and two bytes give three, without padding. The bytes fb ff split
  // into the values 62, 63 and 60, which reach both characters special to this alphabet: "-_8".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xfb\xff", "-_8"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(Base64UrlEncode(bytes), text);
    std::string decoded;
    EXPECT_TRUE(Base64UrlDecode(text, decoded));
    EXPECT_EQ(decoded, bytes);
  }
}

TEST(Crypto, Base64UrlRefusesForeignCharactersAndImpossibleLengths) {
  std::string decoded;
  // Lengths of 1 and 5 leave a single last character, whose 6 bits cannot fill a byte.
  for (const char* text : {"Zm9v+", "Zm9v/", "Zm9v=", "Z", "Zm9vY"}) {
    EXPECT_FALSE(Base64UrlDecode(text, decoded)) << text;
  }
}

TEST(Crypto, ConstantTimeEqualComparesWholeTexts) {
  EXPECT_TRUE(ConstantTimeEqual("abc", "abc"));
  EXPECT_FALSE(ConstantTimeEqual("abc", "abd"));
  // A matching prefix is not enough; the lengths must agree too.
  EXPECT_FALSE(ConstantTimeEqual("abc", "abcd"));
  EXPECT_FALSE(ConstantTimeEqual("", "a"));
}

TEST(Crypto, RandomBytesDiffer) {
  const auto a = RandomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, RandomBytes(32));
}

}  // namespace
}  // namespace backend::crypto
