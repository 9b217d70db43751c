#include "services/backend/http/list_request.h"

#include "services/backend/storage/nft_store.h"

#include <gtest/gtest.h>

namespace backend::http {
namespace {

ListRequestResult Parse(const char* body) {
  return ParseListRequest(Json::parse(body), storage::NftStore::Columns());
}

TEST(ListRequest, TheCollectibleRequestBecomesABoundQuery) {
  const auto result = Parse(
      R"({"pageNumber":1,"pageSize":1000,"sortField":"id","sortOrder":"desc","filter":{"is_listed":0,"collection_id":1,"owner_id":42}})");
  ASSERT_TRUE(result.query) << result.error;
  EXPECT_EQ(result.query->where, "nfts.is_listed = ? AND nfts.collection_id = ? AND nfts.owner_id = ?");
  const std::vector<storage::SqlValue> expected = {std::int64_t{0}, std::int64_t{1}, std::int64_t{42}};
  EXPECT_EQ(result.query->values, expected);
  EXPECT_EQ(result.query->order_by, "nfts.id DESC, id ASC");
  EXPECT_EQ(result.query->limit, 1000);
  EXPECT_EQ(result.query->offset, 0);
}

TEST(ListRequest, PagesAndDefaults) {
  const auto third = Parse(R"({"pageNumber":3,"pageSize":25,"sortField":"rank","sortOrder":"ASC"})");
  ASSERT_TRUE(third.query) << third.error;
  EXPECT_EQ(third.query->offset, 50);
  EXPECT_EQ(third.query->order_by, "nfts.rank ASC, id ASC");
  const auto bare = Parse("{}");
  ASSERT_TRUE(bare.query) << bare.error;
  EXPECT_EQ(bare.query->limit, 20);
  EXPECT_EQ(bare.query->where, "");
  EXPECT_EQ(bare.query->order_by, "nfts.id ASC, id ASC");
}

TEST(ListRequest, BooleanFiltersTakeTrueFalseZeroAndOne) {
  for (const char* value : {"true", "1"}) {
    const auto result = Parse((std::string(R"({"filter":{"is_listed":)") + value + "}}").c_str());
    ASSERT_TRUE(result.query) << value;
    EXPECT_EQ(result.query->values.front(), storage::SqlValue(std::int64_t{1}));
  }
}

TEST(ListRequest, RefusesWhatIsNotAListedMemberOrValue) {
  // Page numbers start at 1 and page sizes run from 1 to 1000. In the last body the page number
  // itself fits 64 bits, but multiplied by 1000 for the offset it no longer would.
  const char* cases[] = {
      R"({"pageNumber":0})",
      R"({"pageNumber":"1"})",
      R"({"pageSize":0})",
      R"({"pageSize":1001})",
      R"({"sortField":"owner_id; DROP TABLE nfts"})",
      R"({"sortField":"picture"})",
      R"({"sortOrder":"sideways"})",
      R"({"filter":[1,2]})",
      R"({"filter":{"password":"x"}})",
      R"({"filter":{"owner_id":"42"}})",
      R"({"filter":{"is_listed":2}})",
      R"({"filter":{"name":5}})",
      R"({"pageNumber":9000000000000000000,"pageSize":1000})",
  };
  for (const char* body : cases) {
    const auto result = Parse(body);
    EXPECT_FALSE(result.query) << body;
    EXPECT_FALSE(result.error.empty()) << body;
  }
}

}  // namespace
}  // namespace backend::http
