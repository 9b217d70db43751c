// Every endpoint's method, path, headers (in order) and body as the server receives them.
#include "api_fixture.h"
#include "sdk/records/records.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using OrvikSDK::ApiConnection;
using namespace api_test;
using Headers = std::vector<std::pair<std::string, std::string>>;

// The length is written by hand and must equal the 16 bytes of {"success":true}. If the body
// changes, so must the number, or the client would cut the answer short or wait for more.
const char* const kOk =
    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 16\r\nConnection: close\r\n\r\n"
    R"({"success":true})";

class ApiWire : public ApiTest {
 protected:
  ApiWire() : server_(kOk) { ApiConnection::BaseURL = "http://127.0.0.1:" + std::to_string(server_.Port()); }

  // Runs `call` with a callback that records whether the answer said success, then returns what
  // the server received.
  template <class T, class Call>
  WireRequest Capture(Call call) {
    std::optional<bool> success;
    call([&success](T answer) { success = answer.success; });
    EXPECT_TRUE(Await(success));
    EXPECT_EQ(success, std::optional<bool>(true));
    const auto requests = server_.Requests();
    EXPECT_FALSE(requests.empty());
    // The server keeps the requests of earlier calls in the same test, so the last one is the one
    // just sent. The EXPECT above does not stop the function, hence the separate branch for an
    // empty list.
    return requests.empty() ? WireRequest{} : ParseWire(requests.back());
  }

  test_servers::RawCaptureServer server_;
};

// These lists are compared pair by pair, so a header that is missing, added or in another place
// fails the test.
const Headers kBearerOnly = {{"accept", "application/json"},
                             {"Authorization", std::string("Bearer ") + kToken}};
const Headers kJsonBearer = {{"accept", "application/json"},
                             {"Content-Type", "application/json"},
                             {"Authorization", std::string("Bearer ") + kToken}};

TEST_F(ApiWire, GetMe) {
  const WireRequest wire =
      Capture<UserResponse>([](auto cb) { ApiConnection::GetMe<UserResponse>(kToken, cb); });
  EXPECT_EQ(wire.method, "GET");
  // The pattern takes one to five digits without a leading zero, such as 0 or 99998. It would also
  // accept 99999, which the numeric check below rules out.
  EXPECT_TRUE(std::regex_match(wire.target, std::regex(R"(/authenticate/me\?(0|[1-9][0-9]{0,4}))")))
      << wire.target;
  EXPECT_LT(std::stoi(wire.target.substr(wire.target.find('?') + 1)), 99999);
  EXPECT_EQ(wire.headers, kBearerOnly);
  EXPECT_EQ(wire.body, "");
}

// This call takes no token, so accept is its only header. It carries a query number like GetMe.
TEST_F(ApiWire, GetCurrentTime) {
  const WireRequest wire =
      Capture<TimeResponse>([](auto cb) { ApiConnection::GetCurrentTime<TimeResponse>(cb); });
  EXPECT_EQ(wire.method, "GET");
  EXPECT_TRUE(std::regex_match(wire.target, std::regex(R"(/health\?(0|[1-9][0-9]{0,4}))"))) << wire.target;
  EXPECT_EQ(wire.headers, (Headers{{"accept", "application/json"}}));
}

// The refresh token travels as the bearer token. The target is compared exactly, which shows that
// no query number is added here.
TEST_F(ApiWire, Refresh) {
  const WireRequest wire =
      Capture<UserResponse>([](auto cb) { ApiConnection::Refresh<UserResponse>("refresh-me", cb); });
  EXPECT_EQ(wire.method, "GET");
  EXPECT_EQ(wire.target, "/authenticate/refresh");
  EXPECT_EQ(wire.headers, (Headers{{"accept", "application/json"}, {"Authorization", "Bearer refresh-me"}}));
}

// A join carries the three usual headers and then timestamp and signature, in that order.
TEST_F(ApiWire, JoinGameIsSignedAndCarriesItsBody) {
  const WireRequest wire = Capture<Response<JoinGame>>([](auto cb) {
    ApiConnection::JoinGame<Response<JoinGame>>(JoinGame(-10, "{}"), "zig-zag", kToken, cb);
  });
  EXPECT_EQ(wire.method, "POST");
  EXPECT_EQ(wire.target, "/game/join/zig-zag");
  EXPECT_EQ(wire.body, R"({"coin":-10,"config":{}})");
  // Stops the test if a header is missing, because the lines below read the list by position.
  ASSERT_EQ(wire.headers.size(), 5u);
  EXPECT_EQ(Headers(wire.headers.begin(), wire.headers.begin() + 3), kJsonBearer);
  EXPECT_EQ(wire.headers[3].first, "x-orvik-request-timestamp");
  EXPECT_EQ(wire.headers[4].first, "x-orvik-signature");
  const std::string& timestamp = wire.headers[3].second;
  EXPECT_TRUE(std::regex_match(timestamp, std::regex("[0-9]{18}"))) << timestamp;
  // Signs the received timestamp again, so the header must hold the HMAC of exactly the text that
  // was sent beside it.
  EXPECT_EQ(wire.headers[4].second, ApiConnection::HmacSHA256(kSecret, timestamp));
}

