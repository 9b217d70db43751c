// The service against hostile clients: deep documents, broken framing, oversized or slow requests.
#include "backend_client.h"
#include "raw_connection.h"

#include <memory>
#include <thread>
#include <vector>

namespace backend_e2e {
namespace {

using HttpLimitsTest = BackendTest;
using namespace std::chrono_literals;

// Gives valid JSON made only of arrays: Nested(2) is "[[]]". As it has no spaces, it can be
// compared directly with the dump of a stored document.
std::string Nested(std::size_t levels) {
  return std::string(levels, '[') + std::string(levels, ']');
}

// A request whose framing the test writes itself.
std::string RawPost(const std::string& path, const std::string& extra_headers, const std::string& body) {
  // Adds no length of its own, so the caller's extra headers must state it, and each of them must
  // end in "\r\n". The bare "\r\n" after them closes the header section.
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
         extra_headers + "\r\n" + body;
}

TEST_F(HttpLimitsTest, DeepDocumentsAreRefusedAndTheServiceLives) {
  const auto player = NewPlayer("10");
  // Even 100,000 levels make only 200,000 bytes, far below the body size that earns a 413, so the
  // 400 comes from the depth and not from the length.
  for (const std::size_t levels : {100u, 10'000u, 100'000u}) {
    const auto answer = client_.Join(player.token, R"({"coin":0,"config":)" + Nested(levels) + "}");
    EXPECT_EQ(answer.status, 400) << levels;
    EXPECT_EQ(answer.body["success"], false) << levels;
    const auto list = client_.Post("/nft/list", R"({"filter":)" + Nested(levels) + "}", player.token);
    EXPECT_EQ(list.status, 400) << levels;
    // Asked after each depth, because a parser that recurses once per level could exhaust its
    // stack and take the whole process down.
    EXPECT_EQ(client_.Get("/health").status, 200) << "after " << levels << " levels";
  }
  // 48 levels are stored and read back whole; 49 are not.
  ASSERT_EQ(client_.Join(player.token, R"({"coin":0,"config":)" + Nested(48) + "}").status, 200);
  EXPECT_EQ(client_.Profile(player.token).body["user"]["games"][0]["config"].dump(), Nested(48));
  EXPECT_EQ(client_.Join(player.token, R"({"coin":0,"config":)" + Nested(49) + "}").status, 400);
  // The refused document with 49 levels must leave the earlier one with 48 in place.
  EXPECT_EQ(client_.Profile(player.token).body["user"]["games"][0]["config"].dump(), Nested(48));
  // The accepted join carried coin 0, so the opening 10 stays the only booking.
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{"10"}));
}

TEST_F(HttpLimitsTest, BodiesThatAreNotPlainJsonAreRefused) {
  const auto player = NewPlayer("10");
  // The NUL is appended as a char, so it counts towards the string's length. Code that took the
  // body as a C string would stop there, see a valid join and book -1.
  const std::string with_nul = std::string(R"({"coin":-1,"config":{}})") + '\0' + "junk";
  EXPECT_EQ(client_.Join(player.token, with_nul).status, 400);
  // Brackets inside strings are text, not nesting.
  EXPECT_EQ(
      client_.Join(player.token, R"({"coin":0,"config":{"Note":")" + std::string(500, '[') + R"("}})").status,
      200);
  // A POST must say it carries JSON.
  httplib::Client http(backend_.Host(), backend_.Port());
  const auto stamp = FileTimeText(Clock::now());
  // Token, timestamp and signature are all made as for a good join, which leaves the content type
  // as the reason for the refusal.
  const httplib::Headers headers = {{"Authorization", "Bearer " + player.token},
                                    {"x-orvik-request-timestamp", stamp},
                                    {"x-orvik-signature", SignatureOf(backend_.SigningKey(), stamp)}};
  const auto plain = http.Post("/game/join/switchback", headers, R"({"coin":-1,"config":{}})", "text/plain");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->status, 415);
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{"10"}));
}

