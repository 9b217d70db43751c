// What the client puts on the wire, and which addresses it accepts.
#include "engine/http/http_client.h"
#include "engine/http/loopback_servers.h"
#include "engine/http/status_line.h"
#include "engine/http/url_policy.h"

#include <gtest/gtest.h>

namespace {

using namespace test_servers;

// Content-Length is 2 for the two bytes of "{}", and Connection: close tells the client not to
// expect another answer on this connection.
const char* const kAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";

TEST(HttpRequestWire, MethodHeadersInOrderAndRawBody) {
  RawCaptureServer server(kAnswer);
  engine::HttpClient client;
  engine::HttpRequest request;
  request.method = "POST";
  request.url = server.Url("/game/join/zig");
  request.headers = {{"accept", "application/json"},
                     {"Content-Type", "application/json"},
                     {"Authorization", "Bearer abc"},
                     {"x-empty", ""}};
  request.body = R"({"coin":-10,"config":{}})";
  const engine::HttpResult result = SendAndWait(client, request);
  ASSERT_EQ(result.status, 200) << result.error;
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string wire = server.Requests()[0];
  // rfind with position 0 can only match at the very start, so this checks the request line as a
  // prefix.
  EXPECT_EQ(wire.rfind("POST /game/join/zig HTTP/1.1\r\n", 0), 0u) << wire;
  // The line breaks on both sides pin the whole header line, including the spelling of the name:
  // "accept" must stay in lower case.
  const auto accept = wire.find("\r\naccept: application/json\r\n");
  const auto type = wire.find("\r\nContent-Type: application/json\r\n");
  const auto auth = wire.find("\r\nAuthorization: Bearer abc\r\n");
  // libcurl takes "Name:" without a value as an order to leave the header out, so an empty value
  // needs its own handling. The search stops at the colon and accepts whatever spacing follows.
  const auto empty = wire.find("\r\nx-empty:");
  ASSERT_NE(accept, std::string::npos) << wire;
  ASSERT_NE(empty, std::string::npos) << wire;
  // The order checks also catch a missing header in the middle: a type or auth that was not found
  // is npos, the largest value, and fails the comparison after it.
  EXPECT_LT(accept, type);
  EXPECT_LT(type, auth);
  EXPECT_LT(auth, empty);
  // libcurl can add "Expect: 100-continue" to a POST by itself, which makes the client wait before
  // it sends the body.
  EXPECT_EQ(wire.find("Expect:"), std::string::npos);
  // The 4 skips the blank line "\r\n\r\n" that ends the headers; the rest must be the body byte
  // for byte.
  EXPECT_EQ(wire.substr(wire.find("\r\n\r\n") + 4), request.body);
}

TEST(HttpRequestWire, GetCarriesNoBody) {
  RawCaptureServer server(kAnswer);
  engine::HttpClient client;
  engine::HttpRequest request;
  // The method is left at its default, which the request line below shows to be GET.
  request.url = server.Url("/game_item/7");
  request.headers = {{"Content-Type", "application/json"}};
  ASSERT_EQ(SendAndWait(client, request).status, 200);
  const std::string wire = server.Requests().at(0);
  EXPECT_EQ(wire.rfind("GET /game_item/7 HTTP/1.1\r\n", 0), 0u) << wire;
  EXPECT_EQ(wire.find("Content-Length"), std::string::npos);
  EXPECT_EQ(wire.substr(wire.find("\r\n\r\n") + 4), "");
}

TEST(HttpRequestWire, HeadersWithLineBreaksAreRefused) {
  RawCaptureServer server(kAnswer);
  engine::HttpClient client;
  // A CRLF pair, a bare LF and a lone CR at the end are each enough for a refusal.
  for (const char* value : {"abc\r\nX-Injected: 1", "abc\nX: 1", "abc\r"}) {
    engine::HttpRequest request;
    request.url = server.Url("/authenticate/me");
    request.headers = {{"Authorization", std::string("Bearer ") + value}};
    const engine::HttpResult result = SendAndWait(client, request);
    EXPECT_EQ(result.outcome, engine::HttpOutcome::Error);
    EXPECT_NE(result.error.find("line break"), std::string::npos) << result.error;
  }
  // The refusal comes before sending: after three attempts the server has captured nothing.
  EXPECT_TRUE(server.Requests().empty());
}

TEST(UrlPolicy, PlainHttpOnlyToLoopback) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://api.example.com/health?1", true},
      {"HTTPS://api.example.com/", true},
      {"http://127.0.0.1:8080/health", true},
      {"http://127.9.8.7/", true},
      {"http://localhost:1234/", true},
      {"http://LOCALHOST/", true},
      {"http://[::1]:9000/", true},
      {"http://example.com/", false},
      {"http://10.0.0.1/", false},
      {"http://128.0.0.1/", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://localhost.example.com/", false},
      {"http://[::2]/", false},
      {"http://[::ffff:10.0.0.1]/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"not a url", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(!engine::RefuseUrl(c.url).has_value(), c.allowed) << c.url;
}

TEST(StatusLine, ReasonPhrases) {
  EXPECT_EQ(engine::ReasonPhrase("HTTP/1.1 401 Unauthorized\r\n"), "Unauthorized");
  EXPECT_EQ(engine::ReasonPhrase("HTTP/1.1 500 Internal Server Error\r\n"), "Internal Server Error");
  // A status line without a phrase gives an empty phrase, which differs from the last case, where
  // the line is no status line and there is no result at all.
  EXPECT_EQ(engine::ReasonPhrase("HTTP/2 200\r\n"), "");
  EXPECT_EQ(engine::ReasonPhrase("HTTP/1.1 200 \r\n"), "");
  EXPECT_FALSE(engine::ReasonPhrase("Content-Type: text/html\r\n"));
}

}  // namespace
