/*
 * Runs the real backend program as a child process and steers it for tests. The constructor
 * settles on a database, starts the service on it and then reads back the address it listens on.
 * Most helpers change state by running the same program again as a short admin command on that
 * database, not by calling the service. RoomTicket is the exception: it asks the running service
 * over HTTP, with an access token such as Token returns.
 */
#include "support/backend_process.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>
#include <stdexcept>

#include "support/postgres_process.h"

namespace test_support {

// Unset and empty both mean SQLite. An unknown name throws, so a misspelt setting cannot quietly
// test the wrong store.
Store StoreUnderTest() {
  const char* named = std::getenv("SWITCHBACK_TEST_STORE");
  const std::string store = named == nullptr ? "" : named;
  if (store.empty() || store == "sqlite") return Store::SqliteFile;
  if (store == "postgres") return Store::Postgres;
  throw std::runtime_error("SWITCHBACK_TEST_STORE must be sqlite or postgres, not " + store);
}

std::string FreshPostgresDatabase() {
  // One server for the whole program: starting a cluster takes seconds, a database a fraction of one.
  static std::mutex mutex;
  static std::unique_ptr<PostgresProcess> server;
  static int created = 0;
  // Held through the first start and the count, so parallel callers share one server and get
  // different names: backend_1, then backend_2. If the start throws, server stays null and the
  // next call tries again.
  std::lock_guard lock(mutex);
  if (!server) server = std::make_unique<PostgresProcess>();
  return server->CreateDatabase("backend_" + std::to_string(++created));
}

// Returns whatever --db takes: a database on the shared server, or a file path. The folder and
// file name play no part under Postgres.
std::string FreshDatabase(const std::filesystem::path& folder, const std::string& file_name) {
  return StoreUnderTest() == Store::Postgres ? FreshPostgresDatabase() : (folder / file_name).string();
}

std::filesystem::path BackendBinary() {
  const char* dir = std::getenv("SWITCHBACK_TEST_BIN_DIR");
  // Empty is refused too, since it would otherwise give a path relative to the current directory.
  if (dir == nullptr || *dir == '\0') throw std::runtime_error("SWITCHBACK_TEST_BIN_DIR is not set");
  return std::filesystem::path(dir) / "switchback-backend";
}

CommandResult RunBackend(const std::vector<std::string>& args,
                         const std::vector<std::string>& env_overrides) {
  return RunProgram(BackendBinary(), args, env_overrides);
}

// Port 0 lets the system pick a free port, so parallel tests do not collide. Reads db_, which must
// be set before this is called.
std::vector<std::string> BackendProcess::ServeArguments() const {
  std::vector<std::string> args = {"serve", "--db", db_, "--host", host_, "--port", "0"};
  args.insert(args.end(), options_.serve_args.begin(), options_.serve_args.end());
  if (!options_.verified_scores) args.push_back("--unverified-scores");
  return args;
}

// An explicit db wins over db_file, and a fresh database is made only when neither is given.
// Passing the same db or db_file to a second process lets it carry on with the first one's data.
BackendProcess::BackendProcess(BackendOptions options) : options_(std::move(options)) {
  if (!options_.db.empty()) {
    db_ = options_.db;
  } else if (!options_.db_file.empty()) {
    db_ = options_.db_file.string();
  } else {
    db_ = FreshDatabase(folder_.Path(), "backend.db");
  }
  service_ = std::make_unique<ListeningProcess>(
      BackendBinary(), ServeArguments(),
      std::vector<std::string>{"SWITCHBACK_SIGNING_KEY=" + options_.signing_key},
      folder_.Path() / "service.log", options_.start_timeout, "the backend");
  // Known only once the service is listening, as the system chose the port.
  base_url_ = service_->Url();
  port_ = service_->Port();
}

// A test may have stopped or killed the service already, so stopping it again has to be harmless.
BackendProcess::~BackendProcess() {
  Stop();
}

bool BackendProcess::Running() {
  return service_->Running();
}

int BackendProcess::Stop() {
  return service_->Stop();
}

void BackendProcess::Kill() {
  service_->Kill();
}

std::string BackendProcess::ServiceLog() const {
  return service_->Log();
}

// Hands back the result even when the command fails, for tests that expect a failure; Checked is
// the variant that throws. It needs only db_, not a running service.
CommandResult BackendProcess::Admin(std::vector<std::string> args) const {
  args.push_back("--db");
  args.push_back(db_);
  return RunBackend(args);
}

CommandResult BackendProcess::Checked(std::vector<std::string> args) const {
  std::string shown;
  // Copied for the error message before args is moved away.
  for (const auto& arg : args)
    shown += " " + arg;
  auto result = Admin(std::move(args));
  if (result.exit_code != 0) {
    throw std::runtime_error("switchback-backend" + shown + " failed (" + std::to_string(result.exit_code) +
                             "): " + result.err);
  }
  return result;
}

std::int64_t BackendProcess::AddUser(const std::string& email) const {
  std::vector<std::string> args = {"user", "add"};
  if (!email.empty()) args.insert(args.end(), {"--email", email});
  // stoll stops at the first character that is not a digit, so the newline after the id does no
  // harm; output without a number throws.
  return std::stoll(Checked(args).out);
}

std::string BackendProcess::Token(std::int64_t user_id, std::optional<std::int64_t> ttl_seconds) const {
  std::vector<std::string> args = {"token", std::to_string(user_id)};
  // Without a value the flag is left out, and the program's own default lifetime applies.
  if (ttl_seconds) args.insert(args.end(), {"--ttl", std::to_string(*ttl_seconds)});
  auto lines = Checked(args).Lines();
  return lines.empty() ? std::string() : lines.front();
}

std::string BackendProcess::AddCoins(std::int64_t user_id, std::string_view amount) const {
  auto lines = Checked({"coins", std::to_string(user_id), std::string(amount)}).Lines();
  return lines.empty() ? std::string() : lines.front();
}

std::vector<std::string> BackendProcess::Ledger(std::int64_t user_id, const std::string& game_slug) const {
  std::vector<std::string> args = {"ledger", std::to_string(user_id)};
  if (!game_slug.empty()) args.insert(args.end(), {"--game", game_slug});
  return Checked(args).Lines();
}

void BackendProcess::SetGameVersion(const std::string& slug, const std::string& version) const {
  Checked({"game", "set-version", slug, version});
}

void BackendProcess::SetMaintenance(bool on) const {
  Checked({"maintenance", on ? "on" : "off"});
}

void BackendProcess::SetClockOffset(std::int64_t seconds) const {
  Checked({"clock", "--offset", std::to_string(seconds)});
}

std::int64_t BackendProcess::AddNft(std::int64_t user_id, const std::string& image) const {
  return std::stoll(Checked({"nft", "add", std::to_string(user_id), image}).out);
}

namespace {
// libcurl may deliver the answer in several pieces, so each is appended. Returning any other
// number than the bytes received would abort the transfer.
size_t AppendTo(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}
}  // namespace

std::string BackendProcess::RoomTicket(const std::string& access_token, const std::string& app_id) const {
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("libcurl did not start");
  const std::string url = base_url_ + "/rooms/tickets";
  // app_id goes in unescaped, so it must not contain quotes or backslashes.
  const std::string body = "{\"app_id\":\"" + app_id + "\"}";
  const std::string bearer = "Authorization: Bearer " + access_token;
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  headers = curl_slist_append(headers, bearer.c_str());
  std::string answer;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  // Makes the request a POST. libcurl keeps only the pointer, so body must live until the transfer
  // is over.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendTo);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  // The result is kept and judged after the clean-up, so a failure does not leak the handle or the
  // headers. Status stays 0 if no response came.
  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  // The answer is {"success":true,"message":"","result":{"ticket":"...","expires_in":120}}.
  const std::string key = "\"ticket\":\"";
  const auto at = answer.find(key);
  // A missing key passes its npos on to end, so one test below covers both a missing and an
  // unclosed ticket. In the answer above the key starts at 39 and is 10 long, so the value starts
  // at 49; with its closing quote at 52, the length is 52 - 39 - 10 = 3.
  const auto end = at == std::string::npos ? at : answer.find('"', at + key.size());
  if (code != CURLE_OK || status != 200 || end == std::string::npos)
    throw std::runtime_error("no room ticket: HTTP " + std::to_string(status) + " " + answer);
  return answer.substr(at + key.size(), end - at - key.size());
}

}  // namespace test_support
