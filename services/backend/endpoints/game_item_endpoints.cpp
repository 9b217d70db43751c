#include "services/backend/answers/catalogue_answer.h"
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/authentication.h"
#include "services/backend/http/list_request.h"
#include "services/backend/money.h"
#include "services/backend/storage/game_item_store.h"
#include "services/backend/storage/keyed_purchase_store.h"
#include "services/backend/storage/ledger_store.h"

#include <charconv>

namespace backend::endpoints {
namespace {

using http::Json;

// Gives the route's first capture as a number, or nothing unless the whole text parses. The routes
// here capture at most 18 digits, and 999999999999999999 is below the int64 limit of about
// 9.22e18, so their ids cannot overflow.
std::optional<std::int64_t> MatchedId(const http::Request& request) {
  const std::string text = request.matches[1];
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

void ListItems(const http::Request& request, http::Response& response, http::ServiceState& state,
               storage::Database& db) {
  if (!http::Authenticate(request, response, state, db)) return;
  const auto body = http::ReadJsonObject(request, response);
  if (!body) return;
  const auto parsed = http::ParseListRequest(*body, storage::GameItemStore::Columns());
  if (!parsed.query) {
    http::ReplyFailure(response, 400, parsed.error);
    return;
  }
  const auto page = storage::GameItemStore(db).List(*parsed.query);
  Json result = Json::array();
  for (const auto& item : page.rows)
    result.push_back(answers::GameItemJson(item));
  http::ReplyJson(
      response, 200,
      Json{{"success", true}, {"message", ""}, {"total_count", page.total_count}, {"result", result}});
}

void FindItem(const http::Request& request, http::Response& response, http::ServiceState& state,
              storage::Database& db) {
  if (!http::Authenticate(request, response, state, db)) return;
  const auto id = MatchedId(request);
  // An id that does not parse and an id without a row end in the same 404.
  const auto item = id ? storage::GameItemStore(db).Find(*id) : std::nullopt;
  if (!item) {
    http::ReplyFailure(response, 404, "Game item not found");
    return;
  }
  http::ReplyJson(response, 200,
                  Json{{"success", true}, {"message", ""}, {"result", answers::GameItemJson(*item)}});
}

// What a purchase answers: a status and the JSON body, kept whole for a keyed repeat.
struct PurchaseOutcome {
  int status = 200;
  std::string body;
};

PurchaseOutcome PurchaseFailure(int status, std::string_view message) {
  http::Response response;
  http::ReplyFailure(response, status, message);
  return {status, std::move(response.body)};
}

// The client's request key: the same key on a repeat means "the same purchase".
constexpr std::string_view kPurchaseKeyHeader = "Idempotency-Key";
constexpr std::size_t kMaxPurchaseKeyLength = 128;

bool ValidPurchaseKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxPurchaseKeyLength) return false;
  for (const char c : key) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain && c != '-' && c != '_' && c != '.' && c != ':') return false;
  }
  return true;
}

// On the writer: the item is read again here, inside the write that books it, so the price paid is
// the price at the moment of booking. With a key, a repeat gets the first outcome and books nothing.
PurchaseOutcome BookPurchase(storage::Database& db, std::int64_t user_id, std::int64_t item_id,
                             const std::optional<std::string>& key, std::int64_t now) {
  // Before the key is looked up: a second purchase of the player waits for this one's commit, then
  // finds its key (and its balance) as this one left them.
  db.LockPlayer(user_id);
  storage::KeyedPurchaseStore keyed(db);
  if (key) {
    if (const auto first = keyed.Find(user_id, *key)) {
      if (first->item_id != item_id)
        return PurchaseFailure(422, "Idempotency-Key was already used for another game item");
      return {first->status, first->answer};
    }
  }
  PurchaseOutcome outcome;
  const auto item = storage::GameItemStore(db).Find(item_id);
  if (!item) {
    outcome = PurchaseFailure(404, "Game item not found");
  } else if (!item->active) {
    outcome = PurchaseFailure(409, "Game item is not for sale");
  } else {
    const auto booking = storage::LedgerStore(db).Book(
        {user_id, std::nullopt, -item->amount, false, storage::BookingSource::ItemPurchase, now});
    if (booking.booked) {
      storage::GameItemStore(db).RecordPurchase(user_id, item->id, now);
      outcome = {
          200,
          Json{{"success", true}, {"message", "Game item bought"}, {"result", answers::GameItemJson(*item)}}
              .dump(-1, ' ', false, Json::error_handler_t::replace)};
    } else {
      outcome = PurchaseFailure(422, "Insufficient balance");
    }
  }
  if (key) {
    keyed.ForgetOld(now);
    keyed.Record(user_id, *key, now, {item_id, outcome.status, outcome.body});
  }
  return outcome;
}

// Buying spends the item's price from the balance (a ledger booking without a game) and records the
// purchase; the answer carries the item. A request without a key is booked every time it arrives.
void BuyItem(const http::Request& request, http::Response& response, http::ServiceState& state) {
  std::optional<std::string> key;
  if (request.has_header(kPurchaseKeyHeader)) {
    key = request.get_header_value(kPurchaseKeyHeader);
    if (!ValidPurchaseKey(*key)) {
      http::ReplyFailure(response, 400,
                         "Idempotency-Key must be 1 to 128 letters, digits, '-', '_', '.' or ':'");
      return;
    }
  }
  const auto id = MatchedId(request);
  bool known = false;
  std::int64_t now = 0;
  const auto user = state.Read([&](storage::Database& db) -> std::optional<storage::UserRow> {
    auto found = http::Authenticate(request, response, state, db);
    if (!found) return std::nullopt;
    known = id && storage::GameItemStore(db).Find(*id).has_value();
    now = UnixSeconds(ServiceNow(db));
    return found;
  });
  if (!user) return;
  // An unknown item is answered without the writer; a keyed request is answered by its record,
  // which may name an item that is gone by now.
  if (!id || (!known && !key)) {
    http::ReplyFailure(response, 404, "Game item not found");
    return;
  }
  state.Write(
      request, response,
      [user_id = user->id, item_id = *id, key, now](storage::Database& db) {
        return BookPurchase(db, user_id, item_id, key, now);
      },
      [](http::Written<PurchaseOutcome>& booked, http::Response& answer) {
        auto& outcome = booked.get();
        answer.status = outcome.status;
        answer.set_content(std::move(outcome.body), "application/json");
      });
}

// Adapts a function that needs a database to the router's handler form. The handler is copied into
// the lambda, while state is held by reference and must outlive the router.
template <class Handler>
http::Router::Handler Reading(http::ServiceState& state, Handler handler) {
  return [&state, handler](const http::Request& request, http::Response& response) {
    state.Read([&](storage::Database& db) { handler(request, response, state, db); });
  };
}

}  // namespace

void RegisterGameItemEndpoints(http::Router& router, http::ServiceState& state) {
  router.Post("/game_item", Reading(state, ListItems));
  // This pattern wants digits right after the slash, so it cannot catch /game_item/buy/5, and the
  // order of the two registrations does not matter.
  router.Get(R"(/game_item/(\d{1,18}))", Reading(state, FindItem));
  router.Get(R"(/game_item/buy/(\d{1,18}))",
             [&state](const http::Request& request, http::Response& response) {
               BuyItem(request, response, state);
             });
}

}  // namespace backend::endpoints
