// Room tickets: the game asks for one with its access token and shows it to the room server, which
// redeems it here once. The access token itself never travels over the room transport.
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/authentication.h"
#include "services/backend/http/json_reply.h"
#include "services/backend/storage/room_ticket_store.h"
#include "services/backend/storage/user_store.h"

namespace backend::endpoints {
namespace {

using http::Json;

// Longer than any ticket this service issues (43 characters), short enough to hash at once.
constexpr std::size_t kMaxTicketLength = 128;
// The room service's application identity: what its Hello may carry.
constexpr std::size_t kMaxAppIdLength = 64;

bool ValidAppId(const std::string& app_id) {
  if (app_id.empty() || app_id.size() > kMaxAppIdLength) return false;
  for (const char c : app_id) {
    if (c <= 0x20 || c >= 0x7f) return false;
  }
  return true;
}

// The text member `name` of the body, or nothing (400 sent) when it is missing or not text.
std::optional<std::string> TextMember(const Json& body, const char* name, http::Response& response) {
  const auto member = body.find(name);
  if (member == body.end() || !member->is_string()) {
    http::ReplyFailure(response, 400, std::string(name) + " must be a text");
    return std::nullopt;
  }
  return member->get<std::string>();
}

std::optional<std::string> AppIdOf(const Json& body, http::Response& response) {
  auto app_id = TextMember(body, "app_id", response);
  if (app_id && !ValidAppId(*app_id)) {
    http::ReplyFailure(response, 400, "app_id must be 1 to 64 visible characters");
    return std::nullopt;
  }
  return app_id;
}

void IssueTicket(const http::Request& request, http::Response& response, http::ServiceState& state) {
  std::int64_t now = 0;
  auth::TokenClaims claims;
  const auto user = state.Read([&](storage::Database& db) {
    now = UnixSeconds(ServiceNow(db));
    return http::Authenticate(request, response, state, db, auth::TokenKind::Access, &claims);
  });
  if (!user) return;
  const auto body = http::ReadJsonObject(request, response);
  if (!body) return;
  const auto app_id = AppIdOf(*body, response);
  if (!app_id) return;
  state.Write(
      request, response,
      [user_id = user->id, family = claims.family, app_id = *app_id, now](storage::Database& db) {
        storage::RoomTicketStore tickets(db);
        tickets.ForgetExpired(now);
        return tickets.Issue(user_id, family, app_id, now);
      },
      [now](http::Written<storage::IssuedTicket>& issued, http::Response& answer) {
        const auto& ticket = issued.get();
        http::ReplyJson(
            answer, 200,
            Json{{"success", true},
                 {"message", ""},
                 {"result", Json{{"ticket", ticket.ticket}, {"expires_in", ticket.expires_at - now}}}});
      });
}

// Called by the room server, not by players: the ticket is the credential. One refusal for a
// ticket that is unknown, spent, expired or meant for another app.
void RedeemTicket(const http::Request& request, http::Response& response, http::ServiceState& state) {
  const auto body = http::ReadJsonObject(request, response);
  if (!body) return;
  const auto ticket = TextMember(*body, "ticket", response);
  if (!ticket) return;
  const auto app_id = AppIdOf(*body, response);
  if (!app_id) return;
  // One refusal for every ticket that does not redeem.
  const auto answer = [](std::optional<storage::UserRow> user, http::Response& answered) {
    if (!user || !user->active) {
      http::ReplyFailure(answered, 401, "Room ticket invalid or expired");
      return;
    }
    http::ReplyJson(
        answered, 200,
        Json{{"success", true},
             {"message", ""},
             {"result", Json{{"user_id", std::to_string(user->id)}, {"username", user->username}}}});
  };
  // Anyone may call this: a ticket that is not stored is refused from a read connection, so made-up
  // tickets never queue for the writer.
  const bool stored =
      !ticket->empty() && ticket->size() <= kMaxTicketLength &&
      state.Read([&](storage::Database& db) { return storage::RoomTicketStore(db).Exists(*ticket); });
  if (!stored) return answer(std::nullopt, response);
  state.Write(
      request, response,
      [ticket = *ticket, app_id = *app_id](storage::Database& db) -> std::optional<storage::UserRow> {
        const auto user_id = storage::RoomTicketStore(db).Redeem(ticket, app_id, UnixSeconds(ServiceNow(db)));
        if (!user_id) return std::nullopt;
        return storage::UserStore(db).Find(*user_id);
      },
      [answer](http::Written<std::optional<storage::UserRow>>& user, http::Response& answered) {
        answer(user.get(), answered);
      });
}

}  // namespace

void RegisterRoomTicketEndpoints(http::Router& router, http::ServiceState& state) {
  router.Post("/rooms/tickets", [&state](const http::Request& request, http::Response& response) {
    IssueTicket(request, response, state);
  });
  router.Post("/rooms/tickets/redeem", [&state](const http::Request& request, http::Response& response) {
    RedeemTicket(request, response, state);
  });
}

}  // namespace backend::endpoints