TEST_F(HttpLimitsTest, ABodyThatRepeatsAMemberIsRefusedWherePlacedAndBooksNothing) {
  const auto player = NewPlayer("10");
  struct Case {
    const char* where;
    std::string path;  // empty: a signed join
    std::string body;
  };
  const Case repeated[] = {
      {"join amount", "", R"({"coin":1,"coin":500,"config":{}})"},
      {"join document", "", R"({"coin":0,"config":{"A":1,"B":{"x":1,"x":2}}})"},
      {"list filter", "/nft/list",
       R"({"pageNumber":1,"pageSize":9,"sortField":"id","sortOrder":"desc","filter":{"owner_id":1,"owner_id":2}})"},
      {"leaderboard report", "/leaderboards/switchback.best/scores", R"({"value":5,"value":7})"},
      {"room ticket", "/rooms/tickets", R"({"app_id":"a","app_id":"b"})"},
  };
  for (const auto& c : repeated) {
    const auto answer =
        c.path.empty() ? client_.Join(player.token, c.body) : client_.Post(c.path, c.body, player.token);
    EXPECT_EQ(answer.status, 400) << c.where << ": " << answer.text;
    EXPECT_EQ(answer.body.value("success", true), false) << c.where;
    EXPECT_NE(answer.body.value("message", "").find("repeats"), std::string::npos) << c.where;
  }
  // The same name in different objects, or as a value, is no repeat.
  EXPECT_EQ(
      client_.Join(player.token, R"({"coin":1,"config":{"coin":[{"coin":1},{"coin":2}],"x":"coin"}})").status,
      200);
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{"10", "1"}));
  EXPECT_EQ(client_.Get("/leaderboards/switchback.best", player.token).body["result"], Json::array());
}

TEST_F(HttpLimitsTest, AmbiguousFramingIsRefusedAndTheConnectionClosed) {
  const auto player = NewPlayer("10");
  const std::string body = R"({"coin":-1,"config":{}})";
  const std::string auth = "Authorization: Bearer " + player.token + "\r\n";
  struct Case {
    const char* what;
    std::string headers;
    int status;
  };
  // Each header set leaves the end of the body in doubt. The body has 23 bytes: a reader that
  // believed the second length, 3, would take the other 20 for the start of a new request.
  const Case cases[] = {
      {"two Content-Length headers",
       auth + "Content-Length: " + std::to_string(body.size()) + "\r\nContent-Length: 3\r\n", 400},
      {"Content-Length and Transfer-Encoding",
       auth + "Content-Length: " + std::to_string(body.size()) + "\r\nTransfer-Encoding: chunked\r\n", 400},
      {"an unknown transfer coding", auth + "Transfer-Encoding: gzip\r\n", 400},
  };
  // A new connection for each case, since the service is expected to close it after the refusal.
  for (const auto& c : cases) {
    RawConnection connection(backend_.Port());
    ASSERT_TRUE(connection.Connected());
    connection.Send(RawPost("/game/join/switchback", c.headers, body));
    const auto answer = connection.Read();
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_NE(answer.body.find("\"success\":false"), std::string::npos) << c.what;
    // The close matters as much as the status: once the body's length is unclear, nobody can say
    // where a next request on this connection would begin.
    EXPECT_TRUE(connection.ClosedWithin(2s)) << c.what;
  }
  // The body asks for -1, so a framing that slipped through would show up here as a second
  // booking.
  EXPECT_EQ(backend_.Ledger(player.id), (std::vector<std::string>{"10"}));
}

TEST_F(HttpLimitsTest, ABodyAnnouncedWithExpectContinueIsInvitedAndRead) {
  // libcurl sends larger bodies only after the server's "100 Continue".
  const auto player = NewPlayer();
  const std::string body = R"({"pageNumber":1,"pageSize":10,"sortField":"id","sortOrder":"asc","filter":{}})";
  RawConnection connection(backend_.Port());
  // The body argument is empty on purpose: the headers announce its length, but the bytes are held
  // back until the service has answered.
  connection.Send(RawPost("/game_item",
                          "Authorization: Bearer " + player.token +
                              "\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n",
                          ""));
  // The interim 100 has to be read before the body is sent, and by a Read of its own; the next
  // Read then gets the final answer.
  EXPECT_EQ(connection.Read().status, 100);
  connection.Send(body);
  const auto answer = connection.Read();
  EXPECT_EQ(answer.status, 200);
  EXPECT_NE(answer.body.find("\"total_count\":5"), std::string::npos) << answer.body;
}

