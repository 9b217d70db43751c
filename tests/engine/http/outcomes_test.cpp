// Every way a request can end, against real sockets on loopback with short deadlines.
#include "engine/http/http_client.h"
#include "engine/http/loopback_servers.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

using engine::HttpClient;
using engine::HttpClientOptions;
using engine::HttpOutcome;
using engine::HttpRequest;
using engine::HttpResult;
using namespace std::chrono_literals;
using namespace test_servers;

// Connect and stall are far below the total, so one of those two ends a stuck request first and
// the tests stay quick.
HttpClientOptions ShortDeadlines() {
  HttpClientOptions options;
  options.timeouts.connect = 300ms;
  options.timeouts.total = 5s;
  options.timeouts.stall = 300ms;
  return options;
}

// For requests that are meant to succeed: roomy enough for a loaded machine.
HttpClientOptions Generous() {
  HttpClientOptions options;
  options.timeouts.connect = 5s;
  options.timeouts.total = 20s;
  options.timeouts.stall = 5s;
  return options;
}

HttpRequest Get(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return request;
}

TEST(HttpOutcomes, AnswersCarryStatusReasonAndBody) {
  HttplibServer server([](httplib::Server& s) {
    s.Get("/ok", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"({"success":true})", "application/json");
    });
    // A 304 carries no body, so the table expects an empty one.
    s.Get("/same", [](const httplib::Request&, httplib::Response& r) { r.status = 304; });
    s.Get("/denied", [](const httplib::Request&, httplib::Response& r) {
      r.status = 401;
      r.set_content(R"({"success":false,"message":"expired"})", "application/json");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& r) {
      r.status = 500;
      r.set_content(R"({"success":false,"message":"db down"})", "application/json");
    });
    s.Get("/proxy", [](const httplib::Request&, httplib::Response& r) {
      r.status = 502;
      r.set_content("<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html");
    });
  });
  // Error statuses still count as Answered: the outcome says that a complete answer arrived, and
  // the status says what it was.
  struct Case {
    const char* path;
    int status;
    const char* reason;
    const char* body;
  };
  const Case cases[] = {
      {"/ok", 200, "OK", R"({"success":true})"},
      {"/same", 304, "Not Modified", ""},
      {"/denied", 401, "Unauthorized", R"({"success":false,"message":"expired"})"},
      {"/broken", 500, "Internal Server Error", R"({"success":false,"message":"db down"})"},
      {"/proxy", 502, "Bad Gateway", "<html><body><h1>502 Bad Gateway</h1></body></html>"},
  };
  // One client serves all the cases, so an earlier answer must not leak into a later result; the
  // 304 after the first body would show it.
  HttpClient client(Generous());
  for (const Case& c : cases) {
    const HttpResult result = SendAndWait(client, Get(server.Url(c.path)));
    EXPECT_EQ(result.outcome, HttpOutcome::Answered) << c.path << " " << result.error;
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_EQ(result.reason, c.reason) << c.path;
    EXPECT_EQ(result.body, c.body) << c.path;
  }
}

TEST(HttpOutcomes, RefusedConnectionIsAnError) {
  RefusingPort port;
  HttpClient client(ShortDeadlines());
  const HttpResult result = SendAndWait(client, Get(LoopbackUrl(port.Port(), "/")));
  EXPECT_EQ(result.outcome, HttpOutcome::Error);
  // Code 7 is libcurl's "could not connect".
  EXPECT_NE(result.detail.find("libcurl error 7"), std::string::npos) << result.detail;
  // No answer came, so there is no status to report.
  EXPECT_EQ(result.status, 0);
}

TEST(HttpOutcomes, ServerThatNeverAnswersTimesOutWhileProcessing) {
  SilentListener listener;
  HttpClient client(ShortDeadlines());
  const auto started = std::chrono::steady_clock::now();
  const HttpResult result = SendAndWait(client, Get(LoopbackUrl(listener.Port(), "/")));
  EXPECT_EQ(result.outcome, HttpOutcome::TimedOut) << result.error << " " << result.detail;
  // The connection itself succeeds, so the 300 ms stall limit has to end the request. 3 s lies
  // below the total limit of 5 s, which shows that the total was not what ended it.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
}

