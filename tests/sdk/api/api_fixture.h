// Points the API client at a loopback server with short deadlines, and undoes it afterwards.
#pragma once

#include "engine/http/http_client.h"
#include "engine/http/loopback_servers.h"
#include "sdk/api/api_connection.h"
#include "support/global_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace api_test {

inline constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";
inline constexpr const char* kToken = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOjQyfQ.c2lnbmF0dXJl";

class ApiTest : public ::testing::Test {
 protected:
  explicit ApiTest(engine::HttpClientOptions options = Generous()) : client_(options) {
    OrvikSDK::ApiConnection::SetHttpClient(&client_);
    OrvikSDK::ApiConnection::SetSecret(kSecret);
  }

  // For requests that are meant to succeed: roomy enough for a loaded machine.
  static engine::HttpClientOptions Generous() {
    engine::HttpClientOptions options;
    options.timeouts.connect = std::chrono::seconds(5);
    options.timeouts.total = std::chrono::seconds(20);
    options.timeouts.stall = std::chrono::seconds(5);
    return options;
  }

  // For requests that are meant to time out.
  static engine::HttpClientOptions ShortDeadlines() {
    engine::HttpClientOptions options;
    options.timeouts.connect = std::chrono::milliseconds(300);
    options.timeouts.total = std::chrono::seconds(5);
    options.timeouts.stall = std::chrono::milliseconds(300);
    return options;
  }

  // Polls until `answer` is set.
  template <class T>
  bool Await(const std::optional<T>& answer) {
    return test_servers::PollUntil(client_, [&answer] { return answer.has_value(); });
  }

  // Declared before the client so that it outlives it: the client's kept-alive connections close
  // first and the server's workers are not left waiting on them.
  std::optional<test_servers::HttplibServer> httplib_;
  engine::HttpClient client_;
  // Puts the client's statics back when the test ends, before the client goes.
  test_support::ApiConnectionScope api_;
};

// One request as it arrived: request line, headers in order, body.
struct WireRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // without Host and Content-Length
  std::string body;
};

inline WireRequest ParseWire(const std::string& raw) {
  WireRequest request;
  const auto head_end = raw.find("\r\n\r\n");
  request.body = raw.substr(head_end + 4);
  std::size_t at = 0;
  bool first = true;
  while (at < head_end) {
    const auto end = raw.find("\r\n", at);
    const std::string line = raw.substr(at, end - at);
    at = end + 2;
    if (first) {
      const auto space = line.find(' ');
      request.method = line.substr(0, space);
      request.target = line.substr(space + 1, line.rfind(' ') - space - 1);
      first = false;
      continue;
    }
    const auto colon = line.find(':');
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    if (name == "Host" || name == "Content-Length") continue;
    request.headers.emplace_back(std::move(name), std::move(value));
  }
  return request;
}

}  // namespace api_test
