// The HTTP client: requests run in the background on libcurl's multi interface and never block a
// frame; their completions run on the main thread inside Poll(), which the main loop calls once
// per frame. One multi handle keeps connections open and easy handles are pooled, so many small
// requests to the same host cost little.
//
// Safety rules the client enforces: TLS certificates and host names are verified, redirects are
// not followed, plain http is allowed only to loopback addresses, an answer body longer than
// max_body_bytes ends the request with an Error, and a connected request that receives nothing for
// the stall deadline ends with TimedOut. The client never logs URLs, headers or bodies.
#pragma once

#include "engine/http/http_types.h"

#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class HttpClient {
 public:
  using Completion = std::function<void(HttpResult)>;

  explicit HttpClient(HttpClientOptions options = {});
  // Requests still running are dropped without calling their completions.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The client the game's systems share; the main loop polls it.
  static HttpClient& Shared();

  // Starts `request`; `done` runs exactly once, from a later Poll(), never from inside Send().
  HttpRequestId Send(HttpRequest request, Completion done);
  // Ends a running request; its completion runs with Aborted at the next Poll(). Unknown or
  // finished ids are ignored.
  void Abort(HttpRequestId id);

  // Moves every transfer along without waiting, then runs the completions of those that ended.
  // Completions may send and abort requests; a nested Poll() call from one does nothing.
  void Poll();

  // Blocks until a transfer has something to do or `limit` passes. Never call it from a frame:
  // it is for tools and tests that have nothing else to do between polls.
  void WaitForActivity(std::chrono::milliseconds limit);

  std::size_t InFlight() const { return running_.size() + finished_.size(); }
  const HttpClientOptions& Options() const { return options_; }
  void SetTimeouts(const HttpTimeouts& timeouts) { options_.timeouts = timeouts; }

  struct Transfer;  // one running request (opaque; public only for libcurl's callbacks)

 private:
  using Clock = std::chrono::steady_clock;

  void* TakeEasyHandle();
  void Configure(Transfer& transfer);
  void Finish(std::unique_ptr<Transfer> transfer);
  std::unique_ptr<Transfer> Detach(HttpRequestId id);
  void CollectDone();
  void CheckStalls(Clock::time_point now);

  HttpClientOptions options_;
  void* multi_ = nullptr;
  std::vector<void*> idle_handles_;
  std::unordered_map<HttpRequestId, std::unique_ptr<Transfer>> running_;
  std::vector<std::unique_ptr<Transfer>> finished_;  // ended, completion not yet run
  HttpRequestId next_id_ = 1;
  bool polling_ = false;
};

}  // namespace engine
