/*
 * Defines the commands that add a collectible and set a game's expected version. Registration
 * binds the command-line options to shared option structs and has each callback store a function
 * in `run`; the database work happens only when that function is called. Both commands check their
 * arguments before opening the database, report refusals by throwing CommandError, and print the
 * resulting id.
 */
#include "services/backend/admin/admin_database.h"
#include "services/backend/admin/commands.h"
#include "services/backend/media/pictures.h"
#include "services/backend/media/png.h"
#include "services/backend/money.h"
#include "services/backend/storage/game_store.h"
#include "services/backend/storage/nft_store.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace backend::admin {
namespace {

struct NftAddOptions {
  std::string db_file;
  std::int64_t user_id = 0;
  std::string image;
  std::string name;
  std::string amount = "0";
  std::int64_t collection_id = 1;
  bool listed = false;
};

struct SetVersionOptions {
  std::string db_file;
  std::string slug;
  std::string version;
  std::string name;
};

// Loads a whole picture into memory, checking size first, then the read, then the content.
std::string ReadPng(const std::filesystem::path& file) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  // The error is tested along with the size because a failed file_size yields no usable length.
  // The limit is 8 * 1048576 = 8388608 bytes, and a file of exactly that size passes. Checking
  // here keeps a huge file from being allocated below.
  if (error || size > (8u << 20)) throw CommandError("cannot read " + file.string() + " (at most 8 MiB)");
  std::string bytes(size, '\0');
  std::ifstream in(file, std::ios::binary);
  // Fails when fewer bytes arrive than were measured, for instance when the file shrank in
  // between.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
    throw CommandError("cannot read " + file.string());
  if (!media::IsPng(bytes)) throw CommandError(file.string() + " is not a PNG picture");
  return bytes;
}

// Price and picture are settled before the database is opened, so a bad argument does not create a
// database file.
int AddNft(const NftAddOptions& options) {
  const auto amount = ParseCoins(options.amount);
  // Zero is a valid price and the default; negative amounts are refused along with unreadable
  // ones.
  if (!amount || *amount < 0)
    throw CommandError("--amount must be a decimal number of coins, not " + options.amount);
  storage::NewNft nft;
  nft.owner_id = options.user_id;
  nft.collection_id = options.collection_id;
  nft.name = options.name;
  nft.amount = *amount;
  nft.is_listed = options.listed;
  std::error_code error;
  // The file test comes first, so an existing file whose name looks like a colour is read as a
  // file. With the error code, a failed lookup counts as "not a file" and falls through to the
  // colour test instead of throwing.
  if (std::filesystem::is_regular_file(options.image, error)) {
    // A picture of one's own serves both variants.
    nft.picture = ReadPng(options.image);
    nft.picture_nonbg = nft.picture;
  } else if (const auto colour = media::ParseColour(options.image)) {
    auto pictures = media::DrawSkin(*colour);
    nft.picture = std::move(pictures.with_background);
    nft.picture_nonbg = std::move(pictures.background_free);
    // Only drawn skins get attributes. The text has already parsed as a colour here; for #3366cc
    // the result is [{"trait_type":"colour","value":"#3366cc"}].
    nft.attributes = R"([{"trait_type":"colour","value":")" + options.image + R"("}])";
  } else {
    throw CommandError("IMAGE must be a PNG file or a colour like #3366cc: " + options.image);
  }
  auto db = OpenDatabase(options.db_file);
  // Called for its exception alone: an unknown owner stops the command before anything is added.
  RequireUser(*db, options.user_id);
  storage::NftStore store(*db);
  if (!store.Collection(options.collection_id)) {
    throw CommandError("no collection " + std::to_string(options.collection_id));
  }
  std::cout << store.Add(nft) << "\n";
  return 0;
}

int SetVersion(const SetVersionOptions& options) {
  if (options.slug.empty()) throw CommandError("SLUG must not be empty");
  auto db = OpenDatabase(options.db_file);
  std::cout << storage::GameStore(*db).SetVersion(options.slug, options.version, options.name).id << "\n";
  return 0;
}

}  // namespace

void AddCatalogueCommands(CLI::App& app, CommandRun& run) {
  auto* nft = app.add_subcommand("nft", "Collectibles");
  nft->require_subcommand(1);
  // The parser writes into this struct after the function has returned, so the callback shares
  // ownership to keep it alive until the command has run.
  auto nft_options = std::make_shared<NftAddOptions>();
  auto* add = nft->add_subcommand("add", "Give a player a new collectible; prints its id");
  AddDatabaseOption(*add, nft_options->db_file);
  add->add_option("USER", nft_options->user_id, "Owner's player id")->required();
  add->add_option("IMAGE", nft_options->image, "A PNG file, or a colour (#rrggbb) to draw the skin in")
      ->required();
  add->add_option("--name", nft_options->name, "Name (default \"Skin #<id>\")");
  add->add_option("--amount", nft_options->amount, "Price in coins")->capture_default_str();
  add->add_option("--collection", nft_options->collection_id, "Collection id")->capture_default_str();
  add->add_flag("--listed", nft_options->listed, "Put it up for sale (is_listed true)");
  // Parsing only records what to do. `run` is captured by reference and must outlive the parse,
  // while the stored function holds its own share of the options.
  add->callback([nft_options, &run] { run = [nft_options] { return AddNft(*nft_options); }; });

  auto* game = app.add_subcommand("game", "Games");
  game->require_subcommand(1);
  auto version_options = std::make_shared<SetVersionOptions>();
  auto* set_version = game->add_subcommand(
      "set-version", "Set the app version the backend expects (creates the game); prints its id");
  AddDatabaseOption(*set_version, version_options->db_file);
  set_version->add_option("SLUG", version_options->slug, "The game's slug (letters, digits, . _ -; up to 64)")
      ->required()
      ->check(CLI::Validator(
          [](const std::string& slug) {
            // "my-game_1.2" passes; "my game" fails on the space, and 65 characters fail on
            // length.
            const bool plain = !slug.empty() && slug.size() <= 64 &&
                               slug.find_first_not_of(
                                   "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                   "0123456789._-") == std::string::npos;
            // For a CLI11 validator an empty text means the value is accepted; other text is the
            // error shown.
            return plain ? std::string() : std::string("a slug has 1 to 64 letters, digits, '.', '_' or '-'");
          },
          "SLUG"));
  set_version->add_option("VERSION", version_options->version, "Expected app version text")->required();
  set_version->add_option("--name", version_options->name, "Display name (default: the slug, or unchanged)");
  set_version->callback(
      [version_options, &run] { run = [version_options] { return SetVersion(*version_options); }; });
}

}  // namespace backend::admin
