#include "services/backend/answers/catalogue_answer.h"
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/authentication.h"
#include "services/backend/http/list_request.h"
#include "services/backend/money.h"
#include "services/backend/storage/game_item_store.h"
#include "services/backend/storage/ledger_store.h"

#include <charconv>

namespace backend::endpoints {
namespace {

using http::Json;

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
  const auto item = id ? storage::GameItemStore(db).Find(*id) : std::nullopt;
  if (!item) {
    http::ReplyFailure(response, 404, "Game item not found");
    return;
  }
  http::ReplyJson(response, 200,
                  Json{{"success", true}, {"message", ""}, {"result", answers::GameItemJson(*item)}});
}

// Buying spends the item's price from the balance (a ledger booking without a game) and records the
// purchase; the answer carries the item.
void BuyItem(const http::Request& request, http::Response& response, http::ServiceState& state) {
  std::optional<storage::GameItemRow> item;
  std::int64_t now = 0;
  const auto user = state.Read([&](storage::Database& db) -> std::optional<storage::UserRow> {
    auto found = http::Authenticate(request, response, state, db);
    if (!found) return std::nullopt;
    const auto id = MatchedId(request);
    if (id) item = storage::GameItemStore(db).Find(*id);
    now = UnixSeconds(ServiceNow(db));
    return found;
  });
  if (!user) return;
  if (!item) {
    http::ReplyFailure(response, 404, "Game item not found");
    return;
  }
  if (!item->active) {
    http::ReplyFailure(response, 409, "Game item is not for sale");
    return;
  }
  state.Write(
      request, response,
      [user_id = user->id, item_id = item->id, price = item->amount, now](storage::Database& db) {
        const auto outcome = storage::LedgerStore(db).Book(
            {user_id, std::nullopt, -price, false, storage::BookingSource::ItemPurchase, now});
        if (outcome.booked) storage::GameItemStore(db).RecordPurchase(user_id, item_id, now);
        return outcome.booked;
      },
      [item = *item](http::Written<bool>& booked, http::Response& answer) {
        if (!booked.get()) {
          http::ReplyFailure(answer, 422, "Insufficient balance");
          return;
        }
        http::ReplyJson(
            answer, 200,
            Json{
                {"success", true}, {"message", "Game item bought"}, {"result", answers::GameItemJson(item)}});
      });
}

template <class Handler>
http::Router::Handler Reading(http::ServiceState& state, Handler handler) {
  return [&state, handler](const http::Request& request, http::Response& response) {
    state.Read([&](storage::Database& db) { handler(request, response, state, db); });
  };
}

}  // namespace

void RegisterGameItemEndpoints(http::Router& router, http::ServiceState& state) {
  router.Post("/game_item", Reading(state, ListItems));
  router.Get(R"(/game_item/(\d{1,18}))", Reading(state, FindItem));
  router.Get(R"(/game_item/buy/(\d{1,18}))",
             [&state](const http::Request& request, http::Response& response) {
               BuyItem(request, response, state);
             });
}

}  // namespace backend::endpoints
