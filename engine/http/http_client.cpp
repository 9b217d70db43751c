/*
 * Runs HTTP requests without blocking on one libcurl multi handle, driven by the caller's Poll().
 * Send() puts a transfer in running_, or straight into finished_ when it is refused or can't
 * start. Poll() moves bytes, turns ended or stalled transfers into results, and then calls the
 * completions from finished_. Since completions run only there, none is called from inside Send()
 * or Abort(). Easy handles are reset and reused through idle_handles_.
 */
#include "engine/http/http_client.h"

#include "engine/http/status_line.h"
#include "engine/http/url_policy.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <optional>

namespace engine {

// One request from Send() to its completion. libcurl keeps this object's address for its
// callbacks, so it lives behind a unique_ptr and must not move while running. `easy` is null once
// the handle has gone back to the idle list.
struct HttpClient::Transfer {
  HttpRequestId id = 0;
  HttpRequest request;
  Completion done;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpResult result;
  std::size_t max_body_bytes = 0;
  // Set by OnBody, so that CollectDone can tell an answer that was too long from other write
  // errors.
  bool over_cap = false;
  bool connected = false;
  Clock::time_point last_activity;  // when bytes last arrived, as seen by Poll()
  std::size_t bytes_received = 0;   // header and body bytes so far
  std::size_t bytes_seen = 0;       // bytes_received at the last stall check

  // libcurl doesn't copy the header list, so it has to live until the handle is detached or
  // cleaned up.
  ~Transfer() { curl_slist_free_all(headers); }
};

namespace {

// Every client calls this, but the global setup must run once, before the first handle is made.
void GlobalInitOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Appends one piece of the body, unless it would pass the cap. With a cap of 100 and 90 bytes
// held, a piece of 10 fits, while a piece of 20 makes 110 and ends the transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<HttpClient::Transfer*>(user);
  const std::size_t bytes = size * count;
  transfer->bytes_received += bytes;
  if (transfer->result.body.size() + bytes > transfer->max_body_bytes) {
    transfer->over_cap = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  transfer->result.body.append(data, bytes);
  return bytes;
}

// Gets one header line per call. The bytes count as activity for the stall check, and returning
// any other number than `bytes` would make libcurl fail the transfer.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<HttpClient::Transfer*>(user);
  const std::size_t bytes = size * count;
  transfer->bytes_received += bytes;
  // A status line starts every answer, including interim ones such as 100 Continue; keep the last.
  if (auto reason = ReasonPhrase(std::string_view(data, bytes))) transfer->result.reason = std::move(*reason);
  return bytes;
}

std::string HeaderLine(const HttpHeader& header) {
  // libcurl drops "Name:" with nothing after it; "Name;" is its way to send an empty value.
  if (header.value.empty()) return header.name + ";";
  return header.name + ": " + header.value;
}

// libcurl's own error text names hosts and ports, so only its code and the code's text are kept.
std::string Detail(CURLcode code) {
  return "libcurl error " + std::to_string(static_cast<int>(code)) + ": " + curl_easy_strerror(code);
}

// A line break inside a header would let its value start headers (or a body) of its own.
bool HeadersAreClean(const std::vector<HttpHeader>& headers) {
  const auto clean = [](const std::string& text) {
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the
    // string would end before it.
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
  };
  return std::all_of(headers.begin(), headers.end(),
                     [&](const HttpHeader& header) { return clean(header.name) && clean(header.value); });
}

long Millis(std::chrono::milliseconds duration) {
  return static_cast<long>(duration.count());
}

}  // namespace

const char* HttpOutcomeName(HttpOutcome outcome) {
  switch (outcome) {
    case HttpOutcome::Answered:
      return "answered";
    case HttpOutcome::Error:
      return "error";
    case HttpOutcome::Aborted:
      return "aborted";
    case HttpOutcome::ConnectionTimedOut:
      return "connection timed out";
    case HttpOutcome::TimedOut:
      return "timed out";
    case HttpOutcome::Other:
      return "other";
  }
  return "other";
}

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {
  GlobalInitOnce();
  multi_ = curl_multi_init();
  curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, options_.max_idle_connections);
}

// Each handle leaves the multi handle before it is cleaned up, and the multi handle goes last.
// Completions still waiting are dropped without being called.
HttpClient::~HttpClient() {
  for (auto& [id, transfer] : running_) {
    curl_multi_remove_handle(multi_, transfer->easy);
    curl_easy_cleanup(transfer->easy);
  }
  running_.clear();
  finished_.clear();
  for (CURL* easy : idle_handles_)
    curl_easy_cleanup(easy);
  curl_multi_cleanup(multi_);
}

HttpClient& HttpClient::Shared() {
  static HttpClient client;
  return client;
}

// May return null when libcurl can't create a handle. Handles from the idle list were reset before
// they were put there.
void* HttpClient::TakeEasyHandle() {
  if (idle_handles_.empty()) return curl_easy_init();
  CURL* easy = idle_handles_.back();
  idle_handles_.pop_back();
  return easy;
}

