/*
 * Turns a queue of tickets into verdicts with one blocking HTTP request at a time. Check() appends
 * a job and wakes the worker, Run() takes jobs in order and passes each to Ask(), and the verdict
 * waits in done_ until TakeResults() collects it. One mutex guards both queues and the stop flag;
 * it is not held during a request, so callers wait only for short queue moves.
 */
#include "services/rooms/server/ticket_checker.h"

#include <curl/curl.h>

#include <nlohmann/json.hpp>

namespace rooms {
namespace {

constexpr size_t kMaxAnswerBytes = 16 * 1024;

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto& body = *static_cast<std::string*>(user);
  // Returning less than was offered makes curl fail the transfer, which Ask() reports as
  // Unavailable: 16,000 bytes held plus 500 more exceeds 16,384.
  if (body.size() + size * count > kMaxAnswerBytes) return 0;  // not an answer of ours: stop reading
  body.append(data, size * count);
  return size * count;
}

}  // namespace

TicketChecker::TicketChecker(std::string authUrl, long timeoutSeconds)
    : url_(std::move(authUrl)), timeoutSeconds_(timeoutSeconds) {
  while (!url_.empty() && url_.back() == '/')
    url_.pop_back();
  url_ += "/rooms/tickets/redeem";
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Started last: the worker reads url_ without the lock, so it must be final by now.
  worker_ = std::thread([this] { Run(); });
}

TicketChecker::~TicketChecker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so the worker cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
    pending_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void TicketChecker::Check(PeerId peer, std::string ticket, std::string appId) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back({peer, std::move(ticket), std::move(appId)});
  }
  wake_.notify_one();
}

void TicketChecker::TakeResults(std::vector<TokenCheckResult>& out) {
  // Emptied before the swap, since this vector becomes done_: old verdicts left in it would be
  // delivered again.
  out.clear();
  std::lock_guard lock(mutex_);
  out.swap(done_);
}

void TicketChecker::Run() {
  curl_ = curl_easy_init();
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      if (stopping_) break;
      job = std::move(pending_.front());
      pending_.pop_front();
    }
    TokenCheckResult result = Ask(job);
    std::lock_guard lock(mutex_);
    done_.push_back(std::move(result));
  }
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

TokenCheckResult TicketChecker::Ask(const Job& job) {
  TokenCheckResult result{job.peer, TokenVerdict::Rejected, {}};
  if (job.ticket.empty()) return result;
  auto* curl = static_cast<CURL*>(curl_);
  if (!curl) return {job.peer, TokenVerdict::Unavailable, {}};
  // The body is built by the JSON library, so nothing in a ticket can change its shape.
  const std::string body = nlohmann::json{{"ticket", job.ticket}, {"app_id", job.appId}}.dump();
  std::string answer;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_reset(curl);  // keeps the connection, forgets the last request's options
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // curl keeps only the pointer, so body must outlive the transfer.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds_);
  // Timeouts must not use signals, which are process-wide, because this runs beside other threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A redirect is not followed; its 3xx status ends as Unavailable below.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  if (code != CURLE_OK) return {job.peer, TokenVerdict::Unavailable, {}};
  // Only these statuses refuse the ticket itself; a 500, say, tells nothing about the player.
  if (status == 401 || status == 403) return result;
  if (status != 200) return {job.peer, TokenVerdict::Unavailable, {}};
  // Text that is not JSON gives a discarded value, which is no object, so id stays null.
  const auto json = nlohmann::json::parse(answer, nullptr, /*allow_exceptions=*/false);
  const nlohmann::json* id = nullptr;
  if (json.is_object() && json.value("success", false) && json.contains("result") &&
      json["result"].is_object() && json["result"].contains("user_id"))
    id = &json["result"]["user_id"];
  if (!id || !id->is_string() || id->get<std::string>().empty())
    return {job.peer, TokenVerdict::Unavailable, {}};
  return {job.peer, TokenVerdict::Accepted, id->get<std::string>()};
}

}  // namespace rooms
