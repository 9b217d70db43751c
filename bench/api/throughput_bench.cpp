// 1,000 profile requests through ApiConnection against the same 1,000 sent by a bare libcurl
// multi loop, both keeping the same number in flight and waiting on libcurl the same way.
#include "bench_peers.h"
#include "engine/http/http_client.h"
#include "sdk/api/api_connection.h"
#include "sdk/records/user_response.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <vector>

namespace {

constexpr int kRequests = 1000;
constexpr int kInFlight = 8;  // the service's worker threads serve this many connections at once

// Each answer's callback sends the next request, so the number in flight stays at kInFlight until
// the round runs out of requests. The first 8 are sent by the loop, answers 1 to 992 each send one
// more, and the last 8 send none, which makes 1,000.
void ApiConnectionProfiles(benchmark::State& state) {
  const api_bench::Peer& peer = api_bench::ProfilePeer(static_cast<api_bench::PeerKind>(state.range(0)));
  engine::HttpClient client;
  OrvikSDK::ApiConnection::SetHttpClient(&client);
  OrvikSDK::ApiConnection::BaseURL = peer.base_url;
  int failures = 0;
  const auto round = [&] {
    int sent = 0;
    int done = 0;
    // A named std::function, because the callback passes itself on with the next request. It
    // refers to the round's locals, which is sound because the round ends only after all its
    // requests are answered.
    std::function<void(UserResponse)> on_answer = [&](UserResponse answer) {
      ++done;
      if (!answer.success) ++failures;
      if (sent < kRequests) {
        ++sent;
        OrvikSDK::ApiConnection::GetMe<UserResponse>(peer.token, on_answer);
      }
    };
    for (; sent < kInFlight; ++sent)
      OrvikSDK::ApiConnection::GetMe<UserResponse>(peer.token, on_answer);
    while (done < kRequests) {
      client.Poll();
      client.WaitForActivity(std::chrono::milliseconds(1));
    }
  };
  // One untimed round opens the connections: the servers listen with a short backlog, and a
  // connection attempt it drops is retried only after a second.
  round();
  // Failures of the untimed round don't count; those of the timed rounds add up.
  failures = 0;
  for (auto _ : state)
    round();
  // The client is a local, so the connection class must let go of it before this function returns.
  OrvikSDK::ApiConnection::SetHttpClient(nullptr);
  state.counters["failures"] = failures;
  // The library multiplies the value by the iterations and divides by the time: 5 rounds in 2
  // seconds show 2,500 requests/s.
  state.counters["requests/s"] = benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(peer.kind);
}

// libcurl takes any return value other than the number of bytes offered as a write error and
// aborts the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

void BareCurlProfiles(benchmark::State& state) {
  const api_bench::Peer& peer = api_bench::ProfilePeer(static_cast<api_bench::PeerKind>(state.range(0)));
  CURLM* multi = curl_multi_init();
  const std::string auth = "Authorization: Bearer " + peer.token;
  curl_slist* headers = curl_slist_append(nullptr, "accept: application/json");
  headers = curl_slist_append(headers, auth.c_str());
  std::vector<CURL*> handles(kInFlight);
  std::vector<std::string> bodies(kInFlight);
  std::vector<std::string> urls(kInFlight);
  for (int i = 0; i < kInFlight; ++i)
    handles[i] = curl_easy_init();
  int failures = 0;
  // Reuses the slot's handle, body and URL, so a slot may be started again only after its handle
  // has left the multi handle.
  const auto start = [&](int slot, int n) {
    CURL* easy = handles[slot];
    bodies[slot].clear();
    urls[slot] = peer.base_url + "/authenticate/me?" + std::to_string(n % 99999);
    curl_easy_setopt(easy, CURLOPT_URL, urls[slot].c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[slot]);
    // The slot number itself travels in the pointer, so a finished transfer leads back to its
    // body.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<char*>(static_cast<intptr_t>(slot)));
    curl_multi_add_handle(multi, easy);
  };
  const auto round = [&] {
    int sent = 0;
    int done = 0;
    for (; sent < kInFlight; ++sent)
      start(sent, sent);
    while (done < kRequests) {
      int running = 0;
      curl_multi_perform(multi, &running);
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        char* slot_pointer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &slot_pointer);
        const int slot = static_cast<int>(reinterpret_cast<intptr_t>(slot_pointer));
        // An answer counts as good only if the transfer succeeded and the body reports success;
        // the HTTP status is not looked at.
        if (message->data.result != CURLE_OK || bodies[slot].find("\"success\":true") == std::string::npos)
          ++failures;
        // Removing the handle invalidates the message, so its result is read before this.
        curl_multi_remove_handle(multi, message->easy_handle);
        ++done;
        if (sent < kRequests) start(slot, sent++);
      }
      curl_multi_poll(multi, nullptr, 0, 1, nullptr);
    }
  };
  round();  // untimed, as above
  failures = 0;
  for (auto _ : state)
    round();
  // The easy handles go first, since they still refer to the header list freed next.
  for (CURL* easy : handles)
    curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
  curl_multi_cleanup(multi);
  state.counters["failures"] = failures;
  state.counters["requests/s"] = benchmark::Counter(kRequests, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(peer.kind);
}

// Argument 0: the local backend service; 1: the in-process server (shows the client's own cost).
BENCHMARK(ApiConnectionProfiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BareCurlProfiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