TEST(HttpOutcomes, TotalDeadlineIsAProcessingTimeOut) {
  SilentListener listener;
  HttpClientOptions options = ShortDeadlines();
  // The reverse of the usual short limits: with stall at 10 s and total at 300 ms, only the total
  // can end this request in time.
  options.timeouts.stall = 10s;
  options.timeouts.total = 300ms;
  HttpClient client(options);
  const HttpResult result = SendAndWait(client, Get(LoopbackUrl(listener.Port(), "/")));
  EXPECT_EQ(result.outcome, HttpOutcome::TimedOut) << result.error;
  // Code 28 is libcurl's "operation timed out".
  EXPECT_NE(result.detail.find("libcurl error 28"), std::string::npos) << result.detail;
}

TEST(HttpOutcomes, ServerThatNeverAcceptsTimesOutWhileConnecting) {
  FullBacklogListener listener;
  HttpClient client(ShortDeadlines());
  const HttpResult result = SendAndWait(client, Get(LoopbackUrl(listener.Port(), "/")));
  // The handshake never completes, so this must be told apart from the TimedOut outcome of a
  // server that accepts and then stays silent.
  EXPECT_EQ(result.outcome, HttpOutcome::ConnectionTimedOut) << result.error << " " << result.detail;
}

TEST(HttpOutcomes, AnswerThatStallsHalfWayTimesOut) {
  // The lambda captures the server while it is still being constructed. That works because the
  // handlers use it only when a request comes in, after the constructor has returned.
  HttplibServer server([&server](httplib::Server& s) {
    s.Get("/stall", [&server](const httplib::Request&, httplib::Response& r) {
      // Promises 1000 bytes but sends only 13, so the client goes on waiting for the other 987.
      r.set_content_provider(1000, "application/json",
                             [&server](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                               // The first call has offset 0 and writes the 13 bytes. The next
                               // call has offset 13 and goes on to the waiting loop.
                               if (offset == 0) return sink.write(R"({"success":tr)", 13);
                               // Hold the connection without sending more until the test ends.
                               while (!server.Stopping())
                                 std::this_thread::sleep_for(10ms);
                               return false;
                             });
    });
  });
  HttpClient client(ShortDeadlines());
  const HttpResult result = SendAndWait(client, Get(server.Url("/stall")));
  EXPECT_EQ(result.outcome, HttpOutcome::TimedOut);
  EXPECT_NE(result.error.find("nothing arrived"), std::string::npos) << result.error;
  // The 13 bytes that did arrive are not handed out, so a caller cannot take half an answer for a
  // whole one.
  EXPECT_TRUE(result.body.empty());
}

TEST(HttpOutcomes, AnswerLongerThanTheCapIsAnError) {
  constexpr std::size_t kCap = 8 * 1024 * 1024;
  HttplibServer server([](httplib::Server& s) {
    // The number in the path sets the size of the answer, so one route serves both sides of the
    // limit.
    s.Get(R"(/bytes/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
      r.set_content(std::string(std::stoul(q.matches[1]), 'x'), "text/plain");
    });
  });
  HttpClient client(Generous());
  // Generous() leaves this option alone, so this pins the default at 8 * 1024 * 1024 = 8388608
  // bytes. The sizes and the error text below depend on it.
  ASSERT_EQ(client.Options().max_body_bytes, kCap);
  const HttpResult at_cap = SendAndWait(client, Get(server.Url("/bytes/" + std::to_string(kCap))));
  EXPECT_EQ(at_cap.outcome, HttpOutcome::Answered);
  EXPECT_EQ(at_cap.body.size(), kCap);
  // The limit is inclusive: 8388608 bytes were accepted above, and 8388609 must fail with no body
  // at all.
  const HttpResult over = SendAndWait(client, Get(server.Url("/bytes/" + std::to_string(kCap + 1))));
  EXPECT_EQ(over.outcome, HttpOutcome::Error);
  EXPECT_NE(over.error.find("longer than 8388608 bytes"), std::string::npos) << over.error;
  EXPECT_TRUE(over.body.empty());
}

