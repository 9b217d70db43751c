/*
 * Sends the tests' HTTP requests to a running service and turns each result into an Answer. Get
 * and Post add the common headers and hand the result to Finish. Join first obtains a distinct
 * timestamp, signs it, and goes through JoinWithHeaders to Post. The last timestamp is shared by
 * all clients in the process, since several threads may join at once.
 */
#include "backend_client.h"

#include "services/backend/auth/crypto.h"

#include <mutex>

namespace backend_e2e {
namespace {

// The service answers a second join with the same timestamp as a repeat of the first, so requests
// signed within the same 100 ns tick (threads of one test) get distinct, increasing stamps.
std::string FreshStamp(Clock::time_point at) {
  static std::mutex mutex;
  static std::int64_t last = 0;
  std::int64_t stamp = std::stoll(FileTimeText(at));
  // Comparing with the last stamp and storing the new one must be one step, or two threads could
  // return the same value.
  std::lock_guard lock(mutex);
  // With last at 50'000, a stamp of 49'000 becomes 50'001, while 30'000 stays as it is, so a
  // signed_at well in the past is kept.
  if (stamp <= last && last - stamp < 10'000) stamp = last + 1;  // within a millisecond of the last
  last = stamp;
  return std::to_string(stamp);
}

}  // namespace

std::string FileTimeText(Clock::time_point at) {
  const auto ticks =
      std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
          at.time_since_epoch());
  // Shifts the count from the Unix epoch to the FILETIME epoch of 1601, both in 100 ns ticks. One
  // second after the Unix epoch gives 116444736010000000.
  return std::to_string(ticks.count() + 116'444'736'000'000'000);
}

std::string SignatureOf(std::string_view key, std::string_view text) {
  return backend::crypto::ToHex(backend::crypto::HmacSha256(key, text));
}

BackendClient::BackendClient(const test_support::BackendProcess& backend)
    : client_(backend.Host(), backend.Port()), signing_key_(backend.SigningKey()) {
  // Two seconds to connect and five to read: a service that hangs ends as an Answer with status 0
  // instead of blocking the test.
  client_.set_connection_timeout(2, 0);
  client_.set_read_timeout(5, 0);
}

Answer BackendClient::Finish(const httplib::Result& result) {
  Answer answer;
  if (!result) return answer;
  answer.status = result->status;
  answer.text = result->body;
  answer.content_type = result->get_header_value("Content-Type");
  answer.body = Json::parse(answer.text, nullptr, false);
  // A failed parse yields a discarded value, which is replaced by null, so a PNG body for instance
  // leaves only text filled.
  if (answer.body.is_discarded()) answer.body = nullptr;
  return answer;
}

Answer BackendClient::Get(const std::string& path, const std::string& token) {
  httplib::Headers headers = {{"accept", "application/json"}};
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  return Finish(client_.Get(path.c_str(), headers));
}

// The key header is sent even when the key is empty, which the empty-key purchase case relies on.
// With three strings the second is the key, not the token.
Answer BackendClient::Get(const std::string& path, const std::string& key, const std::string& token) {
  httplib::Headers headers = {{"accept", "application/json"}, {"Idempotency-Key", key}};
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  return Finish(client_.Get(path.c_str(), headers));
}

Answer BackendClient::Post(const std::string& path, const std::string& body, const std::string& token,
                           const httplib::Headers& extra) {
  httplib::Headers headers = {{"accept", "application/json"}};
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  // Headers is a multimap, so an extra header with a name already present is added beside it and
  // does not replace it.
  headers.insert(extra.begin(), extra.end());
  return Finish(client_.Post(path.c_str(), headers, body, "application/json"));
}

Answer BackendClient::Join(const std::string& token, const std::string& body, const std::string& slug,
                           Clock::time_point signed_at) {
  const std::string timestamp = FreshStamp(signed_at);
  return JoinWithHeaders(
      token, body,
      {{"x-orvik-request-timestamp", timestamp}, {"x-orvik-signature", SignatureOf(signing_key_, timestamp)}},
      slug);
}

Answer BackendClient::JoinWithHeaders(const std::string& token, const std::string& body,
                                      const httplib::Headers& headers, const std::string& slug) {
  return Post("/game/join/" + slug, body, token, headers);
}

Answer BackendClient::Profile(const std::string& token) {
  return Get("/authenticate/me?4711", token);
}

BackendTest::Player BackendTest::NewPlayer(std::string_view coins) {
  Player player;
  player.id = backend_.AddUser();
  // A zero balance makes no booking at all, so such a player starts with an empty ledger.
  if (coins != "0") backend_.AddCoins(player.id, coins);
  player.token = backend_.Token(player.id);
  return player;
}

}  // namespace backend_e2e