// Expects a new or reset handle, because options that don't apply to this request are left unset
// rather than turned off.
void HttpClient::Configure(Transfer& transfer) {
  CURL* easy = transfer.easy;
  const HttpRequest& request = transfer.request;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects aren't followed: a 302 reaches the caller as an ordinary answer with that status.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options_.extra_ca_file.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.extra_ca_file.c_str());
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, Millis(options_.timeouts.connect));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Millis(options_.timeouts.total));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);

  const std::string& method = request.method;
  // A POST goes through the body branch even when empty, since setting the post fields is what
  // makes libcurl send a POST.
  const bool sends_body = !request.body.empty() || method == "POST";
  if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (method != "GET" || sends_body) {
    // Replaces only the method word. A PUT with a body is set up like a POST below and goes out as
    // "PUT"; a DELETE without one is a GET under another name.
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
  if (sends_body) {
    // With the size given, the body may contain NUL bytes; otherwise libcurl would measure it with
    // strlen. The data itself isn't copied, so request.body must stay unchanged until the transfer
    // ends.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
  }

  for (const HttpHeader& header : request.headers) {
    transfer.headers = curl_slist_append(transfer.headers, HeaderLine(header).c_str());
  }
  // Without this libcurl would pause large bodies for a "100 Continue" the server may never send.
  if (sends_body) transfer.headers = curl_slist_append(transfer.headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
}

// Always returns a new id, even for a request that fails here; the failure then arrives through
// the completion in a later Poll(). Nothing is sent until Poll() drives the transfer.
HttpRequestId HttpClient::Send(HttpRequest request, Completion done) {
  auto transfer = std::make_unique<Transfer>();
  transfer->id = next_id_++;
  transfer->request = std::move(request);
  transfer->done = std::move(done);
  transfer->max_body_bytes = options_.max_body_bytes;
  transfer->last_activity = Clock::now();
  const HttpRequestId id = transfer->id;

  // The checks come before a handle is taken, so a refused request never reaches libcurl.
  std::optional<std::string> refusal = RefuseUrl(transfer->request.url);
  if (!refusal && !HeadersAreClean(transfer->request.headers)) {
    refusal = "a header name or value contains a line break or a NUL";
  }
  if (refusal) {
    transfer->result.outcome = HttpOutcome::Error;
    transfer->result.error = "request refused: " + *refusal;
    finished_.push_back(std::move(transfer));
    return id;
  }
  transfer->easy = TakeEasyHandle();
  Configure(*transfer);
  const CURLMcode added = curl_multi_add_handle(multi_, transfer->easy);
  if (added != CURLM_OK) {
    transfer->result.outcome = HttpOutcome::Error;
    transfer->result.error = "the request could not be started";
    transfer->result.detail = curl_multi_strerror(added);
    // The handle still points at this transfer, so it is reset before it can be reused.
    curl_easy_reset(transfer->easy);
    idle_handles_.push_back(transfer->easy);
    transfer->easy = nullptr;
    finished_.push_back(std::move(transfer));
    return id;
  }
  running_.emplace(id, std::move(transfer));
  return id;
}

// Takes a transfer out of running_ and recycles its handle; null when the id isn't running. Every
// ending of a running transfer passes through here, so each one is finished only once.
std::unique_ptr<HttpClient::Transfer> HttpClient::Detach(HttpRequestId id) {
  auto it = running_.find(id);
  if (it == running_.end()) return nullptr;
  std::unique_ptr<Transfer> transfer = std::move(it->second);
  running_.erase(it);
  // The handle must leave the multi handle before its options are reset.
  curl_multi_remove_handle(multi_, transfer->easy);
  // A reset keeps the handle's caches; its connection stays in the multi handle's pool.
  curl_easy_reset(transfer->easy);
  idle_handles_.push_back(transfer->easy);
  transfer->easy = nullptr;
  return transfer;
}

void HttpClient::Finish(std::unique_ptr<Transfer> transfer) {
  finished_.push_back(std::move(transfer));
}

// Does nothing for an id that is unknown or already finished, so a result waiting in finished_ is
// still delivered as it was. Otherwise any partial answer is discarded and the completion reports
// Aborted.
void HttpClient::Abort(HttpRequestId id) {
  std::unique_ptr<Transfer> transfer = Detach(id);
  if (!transfer) return;
  transfer->result = HttpResult{};
  transfer->result.outcome = HttpOutcome::Aborted;
  transfer->result.error = "aborted by the caller";
  Finish(std::move(transfer));
}

// Turns each transfer libcurl reports as ended into a result. Everything needed from the message
// and the handle is read before Detach(), which resets the handle and makes the message invalid.
void HttpClient::CollectDone() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    const CURLcode code = message->data.result;
    Transfer* raw = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
    if (raw == nullptr) continue;
    HttpResult& result = raw->result;
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(raw->easy, CURLINFO_RESPONSE_CODE, &status);
      // Any complete answer counts as Answered, whatever its status: a 404 or 500 is not an Error
      // here.
      result.outcome = HttpOutcome::Answered;
      result.status = static_cast<int>(status);
    } else {
      curl_off_t connect_time = 0;
      curl_off_t tls_time = 0;
      curl_easy_getinfo(raw->easy, CURLINFO_CONNECT_TIME_T, &connect_time);
      curl_easy_getinfo(raw->easy, CURLINFO_APPCONNECT_TIME_T, &tls_time);
      const bool is_tls = raw->request.url.rfind("https", 0) == 0 || raw->request.url.rfind("HTTPS", 0) == 0;
      // For https the TLS handshake must be done too. If TCP connected but the handshake hadn't
      // finished when time ran out, the outcome is ConnectionTimedOut, not TimedOut.
      const bool was_connected = connect_time > 0 && (!is_tls || tls_time > 0);
      const std::string detail = Detail(code);
      // Drops the partial body and reason, so a failed request never looks like a short answer.
      result = HttpResult{};
      result.detail = detail;
      if (code == CURLE_OPERATION_TIMEDOUT && !was_connected) {
        result.outcome = HttpOutcome::ConnectionTimedOut;
        result.error = "no connection within " + std::to_string(options_.timeouts.connect.count()) + " ms";
      } else if (code == CURLE_OPERATION_TIMEDOUT) {
        result.outcome = HttpOutcome::TimedOut;
        result.error =
            "the answer did not arrive within " + std::to_string(options_.timeouts.total.count()) + " ms";
      } else if (raw->over_cap) {
        result.outcome = HttpOutcome::Error;
        result.error = "the answer is longer than " + std::to_string(raw->max_body_bytes) + " bytes";
      } else {
        result.outcome = HttpOutcome::Error;
        result.error = curl_easy_strerror(code);
      }
    }
    Finish(Detach(raw->id));
  }
}

