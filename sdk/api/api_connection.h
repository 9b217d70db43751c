// The game's only client of the backend's REST API. Every operation sends its request without
// waiting and later calls `callback` with a record of the caller's chosen type T, always: after a
// transport failure the record is all defaults (`success` false), after an HTTP error status it is
// the parsed error body. Completions run on the main thread inside the HTTP client's Poll().
//
// Before each callback the network check runs (the login flow installs it; without one it is
// skipped). The log shows a request's method and path only, never tokens or full addresses.
#pragma once

#include "engine/http/http_client.h"
#include "sdk/api/request_end.h"
#include "sdk/records/join_game.h"
#include "sdk/records/list_request.h"
#include "sdk/records/record_text.h"
#include "sdk/records/room_ticket.h"

#include <chrono>
#include <functional>
#include <span>
#include <string>

namespace OrvikSDK {

class ApiConnection {
 public:
  ApiConnection() = delete;

  // The backend's base address (https, no trailing slash); set from the deployment settings.
  static inline std::string BaseURL;
  // The signing key of signed requests (its text's bytes are the key); from the deployment settings.
  static void SetSecret(std::string key);
  // Runs first in every completion; empty means there is no network check.
  static void SetNetworkCheck(std::function<void()> check);
  // The HTTP client requests go through; nullptr means the shared one.
  static void SetHttpClient(engine::HttpClient* client);
  // The clock the signing timestamp is read from; empty means the system clock. For tests.
  static void SetClock(std::function<std::chrono::system_clock::time_point()> clock);

  template <class T>
  using Callback = std::function<void(T)>;

  // GET /authenticate/me?n
  template <records::Record T>
  static void GetMe(const std::string& _access_token, Callback<T> callback) {
    Send(Request("GET", "/authenticate/me?" + std::to_string(RandomQueryNumber()),
                 {Accept(), Bearer(_access_token)}),
         std::move(callback));
  }

  // GET /health?n
  template <records::Record T>
  static void GetCurrentTime(Callback<T> callback) {
    Send(Request("GET", "/health?" + std::to_string(RandomQueryNumber()), {Accept()}), std::move(callback));
  }

  // GET /authenticate/refresh
  template <records::Record T>
  static void Refresh(const std::string& _refresh_token, Callback<T> callback) {
    Send(Request("GET", "/authenticate/refresh", {Accept(), Bearer(_refresh_token)}), std::move(callback));
  }

  // POST /game/join/<game_slug>, signed. A join that moves coins is sent once; when its answer is
  // lost (no HTTP answer: the connection failed or was cut), the identical request (same
  // timestamp, signature and body) is sent once more, and the backend answers a repeat with the
  // outcome of the first, so a booking that was made is reported as made and never made twice.
  // The callback hears the last answer (all defaults when the repeat is lost as well).
  template <records::Record T>
  static void JoinGame(const ::JoinGame& joinGame, const std::string& game_slug,
                       const std::string& _access_token, Callback<T> callback) {
    engine::HttpRequest request = JoinRequest(joinGame, game_slug, _access_token);
    if (joinGame.coin == 0) return Send(std::move(request), std::move(callback));
    DispatchRepeatingOnce(std::move(request), Deliverer(std::move(callback)));
  }

  // POST /nft/list
  template <records::Record T>
  static void ListNFTs(const ::ListRequest& _ListNFTsModel, const std::string& _access_token,
                       Callback<T> callback) {
    Send(ListRequestTo("/nft/list", _ListNFTsModel, _access_token), std::move(callback));
  }

  // POST /game_item
  template <records::Record T>
  static void GameItemList(const ::ListRequest& listRequestModel, const std::string& _access_token,
                           Callback<T> callback) {
    Send(ListRequestTo("/game_item", listRequestModel, _access_token), std::move(callback));
  }

  // GET /game_item/<id>
  template <records::Record T>
  static void FindGameItem(int game_item_id, const std::string& _access_token, Callback<T> callback) {
    Send(Request("GET", "/game_item/" + std::to_string(game_item_id),
                 {Accept(), ContentType(), Bearer(_access_token)}),
         std::move(callback));
  }

