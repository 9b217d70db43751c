// The two hand-written request bodies.
#include "sdk/api/request_bodies.h"

#include <gtest/gtest.h>

namespace {

// The whole text is compared, so member order, blanks and number format all count: -10 is written
// without a decimal part and 0.5 keeps its fraction. In the last case the extra blanks of the
// config are gone while its members keep their order.
TEST(JoinBody, ExactText) {
  struct Case {
    float coin;
    const char* config;
    const char* expected;
  };
  const Case cases[] = {
      {-10, "{}", R"({"coin":-10,"config":{}})"},
      {0, "{}", R"({"coin":0,"config":{}})"},
      {25, "{}", R"({"coin":25,"config":{}})"},
      {0.5f, "{}", R"({"coin":0.5,"config":{}})"},
      {0, "{ \"Collection\" : { \"PlayerData\" : {\"Exp\": 12, \"b\": [1, 2]} } }",
       R"({"coin":0,"config":{"Collection":{"PlayerData":{"Exp":12,"b":[1,2]}}}})"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OrvikSDK::JoinBody(JoinGame(c.coin, c.config)), c.expected) << c.config;
}

// The filter argument is JSON text and has to land in the body as a nested object, not as a quoted
// string. An empty filter still gives "filter":{}.
TEST(ListBody, ExactText) {
  const ListRequest collectibles(1, 1000, "id", "desc", R"({"is_listed":0,"collection_id":1,"owner_id":42})");
  EXPECT_EQ(OrvikSDK::ListBody(collectibles),
            R"({"pageNumber":1,"pageSize":1000,"sortField":"id","sortOrder":"desc",)"
            R"("filter":{"is_listed":0,"collection_id":1,"owner_id":42}})");
  const ListRequest items(3, 20, "name", "asc", "{}");
  EXPECT_EQ(OrvikSDK::ListBody(items),
            R"({"pageNumber":3,"pageSize":20,"sortField":"name","sortOrder":"asc","filter":{}})");
}

}  // namespace