TEST(HttpOutcomes, AbortedRequestEndsAtTheNextPoll) {
  SilentListener listener;
  HttpClient client(ShortDeadlines());
  std::vector<HttpOutcome> seen;
  const auto id =
      client.Send(Get(LoopbackUrl(listener.Port(), "/")), [&](HttpResult r) { seen.push_back(r.outcome); });
  // Lets the client work on the request first, so that the abort hits one that is under way.
  client.Poll();
  client.Abort(id);
  // Abort itself must not call the completion; that happens in the next Poll, so a caller is not
  // re-entered from its own call.
  EXPECT_TRUE(seen.empty());
  client.Poll();
  EXPECT_EQ(seen, std::vector<HttpOutcome>{HttpOutcome::Aborted});
  client.Abort(id);  // already over: ignored
  client.Poll();
  // The completion runs exactly once, even with a second abort and another poll.
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(client.InFlight(), 0u);
}

TEST(HttpOutcomes, PlainHttpToAnotherMachineIsRefusedBeforeConnecting) {
  HttpClient client(ShortDeadlines());
  bool done = false;
  HttpResult result;
  client.Send(Get("http://example.com/authenticate/me?1"), [&](HttpResult r) {
    result = std::move(r);
    done = true;
  });
  EXPECT_FALSE(done);  // never from inside Send
  // One poll is enough, because the refusal does not wait for the network.
  client.Poll();
  ASSERT_TRUE(done);
  EXPECT_EQ(result.outcome, HttpOutcome::Error);
  EXPECT_NE(result.error.find("loopback"), std::string::npos) << result.error;
  // The message states the loopback rule but must not repeat the address that was asked for.
  EXPECT_EQ(result.error.find("example.com"), std::string::npos);
}

TEST(HttpOutcomes, ConnectionsAreReused) {
  // Handlers run on the server's threads, so the set needs a lock. Both are declared before the
  // server, so they are still there when its destructor joins those threads.
  std::mutex mutex;
  std::set<int> client_ports;
  HttplibServer server([&](httplib::Server& s) {
    s.Get("/n", [&](const httplib::Request& q, httplib::Response& r) {
      std::lock_guard lock(mutex);
      // Each new connection would come from another client port, so 20 requests over one
      // connection leave a single entry.
      client_ports.insert(q.remote_port);
      r.set_content("{}", "application/json");
    });
  });
  HttpClient client(Generous());
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(SendAndWait(client, Get(server.Url("/n"))).status, 200);
  std::lock_guard lock(mutex);
  EXPECT_EQ(client_ports.size(), 1u);
}

TEST(HttpOutcomes, CompletionsMaySendTheNextRequest) {
  HttplibServer server([](httplib::Server& s) {
    s.Get("/n",
          [](const httplib::Request&, httplib::Response& r) { r.set_content("{}", "application/json"); });
  });
  HttpClient client(Generous());
  int answered = 0;
  // The function captures itself by reference to send the next request, so it has to stay in scope
  // while the client is polled. The first send plus four from completions make five answers. A
  // status other than 200 ends the chain early, and PollUntil then runs into its limit.
  std::function<void(HttpResult)> chain = [&](HttpResult r) {
    if (r.status == 200 && ++answered < 5) client.Send(Get(server.Url("/n")), chain);
  };
  client.Send(Get(server.Url("/n")), chain);
  EXPECT_TRUE(PollUntil(client, [&] { return answered == 5; }));
  // The fifth completion must not have started a sixth request.
  EXPECT_EQ(client.InFlight(), 0u);
}

}  // namespace
