/*
 * Passes token checks between a calling thread and one worker through two containers under a
 * single mutex. Check queues a job in pending_, Run takes jobs one at a time in arrival order and
 * has Ask make a blocking curl request, and TakeResults empties done_. A verdict carries just the
 * PeerId, so the caller uses that to match it to its connection.
 */
#include "services/rooms/server/token_checker.h"

#include <curl/curl.h>

namespace rooms {
namespace {

// Reporting the full size tells curl the body was consumed; a smaller number would abort the
// transfer, and without a callback curl would print the body to stdout.
size_t Discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

}  // namespace

TokenChecker::TokenChecker(std::string authUrl, long timeoutSeconds)
    : url_(std::move(authUrl)), timeoutSeconds_(timeoutSeconds) {
  // A base ending in "//" loses both slashes, so exactly one separates it from the path.
  while (!url_.empty() && url_.back() == '/')
    url_.pop_back();
  url_ += "/authenticate/me";
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Started after url_ is complete, because Ask reads it without the lock.
  worker_ = std::thread([this] { Run(); });
}

TokenChecker::~TokenChecker() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so the worker cannot miss the wake-up between testing its condition and
    // going to sleep.
    stopping_ = true;
    pending_.clear();
  }
  wake_.notify_all();
  worker_.join();
}

void TokenChecker::Check(PeerId peer, std::string token) {
  {
    std::lock_guard lock(mutex_);
    pending_.emplace_back(peer, std::move(token));
  }
  wake_.notify_one();
}

void TokenChecker::TakeResults(std::vector<TokenCheckResult>& out) {
  out.clear();
  std::lock_guard lock(mutex_);
  // Since `out` was just emptied, the swap leaves done_ empty and reuses the caller's buffer.
  out.swap(done_);
}

void TokenChecker::Run() {
  for (;;) {
    std::pair<PeerId, std::string> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      if (stopping_) return;
      job = std::move(pending_.front());
      pending_.pop_front();
    }
    // Runs with the mutex released, so Check and TakeResults do not wait for the network.
    const TokenVerdict verdict = Ask(job.second);
    std::lock_guard lock(mutex_);
    done_.push_back({job.first, verdict});
  }
}

TokenVerdict TokenChecker::Ask(const std::string& token) const {
  // A token with a line break could add headers of its own: refuse it unasked.
  if (token.empty() || token.find_first_of("\r\n") != std::string::npos) return TokenVerdict::Rejected;
  CURL* curl = curl_easy_init();
  if (!curl) return TokenVerdict::Unavailable;
  const std::string header = "Authorization: Bearer " + token;
  curl_slist* headers = curl_slist_append(nullptr, header.c_str());
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeoutSeconds_);
  // Keeps curl's timeouts from using signals, which are unsuitable in a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // A redirect is not followed: its 3xx status falls through to Unavailable below.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  if (result != CURLE_OK) return TokenVerdict::Unavailable;
  if (status == 200) return TokenVerdict::Accepted;
  // An explicit refusal alone rejects the token; a 500 or 404, for example, counts as Unavailable
  // and says nothing about the token.
  if (status == 401 || status == 403) return TokenVerdict::Rejected;
  return TokenVerdict::Unavailable;
}

}  // namespace rooms
