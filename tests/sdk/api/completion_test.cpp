// What callers receive and what the log says, for every way a request can end.
#include "api_fixture.h"
#include "engine/core/log.h"
#include "sdk/api/request_end.h"
#include "sdk/records/records.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using engine::LogCapture;
using engine::LogLevel;
using OrvikSDK::ApiConnection;
using namespace api_test;

void Routes(httplib::Server& s) {
  // The status and body are captured by value because the returned handler runs long after the
  // arguments of this call are gone.
  const auto json = [](int status, std::string body) {
    return [status, body](const httplib::Request&, httplib::Response& r) {
      r.status = status;
      // An empty body is left unset, so the 304 goes out with neither content nor a content type.
      if (!body.empty()) r.set_content(body, "application/json");
    };
  };
  s.Get("/authenticate/me",
        json(200, R"({"success":true,"message":"","user":{"id":42,"coin":"12.5"},)"
                  R"("tokens":{"access_token":"new-access","refresh_token":"new-refresh"}})"));
  s.Get("/health", json(304, ""));
  s.Get("/authenticate/refresh", json(401, R"({"success":false,"message":"token expired"})"));
  s.Post(R"(/game/join/(.*))", json(500, R"({"success":false,"message":"ledger unavailable"})"));
  // The digits-only pattern cannot match buy/3, so this route and the buy route below never
  // compete for a request.
  s.Get(R"(/game_item/(\d+))", [](const httplib::Request&, httplib::Response& r) {
    r.status = 502;
    r.set_content("<html><body>Bad Gateway</body></html>", "text/html");
  });
  // A good start followed by 100,000 opening brackets and one brace: the text is both far too deep
  // and malformed, because no array is ever closed.
  s.Get(R"(/game_item/buy/(\d+))", json(200, "{\"success\":" + std::string(100000, '[') + "}"));
}

class ApiCompletion : public ApiTest {
 protected:
  // Creating the server here registers the routes, and its URL with an empty path becomes the base
  // for the calls of each test. A test that needs another target overwrites BaseURL itself.
  ApiCompletion() { ApiConnection::BaseURL = httplib_.emplace(Routes).Url(""); }

  // Turns a callback call into a plain return value: the callback stores its answer, Await waits
  // until it is there, and the record is handed back. T has to be named by the test, while Call is
  // deduced. If no answer comes, the test has already failed at the EXPECT, and value_or keeps the
  // empty optional from being read.
  template <class T, class Call>
  T Run(Call call) {
    std::optional<T> answer;
    call([&answer](T a) { answer = std::move(a); });
    EXPECT_TRUE(Await(answer));
    return answer.value_or(T{});
  }

  // Searches the lines of the whole test, including those from before a log_.Clear(). Besides the
  // token and the signing secret, the server address and the new access token sent by
  // /authenticate/me must stay out of the log.
  void ExpectNoSecretLogged() const {
    for (const auto& line : every_line_.Lines()) {
      EXPECT_EQ(line.text.find(kToken), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find(kSecret), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find("127.0.0.1"), std::string::npos) << line.text;
      EXPECT_EQ(line.text.find("new-access"), std::string::npos) << line.text;
    }
  }

  LogCapture every_line_;  // never cleared
  // Cleared between cases so that line counts start from zero, which is why the search for secrets
  // needs the second capture above.
  LogCapture log_;
};

TEST_F(ApiCompletion, SuccessIsParsedWithoutALogLine) {
  const auto me = Run<UserResponse>([](auto cb) { ApiConnection::GetMe<UserResponse>(kToken, cb); });
  EXPECT_TRUE(me.success);
  ASSERT_TRUE(me.user);
  EXPECT_EQ(me.user->id, 42);
  EXPECT_EQ(me.user->coin, "12.5");
  EXPECT_EQ(me.tokens->access_token, "new-access");
  EXPECT_TRUE(log_.Lines().empty()) << log_.Joined();
}

// 304 lies outside 200 to 299, yet it must not produce the warning that other statuses outside
// that range get.
TEST_F(ApiCompletion, NotModifiedCountsAsSuccess) {
  const auto time = Run<TimeResponse>([](auto cb) { ApiConnection::GetCurrentTime<TimeResponse>(cb); });
  EXPECT_FALSE(log_.Contains("server sent an error")) << log_.Joined();
  // An empty 304 body is not a record: the caller gets the default one.
  EXPECT_FALSE(time.success);
}

