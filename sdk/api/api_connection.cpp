#include "sdk/api/api_connection.h"

#include <algorithm>

#include "engine/core/log.h"
#include "sdk/api/request_bodies.h"
#include "sdk/api/signing.h"

#include <openssl/rand.h>

#include <array>
#include <random>

namespace OrvikSDK {
namespace {

struct Settings {
  std::string secret;
  std::function<void()> network_check;
  engine::HttpClient* client = nullptr;
  std::function<std::chrono::system_clock::time_point()> clock;
  std::uint64_t lastTimestamp = 0;  // of the last signed request, on this clock
};

Settings& State() {
  static Settings settings;
  return settings;
}

// "GET /game/join/zig" for "GET .../game/join/zig?123": what the log may say about a request.
std::string Label(const std::string& method, const std::string& path) {
  return method + " " + path.substr(0, path.find('?'));
}

}  // namespace

void ApiConnection::SetSecret(std::string key) {
  State().secret = std::move(key);
}
void ApiConnection::SetNetworkCheck(std::function<void()> check) {
  State().network_check = std::move(check);
}
void ApiConnection::SetHttpClient(engine::HttpClient* client) {
  State().client = client;
}
void ApiConnection::SetClock(std::function<std::chrono::system_clock::time_point()> clock) {
  State().clock = std::move(clock);
  State().lastTimestamp = 0;
}

std::string ApiConnection::HmacSHA256(std::string_view key, std::string_view data) {
  return HmacSha256Hex(key, data);
}

std::string ApiConnection::ToHexString(std::span<const unsigned char> array) {
  return HexOf(array);
}

std::string ApiConnection::Timestamp() {
  const auto now = State().clock ? State().clock() : std::chrono::system_clock::now();
  // The backend answers a second request with a timestamp it has seen as a repeat of the first, so
  // two signed requests of this run never share one: each is at least one tick after the last.
  std::uint64_t& last = State().lastTimestamp;
  last = std::max(last + 1, WindowsFileTime(now));
  return std::to_string(last);
}

std::string ApiConnection::PurchaseKey() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    // Only without an entropy source; the key must then still differ from every other one, which the
    // random device gives in practice (the backend keeps keys per account, so nobody else's collide).
    std::random_device device;
    for (auto& byte : bytes)
      byte = static_cast<unsigned char>(device());
  }
  return HexOf(bytes);
}

int ApiConnection::RandomQueryNumber() {
  static std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<int>(0, 99998)(generator);
}

engine::HttpRequest ApiConnection::Request(const char* method, const std::string& path,
                                           std::vector<engine::HttpHeader> headers) {
  engine::HttpRequest request;
  request.method = method;
  request.url = BaseURL + path;
  request.headers = std::move(headers);
  return request;
}

engine::HttpRequest ApiConnection::JoinRequest(const ::JoinGame& join, const std::string& game_slug,
                                               const std::string& token) {
  const std::string timestamp = Timestamp();
  // Only the timestamp is signed; the body is not part of the signed data.
  const std::string signature = HmacSHA256(State().secret, timestamp);
  engine::HttpRequest request = Request("POST", "/game/join/" + game_slug,
                                        {Accept(),
                                         ContentType(),
                                         Bearer(token),
                                         {"x-orvik-request-timestamp", timestamp},
                                         {"x-orvik-signature", signature}});
  request.body = JoinBody(join);
  return request;
}

engine::HttpRequest ApiConnection::ListRequestTo(const char* path, const ::ListRequest& list,
                                                 const std::string& token) {
  engine::HttpRequest request = Request("POST", path, {Accept(), ContentType(), Bearer(token)});
  request.body = ListBody(list);
  return request;
}

void ApiConnection::Dispatch(engine::HttpRequest request, Delivery deliver) {
  std::string label = Label(request.method, request.url.substr(std::min(BaseURL.size(), request.url.size())));
  engine::HttpClient& client = State().client != nullptr ? *State().client : engine::HttpClient::Shared();
  client.Send(std::move(request),
              [deliver = std::move(deliver), label = std::move(label)](engine::HttpResult result) {
                // Read the hook now, not at send time: the login flow may have installed it meanwhile.
                if (State().network_check) State().network_check();
                const bool answered = ReportRequestEnd(result, label);
                deliver(answered ? &result : nullptr, label);
              });
}

void ApiConnection::DispatchRepeatingOnce(engine::HttpRequest request, Delivery deliver) {
  engine::HttpRequest repeat = request;
  Dispatch(std::move(request), [repeat = std::move(repeat), deliver = std::move(deliver)](
                                   const engine::HttpResult* answered, const std::string& label) mutable {
    if (answered != nullptr) return deliver(answered, label);
    engine::log::Warning("The answer of {} was lost; sending the same request once more", label);
    Dispatch(std::move(repeat), std::move(deliver));
  });
}

}  // namespace OrvikSDK