// The signature is the timestamp's alone; two requests never share a timestamp, even in one tick of
// the clock (the backend would answer the second as a repeat of the first).
TEST_F(ApiWire, SignatureFollowsTheTimestampOnly) {
  // 1766462400 plus the 11,644,473,600 seconds from 1601 to 1970 gives 13,410,936,000 seconds,
  // hence the first expected stamp 134109360000000000.
  auto now = std::chrono::system_clock::time_point{std::chrono::seconds(1766462400)};
  // The clock reads now by reference, so moving the variable further down moves the clock.
  ApiConnection::SetClock([&now] { return now; });
  const auto join = [this](float coin, const char* config) {
    const WireRequest wire = Capture<Response<JoinGame>>([&](auto cb) {
      ApiConnection::JoinGame<Response<JoinGame>>(JoinGame(coin, config), "zig", kToken, cb);
    });
    // at() throws when a header is missing, so an unsigned request fails the test instead of
    // reading past the end.
    return std::make_pair(wire.headers.at(3).second, wire.headers.at(4).second);
  };
  const auto first = join(-10, "{}");
  const auto same_tick = join(25, R"({"Collection":{}})");  // another body, same 100 ns tick
  // 1000 ns are ten ticks. That is already past the stamp ending in 001, so the clock's own value
  // ending in 010 is used without a correction.
  now += std::chrono::nanoseconds(1000);
  const auto next_tick = join(-10, "{}");
  EXPECT_EQ(first.first, "134109360000000000");
  EXPECT_EQ(same_tick.first, "134109360000000001");  // one tick on
  EXPECT_NE(same_tick.second, first.second);
  EXPECT_EQ(next_tick.first, "134109360000000010");
  EXPECT_NE(next_tick.second, first.second);
  EXPECT_TRUE(std::regex_match(next_tick.second, std::regex("[0-9a-f]{64}")));
}

// Both list endpoints take the same request and must send identical headers and body; only the
// path tells them apart.
TEST_F(ApiWire, ListNFTsAndGameItemList) {
  const ListRequest list(1, 1000, "id", "desc", R"({"is_listed":0,"collection_id":1,"owner_id":42})");
  const std::string body = R"({"pageNumber":1,"pageSize":1000,"sortField":"id","sortOrder":"desc",)"
                           R"("filter":{"is_listed":0,"collection_id":1,"owner_id":42}})";
  const WireRequest nfts = Capture<ListResponse<NFT>>(
      [&](auto cb) { ApiConnection::ListNFTs<ListResponse<NFT>>(list, kToken, cb); });
  EXPECT_EQ(nfts.method, "POST");
  EXPECT_EQ(nfts.target, "/nft/list");
  EXPECT_EQ(nfts.headers, kJsonBearer);
  EXPECT_EQ(nfts.body, body);
  const WireRequest items = Capture<ListResponse<GameItem>>(
      [&](auto cb) { ApiConnection::GameItemList<ListResponse<GameItem>>(list, kToken, cb); });
  EXPECT_EQ(items.method, "POST");
  EXPECT_EQ(items.target, "/game_item");
  EXPECT_EQ(items.headers, kJsonBearer);
  EXPECT_EQ(items.body, body);
}

TEST_F(ApiWire, FindAndBuyGameItemAreGetsWithContentTypeAndNoBody) {
  const WireRequest find = Capture<Response<GameItem>>(
      [](auto cb) { ApiConnection::FindGameItem<Response<GameItem>>(17, kToken, cb); });
  EXPECT_EQ(find.method, "GET");
  EXPECT_EQ(find.target, "/game_item/17");
  EXPECT_EQ(find.headers, kJsonBearer);
  EXPECT_EQ(find.body, "");
  const WireRequest buy = Capture<Response<GameItem>>(
      [](auto cb) { ApiConnection::BuyGameItem<Response<GameItem>>(17, kToken, cb); });
  EXPECT_EQ(buy.method, "GET");
  EXPECT_EQ(buy.target, "/game_item/buy/17");
  // The three headers of every request, then the purchase's own key: fresh for every purchase.
  ASSERT_EQ(buy.headers.size(), 4u);
  EXPECT_EQ(Headers(buy.headers.begin(), buy.headers.begin() + 3), kJsonBearer);
  EXPECT_EQ(buy.headers[3].first, "Idempotency-Key");
  EXPECT_TRUE(std::regex_match(buy.headers[3].second, std::regex("[0-9a-f]{32}"))) << buy.headers[3].second;
  EXPECT_EQ(buy.body, "");
  const WireRequest next = Capture<Response<GameItem>>(
      [](auto cb) { ApiConnection::BuyGameItem<Response<GameItem>>(17, kToken, cb); });
  ASSERT_EQ(next.headers.size(), 4u);
  EXPECT_NE(next.headers[3].second, buy.headers[3].second);
}

TEST_F(ApiWire, RoomTicketIsAPostOfTheAppIdWithTheBearer) {
  const WireRequest ticket = Capture<Response<RoomTicket>>(
      [](auto cb) { ApiConnection::GetRoomTicket<Response<RoomTicket>>("switch\"back", kToken, cb); });
  EXPECT_EQ(ticket.method, "POST");
  EXPECT_EQ(ticket.target, "/rooms/tickets");
  EXPECT_EQ(ticket.headers, kJsonBearer);
  EXPECT_EQ(ticket.body, R"({"app_id":"switch\"back"})");
}

}  // namespace
