// The signed coin transaction: joins the player to the game, books the coin delta and stores the
// config document, all in one database transaction. A repeat of a signed join (same timestamp, so
// same signature) gets the first answer again and books nothing; the client relies on that when it
// re-sends a join whose answer it lost.
#include "services/backend/answers/user_answer.h"
#include "services/backend/auth/join_signature.h"
#include "services/backend/endpoints/endpoints.h"
#include "services/backend/http/authentication.h"
#include "services/backend/http/json_reply.h"
#include "services/backend/money.h"
#include "services/backend/storage/game_store.h"
#include "services/backend/storage/ledger_store.h"
#include "services/backend/storage/signed_join_store.h"

#include <atomic>
#include <variant>

namespace backend::endpoints {
namespace {

using http::Json;
using Outcome = auth::JoinOutcome;

constexpr std::string_view kOtherAccount = "Request signature already used by another account";

struct JoinBody {
  Cents coin = 0;
  std::optional<Json> config;  // nothing: keep the stored document
};

Outcome Failure(int status, std::string_view message) {
  http::Response response;
  http::ReplyFailure(response, status, message);
  return {status, std::move(response.body)};
}

Outcome Success(storage::Database& db, std::int64_t user_id, std::int64_t game_id, Cents coin) {
  return {200, Json{{"success", true},
                    {"message", coin == 0 ? "Joined" : "Transaction booked"},
                    {"result", answers::GameEntryJson(db, user_id, game_id)}}
                   .dump(-1, ' ', false, Json::error_handler_t::replace)};
}

std::variant<JoinBody, Outcome> ReadJoinBody(const http::Request& request, Cents max_credit) {
  http::Response refused;
  // The envelope is one level; the document may use the rest.
  const auto body = http::ReadJsonObject(request, refused, http::kMaxConfigDepth + 1);
  if (!body) return Outcome{refused.status, std::move(refused.body)};
  const auto coin = body->find("coin");
  if (coin == body->end() || !coin->is_number()) return Failure(400, "coin must be a number");
  const auto cents = CoinsFromNumber(coin->get<double>());
  if (!cents) return Failure(400, "coin is not a valid amount");
  if (*cents > max_credit) {
    return Failure(400, "coin is above the limit of " + FormatCoins(max_credit) + " per transaction");
  }
  JoinBody join{*cents, std::nullopt};
  // An empty object means "nothing to store"; any other value (null included) replaces the document.
  const auto config = body->find("config");
  if (config != body->end() && !(config->is_object() && config->empty())) {
    if (config->dump().size() > http::kMaxConfigBytes) {
      return Failure(400, "config is larger than " + std::to_string(http::kMaxConfigBytes / 1024) + " KiB");
    }
    join.config = std::move(*config);
  }
  return join;
}

// Books the join on the writer; the stamp is recorded with the answer in the same commit.
Outcome BookJoin(storage::Database& db, std::int64_t user_id, std::int64_t game_id, const JoinBody& join,
                 const std::string& stamp, std::int64_t sent_at, std::int64_t now) {
  static std::atomic<unsigned> bookings{0};
  // Before the stamp is looked up: another node booking the same join, or another join of this
  // player, waits here until this one has committed, and then finds its outcome.
  db.LockPlayer(user_id);
  storage::SignedJoinStore signed_joins(db);
  if (const auto first = signed_joins.Find(stamp)) {
    if (first->user_id != user_id) return Failure(403, kOtherAccount);
    return {first->status, first->answer};
  }
  if (bookings++ % 512 == 0) signed_joins.ForgetBefore(now - 2 * auth::kSignatureWindow.count() - 60);

  storage::LedgerStore ledger(db);
  Outcome outcome;
  const Cents after = ledger.Balance(user_id) + join.coin;
  if (after < 0 || after > kMaxCents) {
    outcome = Failure(422, "Insufficient balance");  // nothing changed: no entry, no config change
  } else {
    storage::GameStore games(db);
    games.EnsureEntry(user_id, game_id, now);
    if (join.coin != 0) {
      const auto booked = ledger.Book({user_id, game_id, join.coin, true, storage::BookingSource::Join, now});
      if (!booked.booked) throw storage::StorageError("balance changed inside the transaction");
    }
    if (join.config) games.SetConfig(user_id, game_id, join.config->dump());
    outcome = Success(db, user_id, game_id, join.coin);
  }
  signed_joins.Record(stamp, sent_at, {user_id, outcome.status, outcome.body});
  return outcome;
}

// Remembers the outcome for repeats and gives it as the answer.
void Answer(http::ServiceState& state, const std::string& stamp, Outcome outcome, http::Response& response) {
  if (outcome.status == 403) {
    state.Replays().Release(stamp);  // the stamp belongs to another account's recorded join
  } else {
    state.Replays().Complete(stamp, outcome);
  }
  response.status = outcome.status;
  response.set_content(std::move(outcome.body), "application/json");
}

// The join's outcome when it is known without the writer; otherwise the booking is queued to the
// writer and the request answered once its commit is durable (nothing is given then).
std::optional<Outcome> RunJoin(const http::Request& request, http::Response& response,
                               http::ServiceState& state, std::int64_t user_id, const std::string& stamp,
                               std::int64_t sent_at, std::int64_t now) {
  auto read = ReadJoinBody(request, state.MaxJoinCredit());
  if (auto* refused = std::get_if<Outcome>(&read)) return std::move(*refused);
  auto& join = std::get<JoinBody>(read);

  const std::string& slug = request.matches[1];
  std::optional<Outcome> answered;
  const auto game = state.Read([&](storage::Database& db) -> std::optional<storage::GameRow> {
    auto found = storage::GameStore(db).FindBySlug(slug);
    // A join that moves no coin and stores nothing changes nothing once the entry exists: answered
    // from a read connection, without waiting for the writer.
    if (found && join.coin == 0 && !join.config && storage::GameStore(db).HasEntry(user_id, found->id)) {
      answered = Success(db, user_id, found->id, 0);
    }
    return found;
  });
  if (!game) return Failure(404, "Game not found");
  if (answered) return answered;
  state.Write(
      request, response,
      [user_id, game_id = game->id, join = std::move(join), stamp, sent_at, now](storage::Database& db) {
        return BookJoin(db, user_id, game_id, join, stamp, sent_at, now);
      },
      [&state, stamp](http::Written<Outcome>& booked, http::Response& answer) {
        Outcome outcome;
        try {
          outcome = std::move(booked.get());
        } catch (...) {
          state.Replays().Release(stamp);  // no answer given: a retry may run it
          throw;
        }
        Answer(state, stamp, std::move(outcome), answer);
      });
  return std::nullopt;
}

void Join(const http::Request& request, http::Response& response, http::ServiceState& state) {
  TimePoint now;
  const auto user = state.Read([&](storage::Database& db) {
    now = ServiceNow(db);
    return http::Authenticate(request, response, state, db);
  });
  if (!user) return;
  const std::string stamp = request.get_header_value("x-orvik-request-timestamp");
  const auto verdict =
      auth::CheckJoinSignature(stamp, request.get_header_value("x-orvik-signature"), state.SigningKey(), now);
  if (verdict != auth::SignatureVerdict::Valid) {
    http::ReplyFailure(response, 403, auth::Describe(verdict));
    return;
  }
  const std::int64_t sent_at = UnixSeconds(*ParseFileTime(stamp));
  auto claim = state.Replays().Take(stamp, user->id, sent_at, UnixSeconds(now));
  switch (claim.verdict) {
    case auth::ReplayGuard::Verdict::OtherUser:
      http::ReplyFailure(response, 403, kOtherAccount);
      return;
    case auth::ReplayGuard::Verdict::Busy:
      response.set_header("Retry-After", "1");
      http::ReplyFailure(response, 503, "The same request is still being processed");
      return;
    case auth::ReplayGuard::Verdict::Repeat:
      response.status = claim.outcome.status;
      response.set_content(std::move(claim.outcome.body), "application/json");
      return;
    case auth::ReplayGuard::Verdict::Fresh:
      break;
  }
  std::optional<Outcome> outcome;
  try {
    outcome = RunJoin(request, response, state, user->id, stamp, sent_at, UnixSeconds(now));
  } catch (...) {
    if (!response.IsAnsweredLater()) state.Replays().Release(stamp);  // no answer given: a retry may run it
    throw;
  }
  if (outcome) Answer(state, stamp, std::move(*outcome), response);
}

}  // namespace

void RegisterJoinEndpoint(http::Router& router, http::ServiceState& state) {
  router.Post(R"(/game/join/([^/]+))", [&state](const http::Request& request, http::Response& response) {
    Join(request, response, state);
  });
}

}  // namespace backend::endpoints
