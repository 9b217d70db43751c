/*
 * Builds the JSON for player profiles, their game entries and token pairs. UserJson gives the
 * whole record and queries the database for games and the maintenance setting, while
 * PublicUserJson works from the row alone. Both share DisplayName and AvatarAddress, so a player
 * looks the same in either form. Game entries go through EntryJson whether they are listed in a
 * profile or asked for singly.
 */
#include "services/backend/answers/user_answer.h"

#include "services/backend/auth/tokens.h"
#include "services/backend/money.h"
#include "services/backend/storage/game_store.h"
#include "services/backend/storage/settings_store.h"

namespace backend::answers {
namespace {

// Profile format version; bumped when the answer's layout changes.
constexpr std::string_view kProfileVersion = "1";

Json PlayerRole() {
  return Json{{"name", "Player"},
              {"description", "Plays the games of the launcher"},
              {"id", 1},
              {"slug", "player"},
              {"active", true}};
}

// A document stored before the depth limit existed is still handed out as it is (the client decides
// what it can read), unless it is so deep that copying and writing it could exhaust the stack.
constexpr int kMaxServedConfigDepth = 512;

// Returns null both for text that is too deep and for text that does not parse, so a client cannot
// tell these from a stored null. The depth is measured on the raw text before parsing, so no
// over-deep tree is ever built; a measured depth of 512 is still served, 513 is not.
Json StoredConfig(const std::string& text) {
  if (http::JsonDepth(text, kMaxServedConfigDepth) > kMaxServedConfigDepth) return Json(nullptr);
  Json config = Json::parse(text, nullptr, false);
  return config.is_discarded() ? Json(nullptr) : config;
}

Json EntryJson(const storage::GameEntryRow& entry) {
  // `booked` counts hundredths of a coin, so 1250 is sent as the number 12.5. The profile's own
  // coin member goes through FormatCoins instead.
  return Json{{"coin", static_cast<double>(entry.booked) / 100.0},
              {"game_slug", entry.game.slug},
              {"game_id", entry.game.id},
              {"game__name", entry.game.name},
              {"version", entry.game.version},
              {"config", StoredConfig(entry.config)}};
}

// The space is added only when both names are present: "Ann" and "Lee" give "Ann Lee", "Ann" alone
// gives "Ann" without a trailing space. With neither, the user name is shown.
std::string DisplayName(const storage::UserRow& user) {
  const std::string full_name = user.first_name.empty() || user.last_name.empty()
                                    ? user.first_name + user.last_name
                                    : user.first_name + " " + user.last_name;
  return full_name.empty() ? user.username : full_name;
}

std::string AvatarAddress(const storage::UserRow& user, std::string_view base) {
  return std::string(base) + "/media/images/avatar/" + std::to_string(user.id) + ".png";
}

}  // namespace

Json UserJson(storage::Database& db, const storage::UserRow& user, std::string_view base, bool with_games) {
  // Read even when with_games is false, because is_new is derived from it: a player without a
  // single game entry counts as new.
  const auto entries = storage::GameStore(db).EntriesOf(user.id);
  Json games = Json::array();
  if (with_games) {
    for (const auto& entry : entries)
      games.push_back(EntryJson(entry));
  }
  // Several members are constants with no stored value behind them: the gift and mail flags are
  // false, gift_date and gsm are empty, and each player has the one role from PlayerRole.
  return Json{{"id", user.id},
              {"active", user.active},
              {"is_new", entries.empty()},
              {"email", user.email},
              {"first_name", user.first_name},
              {"last_name", user.last_name},
              {"username", user.username},
              {"full_name", DisplayName(user)},
              {"image", AvatarAddress(user, base)},
              {"source", user.source},
              {"is_gift_get", false},
              {"mail_is_allowed", false},
              {"gift_date", ""},
              {"coin", FormatCoins(user.balance)},
              {"unique_id", user.unique_id},
              {"gsm", ""},
              {"roles", Json::array({PlayerRole()})},
              {"games", games},
              {"version", kProfileVersion},
              {"under_construction", storage::SettingsStore(db).Maintenance()}};
}

Json PublicUserJson(const storage::UserRow& user, std::string_view base) {
  // Adding a member here shows it to every other player, for example as the owner of a
  // collectible.
  return Json{{"id", user.id},
              {"username", user.username},
              {"full_name", DisplayName(user)},
              {"image", AvatarAddress(user, base)}};
}

Json TokensJson(std::string_view secret, const auth::TokenClaims& from, std::int64_t now) {
  // Both tokens derive from the same claims and the same `now`, so they differ only in kind and in
  // the lifetime asked for.
  return Json{{"access_token", auth::IssueSuccessor(secret, from, auth::TokenKind::Access, now,
                                                    auth::kAccessTokenLifetimeSeconds)},
              {"refresh_token", auth::IssueSuccessor(secret, from, auth::TokenKind::Refresh, now,
                                                     auth::kRefreshTokenLifetimeSeconds)}};
}

Json GameEntryJson(storage::Database& db, std::int64_t user_id, std::int64_t game_id) {
  const auto entry = storage::GameStore(db).EntryOf(user_id, game_id);
  // A player without an entry for this game gets null rather than an error.
  return entry ? EntryJson(*entry) : Json(nullptr);
}

}  // namespace backend::answers
