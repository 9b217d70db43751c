/*
 * Defines the commands that change a player's balance and list the bookings behind it. As with the
 * other admin commands, parsing only fills an option struct and stores the work in `run`. Both
 * commands open the database and confirm the user before they touch the ledger, and amounts pass
 * through ParseCoins on the way in and FormatCoins on the way out.
 */
#include "services/backend/admin/admin_database.h"
#include "services/backend/admin/commands.h"
#include "services/backend/money.h"
#include "services/backend/service_clock.h"
#include "services/backend/storage/game_store.h"
#include "services/backend/storage/ledger_store.h"

#include <iostream>
#include <memory>

namespace backend::admin {
namespace {

struct CoinsOptions {
  std::string db_file;
  std::int64_t user_id = 0;
  std::string amount;
};

struct LedgerOptions {
  std::string db_file;
  std::int64_t user_id = 0;
  std::string game_slug;
  bool long_form = false;
};

// Parses the amount before opening the database, so a malformed one is refused without touching
// the file.
int AddCoins(const CoinsOptions& options) {
  const auto amount = ParseCoins(options.amount);
  if (!amount)
    throw CommandError("AMOUNT must be a decimal number with at most two decimals: " + options.amount);
  auto db = OpenDatabase(options.db_file);
  RequireUser(*db, options.user_id);
  // Opened before the booking so that the booking belongs to it; Commit below is reached only when
  // the amount was booked.
  storage::Transaction transaction(*db);
  const auto outcome =
      storage::LedgerStore(*db).Book({options.user_id, std::nullopt, *amount, false,
                                      storage::BookingSource::Admin, UnixSeconds(ServiceNow(*db))});
  // A booking can be refused because of the balance, for instance when a negative amount is too
  // large. The throw leaves before Commit, and the message gives both figures.
  if (!outcome.booked) {
    throw CommandError("balance " + FormatCoins(outcome.balance) + " cannot take " + FormatCoins(*amount));
  }
  transaction.Commit();
  std::cout << FormatCoins(outcome.balance) << "\n";
  return 0;
}

int PrintLedger(const LedgerOptions& options) {
  auto db = OpenDatabase(options.db_file);
  RequireUser(*db, options.user_id);
  // Stays empty without --game, which asks for bookings regardless of game. An unknown slug is an
  // error, so a typing mistake is not taken for an empty ledger.
  std::optional<std::int64_t> game_id;
  if (!options.game_slug.empty()) {
    const auto game = storage::GameStore(*db).FindBySlug(options.game_slug);
    if (!game) throw CommandError("no game " + options.game_slug);
    game_id = game->id;
  }
  for (const auto& entry : storage::LedgerStore(*db).Entries(options.user_id, game_id)) {
    // The short form prints the amount alone and skips the detailed line.
    if (!options.long_form) {
      std::cout << FormatCoins(entry.amount) << "\n";
      continue;
    }
    // A booking without a game prints "-", so every line keeps six non-shifting columns for
    // scripts that split on tabs.
    std::cout << entry.id << '\t' << FormatUtcDate(TimePoint(std::chrono::seconds(entry.booked_at))) << '\t'
              << FormatCoins(entry.amount) << '\t' << (entry.game_slug.empty() ? "-" : entry.game_slug)
              << '\t' << (entry.is_signed ? "signed" : "unsigned") << '\t' << entry.source << "\n";
  }
  return 0;
}

}  // namespace

void AddCoinCommands(CLI::App& app, CommandRun& run) {
  // Shared with the callback because parsing fills it after this function has returned.
  auto coins_options = std::make_shared<CoinsOptions>();
  auto* coins = app.add_subcommand(
      "coins", "Add AMOUNT (may be negative) to a player's balance; prints the new balance");
  AddDatabaseOption(*coins, coins_options->db_file);
  coins->add_option("USER", coins_options->user_id, "Player id")->required();
  coins->add_option("AMOUNT", coins_options->amount, "Decimal amount, e.g. 100, -2.5")->required();
  coins->callback([coins_options, &run] { run = [coins_options] { return AddCoins(*coins_options); }; });

  auto ledger_options = std::make_shared<LedgerOptions>();
  auto* ledger = app.add_subcommand("ledger", "Print a player's booked amounts, oldest first, one per line");
  AddDatabaseOption(*ledger, ledger_options->db_file);
  ledger->add_option("USER", ledger_options->user_id, "Player id")->required();
  ledger->add_option("--game", ledger_options->game_slug, "Only the bookings made through this game");
  ledger->add_flag("--long", ledger_options->long_form,
                   "Tab-separated lines: id, UTC time, amount, game slug or -, signed|unsigned, source");
  // Replaces `run` with the listing; nothing is read from the database during parsing.
  ledger->callback(
      [ledger_options, &run] { run = [ledger_options] { return PrintLedger(*ledger_options); }; });
}

}  // namespace backend::admin
