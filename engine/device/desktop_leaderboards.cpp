/*
 * Turns sign-in, score loading and score reporting into JSON requests to the leaderboard backend,
 * and the answers back into callbacks. Requests are built by Request(), and their completions
 * parse the body and let FailureOf() decide between success and an error text. Reports share one
 * kept value and proof per board: a new report takes them out, and a failed completion may put
 * them back. A completion can run after the service is destroyed, so those that touch members
 * check alive_ first.
 */
#include "engine/device/desktop_leaderboards.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

#include "engine/core/log.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Board ids go into the path: only the characters the backend allows, so nothing else can reach it.
bool PlainId(const std::string& id) {
  // Plain range comparisons give the same result under any locale and for negative char values,
  // unlike isalnum.
  return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
}

// Why a request did not give a successful JSON answer ("" when it did).
std::string FailureOf(const HttpResult& result, const Json& body) {
  // The outcome is tested first, since status and body only mean something for an answered
  // request.
  if (result.outcome != HttpOutcome::Answered)
    return std::string("not reachable (") + HttpOutcomeName(result.outcome) + ")";
  // A body that failed to parse arrives here as a discarded value, which is not an object, so the
  // member lookups below run on objects only.
  if (!body.is_object()) return "unreadable answer (status " + std::to_string(result.status) + ")";
  if (result.status != 200 || body.value("success", false) != true) {
    const auto message = body.find("message");
    return "refused (status " + std::to_string(result.status) + ")" +
           (message != body.end() && message->is_string() ? ": " + message->get<std::string>() : "");
  }
  return {};
}

// A row needs an integer rank and value; without them it gives nullopt and LoadScores leaves it
// out while keeping the others. Text members are optional and become "" when missing or not
// strings.
std::optional<LeaderboardScore> ScoreFrom(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  LeaderboardScore score;
  const auto text = [&row](const char* name) {
    const auto member = row.find(name);
    return member != row.end() && member->is_string() ? member->get<std::string>() : std::string();
  };
  const auto rank = row.find("rank");
  const auto value = row.find("value");
  if (rank == row.end() || !rank->is_number_integer() || value == row.end() || !value->is_number_integer())
    return std::nullopt;
  score.rank = rank->get<int>();
  score.value = value->get<std::int64_t>();
  score.userId = text("user_id");
  score.displayName = text("display_name");
  score.formattedValue = text("formatted_value");
  if (score.formattedValue.empty()) score.formattedValue = std::to_string(score.value);
  score.date = text("date");
  return score;
}

// Answers that need no request still come from a later Poll(), like every other answer: a request
// with no address is refused at once and its completion runs at the next Poll().
void AnswerLater(HttpClient& http, std::function<void()> answer) {
  http.Send({}, [answer = std::move(answer)](HttpResult) { answer(); });
}

// Unpadded base64url, as the backend reads a replay.
std::string Base64Url(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // The exact unpadded length: 1 byte gives 2 characters, 2 give 3, 3 give 4, 4 give 6.
  out.reserve((bytes.size() * 4 + 2) / 3);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The cast to uint8_t comes before the shift because a signed char of 0x80 or more would
    // sign-extend and overwrite the other bytes' bits.
    const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                       static_cast<uint8_t>(bytes[i + 2]);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One byte left: its 8 bits fill two characters, the low 4 bits of the second being zero. 0xFF
  // gives indexes 63 and 48, "_w".
  if (i + 1 == bytes.size()) {
    const uint32_t n = static_cast<uint8_t>(bytes[i]) << 16;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
  } else if (i + 2 == bytes.size()) {
    // Two bytes left: 16 bits fill three characters, the last padded with 2 zero bits. 0xFF 0xFF
    // gives 63, 63, 60, "__8".
    const uint32_t n = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
  }
  return out;
}

}  // namespace

DesktopLeaderboards::DesktopLeaderboards(HttpClient& http, DesktopLeaderboardsOptions options)
    : http_(http), options_(std::move(options)) {
  // Out-of-range settings are pulled to the nearest bound: 0 becomes 1, 500 becomes 100.
  options_.listLimit = std::clamp(options_.listLimit, 1, 100);
}

DesktopLeaderboards::~DesktopLeaderboards() {
  *alive_ = false;
}

HttpRequest DesktopLeaderboards::Request(std::string method, const std::string& path,
                                         std::string body) const {
  HttpRequest request;
  request.method = std::move(method);
  // Calling an empty std::function throws, so an unset baseUrl or accessToken counts as "".
  request.url = (options_.baseUrl ? options_.baseUrl() : std::string()) + path;
  request.headers.push_back(
      {"Authorization", "Bearer " + (options_.accessToken ? options_.accessToken() : "")});
  request.headers.push_back({"Accept", "application/json"});
  // Must be tested before the body is moved into the request below.
  if (!body.empty()) request.headers.push_back({"Content-Type", "application/json"});
  request.body = std::move(body);
  return request;
}

