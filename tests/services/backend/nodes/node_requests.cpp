#include "node_requests.h"

#include "services/backend/auth/crypto.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace nodes_test {
namespace {

httplib::Headers Authorised(const std::string& token) {
  return {{"accept", "application/json"}, {"Authorization", "Bearer " + token}};
}

Reply Finish(const httplib::Result& result) {
  Reply reply;
  if (!result) return reply;
  reply.status = result->status;
  reply.body = result->body;
  reply.retry_after = result->get_header_value("Retry-After");
  return reply;
}

httplib::Client ClientFor(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(std::chrono::seconds(10));
  client.set_read_timeout(std::chrono::seconds(60));
  client.set_write_timeout(std::chrono::seconds(10));
  return client;
}

}  // namespace

std::string NextStamp() {
  static std::mutex mutex;
  static std::int64_t last = 0;
  const auto ticks =
      std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
          std::chrono::system_clock::now().time_since_epoch())
          .count() +
      116'444'736'000'000'000;
  std::lock_guard lock(mutex);
  last = std::max(last + 1, ticks);
  return std::to_string(last);
}

Reply SignedJoin(int port, const std::string& token, const std::string& signing_key, const std::string& stamp,
                 const std::string& body) {
  auto headers = Authorised(token);
  headers.emplace("x-orvik-request-timestamp", stamp);
  headers.emplace("x-orvik-signature",
                  backend::crypto::ToHex(backend::crypto::HmacSha256(signing_key, stamp)));
  auto client = ClientFor(port);
  return Finish(client.Post("/game/join/switchback", headers, body, "application/json"));
}

Reply Buy(int port, const std::string& token, int item, const std::string& request_key) {
  auto headers = Authorised(token);
  headers.emplace("Idempotency-Key", request_key);
  auto client = ClientFor(port);
  return Finish(client.Get("/game_item/buy/" + std::to_string(item), headers));
}

Reply Me(int port, const std::string& token) {
  auto client = ClientFor(port);
  return Finish(client.Get("/authenticate/me", Authorised(token)));
}

Reply Health(int port) {
  auto client = ClientFor(port);
  return Finish(client.Get("/health"));
}

std::int64_t BalanceCents(int port, const std::string& token) {
  const Reply reply = Me(port, token);
  if (reply.status != 200)
    throw std::runtime_error("/authenticate/me answered " + std::to_string(reply.status));
  const auto body = nlohmann::json::parse(reply.body);
  return std::llround(std::stod(body["user"]["coin"].get<std::string>()) * 100);
}

}  // namespace nodes_test
