// The signed coin transaction: joins the player to the game, books the coin delta and stores the
// config document, all in one database transaction.
#include "services/backend/answers/user_answer.h"
#include "services/backend/auth/join_signature.h"
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/authentication.h"
#include "services/backend/http/json_reply.h"
#include "services/backend/money.h"
#include "services/backend/storage/game_store.h"
#include "services/backend/storage/ledger_store.h"

namespace backend::endpoints {
namespace {

using http::Json;

struct JoinBody {
  Cents coin = 0;
  std::optional<Json> config;  // nothing: keep the stored document
};

std::optional<JoinBody> ReadJoinBody(const Json& body, httplib::Response& response) {
  const auto coin = body.find("coin");
  if (coin == body.end() || !coin->is_number()) {
    http::ReplyFailure(response, 400, "coin must be a number");
    return std::nullopt;
  }
  const auto cents = CoinsFromNumber(coin->get<double>());
  if (!cents) {
    http::ReplyFailure(response, 400, "coin is not a valid amount");
    return std::nullopt;
  }
  JoinBody join{*cents, std::nullopt};
  // An empty object means "nothing to store"; any other value (null included) replaces the document.
  const auto config = body.find("config");
  if (config != body.end() && !(config->is_object() && config->empty())) join.config = *config;
  return join;
}

void Join(const httplib::Request& request, httplib::Response& response, storage::Database& db,
          std::string_view signing_key) {
  const auto user = http::Authenticate(request, response, db);
  if (!user) return;
  const TimePoint now = ServiceNow(db);
  const auto verdict =
      auth::CheckJoinSignature(request.get_header_value("x-orvik-request-timestamp"),
                               request.get_header_value("x-orvik-signature"), signing_key, now);
  if (verdict != auth::SignatureVerdict::Valid) {
    http::ReplyFailure(response, 403, auth::Describe(verdict));
    return;
  }
  const auto body = http::ReadJsonObject(request, response);
  if (!body) return;
  const auto join = ReadJoinBody(*body, response);
  if (!join) return;

  storage::GameStore games(db);
  const std::string slug = request.matches[1];
  const auto game = games.FindBySlug(slug);
  if (!game) {
    http::ReplyFailure(response, 404, "Game not found");
    return;
  }

  storage::Transaction transaction(db);
  const std::int64_t at = UnixSeconds(now);
  games.EnsureEntry(user->id, game->id, at);
  if (join->coin != 0) {
    const auto outcome = storage::LedgerStore(db).Book(
        {user->id, game->id, join->coin, true, storage::BookingSource::Join, at});
    if (!outcome.booked) {
      http::ReplyFailure(response, 422, "Insufficient balance");
      return;  // the transaction rolls back: no entry, no config change
    }
  }
  if (join->config) games.SetConfig(user->id, game->id, join->config->dump());
  transaction.Commit();
  http::ReplyJson(response, 200,
                  Json{{"success", true},
                       {"message", join->coin == 0 ? "Joined" : "Transaction booked"},
                       {"result", answers::GameEntryJson(db, user->id, game->id)}});
}

}  // namespace

void RegisterJoinEndpoint(httplib::Server& server, http::ServiceState& state) {
  server.Post(
      R"(/game/join/([^/]+))", [&state](const httplib::Request& request, httplib::Response& response) {
        state.WithDatabase([&](storage::Database& db) { Join(request, response, db, state.SigningKey()); });
      });
}

}  // namespace backend::endpoints
