/*
 * Adds the commands that create a player and issue a bearer token, each printing a single value on
 * standard output for scripts to capture. Both open the database themselves and take the time from
 * the service clock of that database rather than from the host, so creation times and token
 * lifetimes agree with what the service sees. Parsing only fills the options; the work runs later
 * through CommandRun.
 */
#include "services/backend/admin/admin_database.h"
#include "services/backend/admin/commands.h"
#include "services/backend/auth/tokens.h"
#include "services/backend/service_clock.h"
#include "services/backend/storage/settings_store.h"
#include "services/command_line/usage.h"

#include <iostream>
#include <memory>

namespace backend::admin {
namespace {

struct UserAddOptions {
  std::string db_file;
  storage::NewUser user;
};

// The default lifetime is that of an access token. --refresh changes only the kind, so a refresh
// token gets the same lifetime unless --ttl is given.
struct TokenOptions {
  std::string db_file;
  std::int64_t user_id = 0;
  std::int64_t ttl = auth::kAccessTokenLifetimeSeconds;
  bool refresh = false;
};

int AddUser(const UserAddOptions& options) {
  auto db = OpenDatabase(options.db_file);
  std::cout << storage::UserStore(*db).Add(options.user, UnixSeconds(ServiceNow(*db))) << "\n";
  return 0;
}

int PrintToken(const TokenOptions& options) {
  auto db = OpenDatabase(options.db_file);
  // Its result is not used: it can stop the command only by throwing, and it stands before the
  // token is issued.
  RequireUser(*db, options.user_id);
  const std::int64_t now = UnixSeconds(ServiceNow(*db));
  const auto kind = options.refresh ? auth::TokenKind::Refresh : auth::TokenKind::Access;
  constexpr std::int64_t kLongest = auth::kMaxTokenLifetimeSeconds;
  // The bound applies in both directions because a negative lifetime is allowed: with now = 1000
  // and ttl = -60 the token expires at 940 and is already out of date. It also keeps now + ttl far
  // from overflow.
  if (options.ttl > kLongest || options.ttl < -kLongest) {
    throw CommandError("--ttl must be at most " + std::to_string(kLongest) + " seconds (90 days) either way");
  }
  // The claims are filled by position: user, kind, issue time, expiry, then two left empty.
  // Changing the member order in the claims type would change their meaning here.
  std::cout << auth::IssueToken(storage::SettingsStore(*db).TokenSecret(),
                                {options.user_id, kind, now, now + options.ttl, {}, {}})
            << "\n";
  return 0;
}

}  // namespace

void AddUserCommands(CLI::App& app, CommandRun& run) {
  auto* user = app.add_subcommand("user", "Player accounts");
  user->require_subcommand(1);
  auto add_options = std::make_shared<UserAddOptions>();
  auto* add = user->add_subcommand("add", "Create a player; prints the new id");
  AddDatabaseOption(*add, add_options->db_file);
  // Options left out keep the defaults of NewUser. The player<id> names in the help cannot be
  // formed here, since the id exists only once the store has added the row.
  add->add_option("--email", add_options->user.email, "E-mail address (default player<id>@switchback.local)");
  add->add_option("--username", add_options->user.username, "User name (default player<id>)");
  add->add_option("--first-name", add_options->user.first_name, "First name");
  add->add_option("--last-name", add_options->user.last_name, "Last name");
  add->callback([add_options, &run] { run = [add_options] { return AddUser(*add_options); }; });

  auto token_options = std::make_shared<TokenOptions>();
  auto* token = app.add_subcommand("token", "Issue a bearer token for a player; prints it");
  AddDatabaseOption(*token, token_options->db_file);
  token->add_option("USER", token_options->user_id, "Player id")
      ->required()
      ->check(services::PositiveNumber());
  token
      ->add_option("--ttl", token_options->ttl,
                   "Lifetime in seconds from the service clock's now (negative: already expired); at most "
                   "7776000 (90 days)")
      ->capture_default_str();
  token->add_flag("--refresh", token_options->refresh, "Issue a refresh token instead of an access token");
  token->callback([token_options, &run] { run = [token_options] { return PrintToken(*token_options); }; });
}

}  // namespace backend::admin
