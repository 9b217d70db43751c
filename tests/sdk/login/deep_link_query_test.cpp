/*
 * Checks how one value is looked up in the query of a link, by running a table of URLs against the
 * key access_token. Each row becomes a test of its own, so one wrong row does not hide the others,
 * and a mismatch prints its URL.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sdk/login/deep_link_query.h"

namespace OrvikSDK {
namespace {

struct Case {
  const char* url;
  // nullopt means that the key is not in the query, an empty string that it is there without a
  // value.
  std::optional<std::string> token;
};

class QueryCases : public ::testing::TestWithParam<Case> {};

TEST_P(QueryCases, AccessToken) {
  EXPECT_EQ(FindQueryValue(GetParam().url, "access_token"), GetParam().token) << GetParam().url;
}

// Keys have to match whole, so xaccess_token does not count, and empty pairs between ampersands
// are skipped.
INSTANTIATE_TEST_SUITE_P(
    DeepLinkQuery, QueryCases,
    ::testing::Values(
        Case{"switchback://mylink?access_token=aaa.bbb.ccc", "aaa.bbb.ccc"},
        Case{"switchback://mylink?a=1&access_token=T&b=2", "T"},
        Case{"switchback://mylink?access_token=T=padding", "T"},       // value ends at a second "="
        Case{"switchback://mylink?x=1?access_token=T", std::nullopt},  // the query ends at a second "?"
        Case{"switchback://mylink?access_token=T?x=1", "T"}, Case{"switchback://mylink", std::nullopt},
        Case{"", std::nullopt}, Case{"switchback://mylink?", std::nullopt},
        Case{"switchback://mylink?access_token", ""},  // a pair without "=": empty value
        Case{"switchback://mylink?access_token=", ""},
        Case{"switchback://mylink?access_token=first&access_token=second", "first"},  // first wins
        Case{"switchback://mylink?&&access_token=T&", "T"},
        Case{"switchback://mylink?xaccess_token=T", std::nullopt},
        Case{"https://example.net/a?b=c&access_token=T#frag", "T#frag"}));  // nothing is decoded or cut

}  // namespace
}  // namespace OrvikSDK