// An error status does not throw the body away: it is still parsed, so the caller can read the
// server's own message. The log gets one warning that joins status, reason and body.
TEST_F(ApiCompletion, ErrorStatusWithJsonReachesTheCaller) {
  struct Case {
    const char* line;
    // Both endpoints are asked for the same record type, so one function type can hold either call
    // and Run can use a fixed T.
    std::function<void(ApiConnection::Callback<Response<UserResponse>>)> call;
    const char* message;
  };
  const Case cases[] = {
      {"Request finished Successfully, but the server sent an error. Status Code: 401-Unauthorized Message: "
       R"({"success":false,"message":"token expired"})",
       [](auto cb) { ApiConnection::Refresh<Response<UserResponse>>("refresh-token", cb); }, "token expired"},
      {"Request finished Successfully, but the server sent an error. Status Code: 500-Internal Server Error "
       R"(Message: {"success":false,"message":"ledger unavailable"})",
       [](auto cb) {
         ApiConnection::JoinGame<Response<UserResponse>>(JoinGame(-5, "{}"), "zig", kToken, cb);
       },
       "ledger unavailable"},
  };
  for (const Case& c : cases) {
    log_.Clear();
    const auto answer = Run<Response<UserResponse>>(c.call);
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.message, c.message);
    // This has to stop the test on failure, since the next two lines index the first log entry.
    ASSERT_EQ(log_.Lines().size(), 1u) << log_.Joined();
    EXPECT_EQ(log_.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log_.Lines()[0].text, c.line);
  }
  ExpectNoSecretLogged();
}

// Covers two bodies that cannot become a record. The HTML page comes with status 502 and so gives
// two warnings, one quoting the status and body and one naming the request that was not
// understood. The deep answer comes with status 200, so the parser's refusal is what gives it
// away.
TEST_F(ApiCompletion, AnswersThatAreNotTheRecordGiveTheDefaultRecord) {
  const auto page = Run<Response<GameItem>>(
      [](auto cb) { ApiConnection::FindGameItem<Response<GameItem>>(3, kToken, cb); });
  EXPECT_FALSE(page.success);
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Status Code: 502-Bad Gateway Message: <html>"));
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "The answer of GET /game_item/3 is not the expected record"));

  log_.Clear();
  const auto deep =
      Run<Response<GameItem>>([](auto cb) { ApiConnection::BuyGameItem<Response<GameItem>>(3, kToken, cb); });
  // 100,000 levels that never close: skipped past the depth cap without recursion, then refused
  // as the malformed text it is.
  EXPECT_FALSE(deep.success);
  EXPECT_TRUE(log_.Contains(LogLevel::Warning, "is not the expected record (not valid JSON)"))
      << log_.Joined();
  ExpectNoSecretLogged();
}

// When no answer arrives at all, the callback still runs, with a default record, and exactly one
// line is logged. The three ports lead to three different ends: an error, a timeout while the
// request is processed, and a timeout while connecting.
TEST_F(ApiCompletion, TransportFailuresGiveTheDefaultRecordAndTheirLine) {
  test_servers::RefusingPort refusing;
  test_servers::SilentListener silent;
  test_servers::FullBacklogListener full;
  struct Case {
    int port;
    LogLevel level;
    const char* line;
  };
  const Case cases[] = {
      {refusing.Port(), LogLevel::Error, "Request Finished with Error! "},
      {silent.Port(), LogLevel::Error, "Processing the request Timed Out! (GET /authenticate/me)"},
      {full.Port(), LogLevel::Error, "Connection Timed Out! (GET /authenticate/me)"},
  };
  // Short deadlines keep the two timeout cases quick. The requests now go through this client, so
  // it is also the one handed to PollUntil below.
  engine::HttpClient impatient(ShortDeadlines());
  ApiConnection::SetHttpClient(&impatient);
  for (const Case& c : cases) {
    log_.Clear();
    ApiConnection::BaseURL = test_servers::LoopbackUrl(c.port, "");
    std::optional<UserResponse> answer;
    ApiConnection::GetMe<UserResponse>(kToken, [&answer](UserResponse a) { answer = std::move(a); });
    ASSERT_TRUE(test_servers::PollUntil(impatient, [&answer] { return answer.has_value(); }));
    // Comparing the JSON texts checks the written members in one step: nothing may have been
    // filled in.
    EXPECT_EQ(Json::ConvertToJson(*answer), Json::ConvertToJson(UserResponse{}));
    ASSERT_EQ(log_.Lines().size(), 1u) << log_.Joined();
    EXPECT_EQ(log_.Lines()[0].level, c.level);
    // rfind with position 0 can only match at the start, so this is a prefix check. It leaves room
    // for the error detail that follows the fixed words.
    EXPECT_EQ(log_.Lines()[0].text.rfind(c.line, 0), 0u) << log_.Lines()[0].text;
  }
  // The short-deadline client is a local of this test, so the fixture's client has to be put back
  // before it is destroyed.
  ApiConnection::SetHttpClient(&client_);
  ExpectNoSecretLogged();
}