  // GET /game_item/buy/<id>, with a fresh request key in "Idempotency-Key". Like a join that moves
  // coins: when the answer is lost the identical request (same key) is sent once more, and the
  // backend answers a repeated key with the first outcome, so the item is paid for at most once.
  template <records::Record T>
  static void BuyGameItem(int game_item_id, const std::string& _access_token, Callback<T> callback) {
    DispatchRepeatingOnce(
        Request("GET", "/game_item/buy/" + std::to_string(game_item_id),
                {Accept(), ContentType(), Bearer(_access_token), {"Idempotency-Key", PurchaseKey()}}),
        Deliverer(std::move(callback)));
  }

  // POST /rooms/tickets with {"app_id":...}: a short-lived, single-use ticket for the room service of
  // that app (the game reads it as Response<RoomTicket>).
  template <records::Record T>
  static void GetRoomTicket(const std::string& app_id, const std::string& _access_token,
                            Callback<T> callback) {
    engine::HttpRequest request =
        Request("POST", "/rooms/tickets", {Accept(), ContentType(), Bearer(_access_token)});
    request.body = records::RecordText(::RoomTicketRequest{app_id});
    Send(std::move(request), std::move(callback));
  }

  // Lowercase hex of HMAC-SHA256 over the bytes of `data`, keyed with the bytes of `key`.
  static std::string HmacSHA256(std::string_view key, std::string_view data);
  // Each byte as exactly two lowercase hex digits.
  static std::string ToHexString(std::span<const unsigned char> array);
  // The signing timestamp now: Windows file time in decimal.
  static std::string Timestamp();
  // A fresh query number in [0, 99999).
  static int RandomQueryNumber();
  // A fresh purchase request key: 32 lowercase hex digits from the system's secure random source.
  static std::string PurchaseKey();

 private:
  // Runs the network check, logs the end, and passes the answer (or nothing) to `deliver`.
  using Delivery = std::function<void(const engine::HttpResult* answered, const std::string& label)>;

  static engine::HttpHeader Accept() { return {"accept", "application/json"}; }
  static engine::HttpHeader ContentType() { return {"Content-Type", "application/json"}; }
  static engine::HttpHeader Bearer(const std::string& token) { return {"Authorization", "Bearer " + token}; }
  static engine::HttpRequest Request(const char* method, const std::string& path,
                                     std::vector<engine::HttpHeader> headers);
  static engine::HttpRequest JoinRequest(const ::JoinGame& join, const std::string& game_slug,
                                         const std::string& token);
  static engine::HttpRequest ListRequestTo(const char* path, const ::ListRequest& list,
                                           const std::string& token);
  static void Dispatch(engine::HttpRequest request, Delivery deliver);
  // Dispatch, and when no answer arrives, the same request once more.
  static void DispatchRepeatingOnce(engine::HttpRequest request, Delivery deliver);

  template <records::Record T>
  static Delivery Deliverer(Callback<T> callback) {
    return [callback = std::move(callback)](const engine::HttpResult* answered, const std::string& label) {
      T answer{};
      if (answered != nullptr) LoadJsonDataCallBack(answered->body, answer, label);
      if (callback) callback(std::move(answer));
    };
  }

  template <records::Record T>
  static void Send(engine::HttpRequest request, Callback<T> callback) {
    Dispatch(std::move(request), Deliverer(std::move(callback)));
  }

  // Parses the answer text into `answer`; text that is not the record leaves it at its defaults,
  // and a member of the wrong kind keeps its default with one warning while the rest is read.
  template <records::Record T>
  static void LoadJsonDataCallBack(const std::string& text, T& answer, const std::string& label) {
    std::string reason;
    std::vector<std::string> warnings;
    if (!records::ParseRecord(text, answer, reason, &warnings)) ReportUnreadableAnswer(label, reason);
    for (const std::string& warning : warnings)
      ReportOddMember(label, warning);
  }
};

}  // namespace OrvikSDK