// Ends transfers that have been silent for the stall time. With a limit of 10000 ms and the last
// bytes noticed at 5000, the first poll at or after 15000 ends it.
void HttpClient::CheckStalls(Clock::time_point now) {
  std::vector<HttpRequestId> stalled;
  for (auto& [id, transfer] : running_) {
    if (!transfer->connected) {
      curl_off_t connect_time = 0;
      curl_easy_getinfo(transfer->easy, CURLINFO_CONNECT_TIME_T, &connect_time);
      if (connect_time <= 0) continue;  // still connecting: the connect deadline applies
      transfer->connected = true;
      // The silence is counted from the poll that first sees the connection, so time spent
      // connecting doesn't use up the stall limit.
      transfer->last_activity = std::max(transfer->last_activity, now);
    }
    // The callbacks only count bytes; the clock is read once per poll, not once per piece.
    if (transfer->bytes_received != transfer->bytes_seen) {
      transfer->bytes_seen = transfer->bytes_received;
      transfer->last_activity = now;
    }
    if (now - transfer->last_activity >= options_.timeouts.stall) stalled.push_back(id);
  }
  // Detach() erases from running_, which would break the loop above, so the ids are collected
  // first.
  for (HttpRequestId id : stalled) {
    std::unique_ptr<Transfer> transfer = Detach(id);
    transfer->result = HttpResult{};
    transfer->result.outcome = HttpOutcome::TimedOut;
    transfer->result.error = "nothing arrived for " + std::to_string(options_.timeouts.stall.count()) + " ms";
    Finish(std::move(transfer));
  }
}

void HttpClient::WaitForActivity(std::chrono::milliseconds limit) {
  // Returns at once when nothing is running, or when finished results are waiting for Poll() to
  // deliver them.
  if (running_.empty() || !finished_.empty()) return;
  curl_multi_poll(multi_, nullptr, 0, static_cast<int>(limit.count()), nullptr);
}

void HttpClient::Poll() {
  // A completion that calls Poll() gets an immediate return, so batches never nest.
  if (polling_) return;
  polling_ = true;
  if (!running_.empty()) {
    int still_running = 0;
    curl_multi_perform(multi_, &still_running);
    // Ended transfers are collected before the stall check, so one that has just completed keeps
    // its real result.
    CollectDone();
    CheckStalls(Clock::now());
  }
  // Completions may send new requests (they join the next Poll) or abort others (their completions
  // join this batch's successors, never this one).
  std::vector<std::unique_ptr<Transfer>> batch;
  // Swapping leaves finished_ empty for whatever the completions add, so the loop below never
  // walks a vector that is growing. It also delivers refused requests when nothing is running.
  batch.swap(finished_);
  for (auto& transfer : batch) {
    if (transfer->done) transfer->done(std::move(transfer->result));
  }
  polling_ = false;
}

}  // namespace engine