// Plain http works for the loopback server in the other tests but is refused for a named host. The
// refusal reaches the caller like any failed request, as a default record, and the log gives the
// reason without the host name.
TEST_F(ApiCompletion, PlainHttpToAnotherHostIsRefusedWithAnErrorLine) {
  ApiConnection::BaseURL = "http://api.example.com";
  const auto me = Run<UserResponse>([](auto cb) { ApiConnection::GetMe<UserResponse>(kToken, cb); });
  EXPECT_FALSE(me.success);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "Request Finished with Error! request refused: plain http"))
      << log_.Joined();
  EXPECT_FALSE(log_.Contains("example.com"));
}

TEST_F(ApiCompletion, NetworkCheckRunsBeforeEveryCallback) {
  std::vector<std::string> order;
  ApiConnection::SetNetworkCheck([&order] { order.push_back("check"); });
  // The inner callback notes its turn and then passes the record on to Run's own callback, without
  // which Run would wait for an answer that never comes. cb is copied because it is used after
  // this lambda has returned.
  Run<UserResponse>([&order](auto cb) {
    ApiConnection::GetMe<UserResponse>(kToken, [&order, cb](UserResponse r) {
      order.push_back("callback");
      cb(std::move(r));
    });
  });
  ApiConnection::BaseURL = "http://api.example.com";  // a failure runs it too
  Run<UserResponse>([&order](auto cb) {
    ApiConnection::GetMe<UserResponse>(kToken, [&order, cb](UserResponse r) {
      order.push_back("callback");
      cb(std::move(r));
    });
  });
  // One answered and one refused request: the check comes first both times and runs once per
  // request.
  EXPECT_EQ(order, (std::vector<std::string>{"check", "callback", "check", "callback"}));
}

// Feeds hand-made results straight to the reporting function, which also covers ends that are
// awkward to provoke over a real connection, such as Aborted and Other.
TEST(RequestEnd, LinesForEveryOutcome) {
  struct Case {
    engine::HttpResult result;
    // The expected return value, which tells whether there is a body to parse. It is true whenever
    // the server answered, even with 404, and false for the other outcomes.
    bool parse;
    LogLevel level;
    const char* line;  // nullptr: no line
  };
  // Only status 404 gets its own reason and body; the rest carry OK and {}, which must not show up
  // in any line.
  const auto make = [](engine::HttpOutcome outcome, int status, std::string error, std::string detail) {
    engine::HttpResult r;
    r.outcome = outcome;
    r.status = status;
    r.reason = status == 404 ? "Not Found" : "OK";
    r.body = status == 404 ? "nope" : "{}";
    r.error = std::move(error);
    r.detail = std::move(detail);
    return r;
  };
  using engine::HttpOutcome;
  // 200, 299 and 304 are silent, and 404 gives a warning. For an error, the detail follows on a
  // second line after the request name. With no error text the line says No Exception, and with no
  // detail there is no second line.
  const Case cases[] = {
      {make(HttpOutcome::Answered, 200, "", ""), true, LogLevel::Info, nullptr},
      {make(HttpOutcome::Answered, 299, "", ""), true, LogLevel::Info, nullptr},
      {make(HttpOutcome::Answered, 304, "", ""), true, LogLevel::Info, nullptr},
      {make(HttpOutcome::Answered, 404, "", ""), true, LogLevel::Warning,
       "Request finished Successfully, but the server sent an error. Status Code: 404-Not Found Message: "
       "nope"},
      {make(HttpOutcome::Error, 0, "Couldn't connect to server",
            "libcurl error 7: Couldn't connect to server"),
       false, LogLevel::Error,
       "Request Finished with Error! Couldn't connect to server\nGET /health: libcurl error 7: Couldn't "
       "connect to "
       "server"},
      {make(HttpOutcome::Error, 0, "", ""), false, LogLevel::Error,
       "Request Finished with Error! No Exception"},
      {make(HttpOutcome::Aborted, 0, "", ""), false, LogLevel::Warning, "Request Aborted! (GET /health)"},
      {make(HttpOutcome::ConnectionTimedOut, 0, "", ""), false, LogLevel::Error,
       "Connection Timed Out! (GET /health)"},
      {make(HttpOutcome::TimedOut, 0, "", ""), false, LogLevel::Error,
       "Processing the request Timed Out! (GET /health)"},
      {make(HttpOutcome::Other, 0, "", ""), false, LogLevel::Info, nullptr},
  };
  for (const Case& c : cases) {
    // A new capture for each case, so no line carries over into the count of the next one.
    LogCapture log;
    EXPECT_EQ(OrvikSDK::ReportRequestEnd(c.result, "GET /health"), c.parse);
    if (c.line == nullptr) {
      EXPECT_TRUE(log.Lines().empty()) << log.Joined();
    } else {
      ASSERT_EQ(log.Lines().size(), 1u);
      EXPECT_EQ(log.Lines()[0].level, c.level);
      EXPECT_EQ(log.Lines()[0].text, c.line);
    }
  }
}

}  // namespace