TEST_F(HttpLimitsTest, OversizedHeadersAndBodiesAreRefused) {
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  std::string many_fields;
  // These hundred lines come to about 1.5 KB, so this request is refused for the number of its
  // fields, while the one with X-Big is refused for its length.
  for (int i = 0; i < 100; ++i)
    many_fields += "X-Field-" + std::to_string(i) + ": 1\r\n";
  // The last request sends headers only. Its 413 must therefore come from the announced 2,000,000
  // bytes, which exceed 1,048,576, without waiting for a body that never arrives.
  const Case cases[] = {
      {"a 100 KB header",
       "GET /health HTTP/1.1\r\nHost: a\r\nX-Big: " + std::string(100'000, 'a') + "\r\n\r\n", 431},
      {"100 header fields", "GET /health HTTP/1.1\r\nHost: a\r\n" + many_fields + "\r\n", 431},
      {"a body over 1 MiB",
       "POST /nft/list HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\n"
       "Content-Length: 2000000\r\n\r\n",
       413},
  };
  for (const auto& c : cases) {
    RawConnection connection(backend_.Port());
    connection.Send(c.request);
    EXPECT_EQ(connection.Read().status, c.status) << c.what;
  }
  // A client that goes on sending the refused body still reads the refusal.
  RawConnection sender(backend_.Port());
  // Sends 200,000 of the announced 2,000,000 bytes. If a server closes a socket while input is
  // still unread, TCP may reset the connection and the client can lose the answer, so the refusal
  // has to survive that.
  sender.Send(
      "POST /nft/list HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\n"
      "Content-Length: 2000000\r\n\r\n" +
      std::string(200'000, ' '));
  EXPECT_EQ(sender.Read().status, 413);
  EXPECT_EQ(client_.Get("/health").status, 200);
}

TEST_F(HttpLimitsTest, SlowAndIdleConnectionsDoNotHoldUpOthers) {
  // Far more slow connections than the service has workers, each with half a request header.
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 64; ++i) {
    slow.push_back(std::make_unique<RawConnection>(backend_.Port()));
    ASSERT_TRUE(slow.back()->Connected());
    // The last header line has no line end, so the request stays incomplete and no answer is due
    // yet.
    slow.back()->Send("GET /health HTTP/1.1\r\nHost: a\r\nX-Slow: ");
  }
  // In each round every slow connection gets one more byte, so none of them is merely idle. A
  // complete request from another client must still be answered within a second.
  for (int round = 0; round < 3; ++round) {
    for (auto& connection : slow)
      connection->Send("a");
    // A steady clock, so that a change of the system time cannot distort the measured wait.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(client_.Get("/health").status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s) << "round " << round;
    std::this_thread::sleep_for(300ms);
  }
  // A header that never completes is cut off at its deadline.
  EXPECT_TRUE(slow.front()->ClosedWithin(8s));
}

TEST_F(HttpLimitsTest, PictureRangesAreOneRangeOrRefused) {
  const auto player = NewPlayer();
  const std::string path = "/media/images/avatar/" + std::to_string(player.id) + ".png";
  const auto whole = client_.Get(path);
  ASSERT_EQ(whole.status, 200);
  const std::size_t size = whole.text.size();
  // Builds one header with 2000 ranges, each covering the whole picture. Serving them all would
  // turn a short request into an answer 2000 times the picture's size.
  std::string many = "bytes=0-";
  for (int i = 0; i < 1999; ++i)
    many += ",0-";
  httplib::Client http(backend_.Host(), backend_.Port());
  struct Case {
    std::string range;
    int status;
    std::string body;
  };
  // The single ranges cover a start with an end, the last five bytes, and an open end that leaves
  // three bytes. A start equal to the size lies one past the last byte and gets 416, as does a
  // range running backwards. An unknown unit is ignored, giving the whole picture with 200.
  const Case cases[] = {
      {many, 416, ""},
      {"bytes=0-9", 206, whole.text.substr(0, 10)},
      {"bytes=-5", 206, whole.text.substr(size - 5)},
      {"bytes=" + std::to_string(size - 3) + "-", 206, whole.text.substr(size - 3)},
      {"bytes=" + std::to_string(size) + "-", 416, ""},
      {"bytes=9-3", 416, ""},
      {"items=0-3", 200, whole.text},
  };
  for (const auto& c : cases) {
    const auto answer = http.Get(path.c_str(), {{"Range", c.range}});
    ASSERT_TRUE(answer) << c.range.substr(0, 20);
    EXPECT_EQ(answer->status, c.status) << c.range.substr(0, 20);
    // Holds for refusals too: whatever the range says, the answer is never larger than the
    // picture.
    EXPECT_LE(answer->body.size(), size) << c.range.substr(0, 20);
    // The text of a 416 answer is left open; only its size is checked, above.
    if (c.status != 416) {
      EXPECT_EQ(answer->body, c.body) << c.range.substr(0, 20);
    }
  }
}

TEST_F(HttpLimitsTest, PictureAddressesNeverEchoTheHostHeader) {
  const auto player = NewPlayer();
  httplib::Client http(backend_.Host(), backend_.Port());
  // The Host given here replaces the one the HTTP client would fill in, while the connection still
  // goes to the test service.
  const auto answer = http.Get("/authenticate/me?1",
                               {{"Host", "attacker.example"}, {"Authorization", "Bearer " + player.token}});
  ASSERT_TRUE(answer);
  const Json body = Json::parse(answer->body);
  const std::string image = body["user"]["image"];
  // rfind with position 0 can match only at the very start, so this is a prefix test: the address
  // must begin with the service's own base address, not merely contain it.
  EXPECT_EQ(image.rfind(backend_.BaseUrl() + "/media/", 0), 0u) << image;
}

}  // namespace
}  // namespace backend_e2e