void DesktopLeaderboards::Authenticate(SignedIn done) {
  // Without a token the state drops to signed out at once; with one, authenticated_ keeps its
  // earlier value until the answer arrives.
  const std::string token = options_.accessToken ? options_.accessToken() : "";
  if (token.empty()) {
    authenticated_ = false;
    log::Info("leaderboards: no token, not signed in");
    AnswerLater(http_, [done] {
      if (done) done(false);
    });
    return;
  }
  // The profile answer proves the token; its fresh token pair is not ours to keep.
  std::weak_ptr<bool> alive = alive_;
  http_.Send(Request("GET", "/authenticate/me"), [this, alive, done](HttpResult result) {
    const bool ok = FailureOf(result, Json::parse(result.body, nullptr, false)).empty();
    if (!alive.expired()) authenticated_ = ok;
    // The caller is told even when the service is gone; only the member write above depends on it.
    if (done) done(ok);
  });
}

void DesktopLeaderboards::LoadScores(const std::string& id, Loaded done) {
  if (!PlainId(id)) {
    AnswerLater(http_, [done] {
      if (done) done({false, "not a leaderboard id", {}, std::nullopt});
    });
    return;
  }
  // The completion captures no `this`, so it needs no alive_ check.
  http_.Send(Request("GET", "/leaderboards/" + id + "?limit=" + std::to_string(options_.listLimit)),
             [done](HttpResult result) {
               LeaderboardLoad load;
               const Json body = Json::parse(result.body, nullptr, false);
               load.error = FailureOf(result, body);
               const auto rows = body.is_object() ? body.find("result") : Json::const_iterator{};
               // The error test must come first: for a body that is not an object, `rows` is a
               // default iterator that must not be compared, and FailureOf has already set the
               // error.
               if (load.error.empty() && (rows == body.end() || !rows->is_array()))
                 load.error = "unreadable answer";
               if (load.error.empty()) {
                 load.ok = true;
                 // The player's pending value is optional: if absent or not an integer, ownPending
                 // stays unset and the load still succeeds.
                 if (const auto pending = body.find("pending");
                     pending != body.end() && pending->is_object() && pending->contains("value") &&
                     (*pending)["value"].is_number_integer())
                   load.ownPending = (*pending)["value"].get<std::int64_t>();
                 for (const Json& row : *rows)
                   if (auto score = ScoreFrom(row)) load.scores.push_back(std::move(*score));
               }
               if (done) done(std::move(load));
             });
}

void DesktopLeaderboards::ReportScore(std::int64_t value, const std::string& id, Reported done) {
  ReportScoreWithProof(value, id, {}, std::move(done));
}

void DesktopLeaderboards::ReportScoreWithProof(std::int64_t value, const std::string& id, std::string proof,
                                               Reported done) {
  // Refusing negative values also supports the completion below, where a new unsent_ entry starts
  // at 0.
  if (!PlainId(id) || value < 0) {
    AnswerLater(http_, [done] {
      if (done) done(false);
    });
    return;
  }
  // The kept report is merged into this one. With 900 kept and 700 new, 900 goes out with its own
  // proof; with 500 kept, 700 goes out with the new proof. The entry is erased before sending, so
  // a success leaves nothing behind and a failure stores the merged value again.
  if (const auto unsent = unsent_.find(id); unsent != unsent_.end()) {
    if (unsent->second > value) {
      value = unsent->second;
      proof = unsentProof_[id];
    }
    unsent_.erase(unsent);
    unsentProof_.erase(id);
  }
  std::weak_ptr<bool> alive = alive_;
  Json body{{"value", value}};
  if (!proof.empty()) body["replay"] = Base64Url(proof);
  http_.Send(Request("POST", "/leaderboards/" + id + "/scores", body.dump()),
             [this, alive, id, value, proof = std::move(proof), done](HttpResult result) {
               const std::string failure = FailureOf(result, Json::parse(result.body, nullptr, false));
               if (!failure.empty()) {
                 log::Warning("leaderboards: report to {} failed: {}", id, failure);
                 // A refusal of the value itself would fail again; anything else is sent once more later.
                 const bool refusedValue = result.outcome == HttpOutcome::Answered && result.status == 400;
                 if (!alive.expired() && !refusedValue) {
                   auto& kept = unsent_[id];
                   // Another report to this board may have failed while this one was in flight, so
                   // a lower value must not replace the kept one. On a first failure `kept` is 0,
                   // and >= lets even a score of 0 store its proof.
                   if (value >= kept) {
                     kept = value;
                     unsentProof_[id] = proof;
                   }
                 }
               }
               // Reports the fate of the request sent, which may have carried the kept value
               // instead of the caller's.
               if (done) done(failure.empty());
             });
}

// Sends no request, and the id is passed on as given; without showBoard the call only logs.
void DesktopLeaderboards::ShowLeaderboardUI(const std::string& id) {
  if (options_.showBoard)
    options_.showBoard(id);
  else
    log::Info("leaderboard view: nothing to show {} with", id);
}

}  // namespace engine
