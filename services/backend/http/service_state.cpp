/*
 * Builds the shared state in member order: the settings come first, because the read pool and the
 * writers are made from the stored copy once the parameter has been moved from. The token secret
 * is then read once through the finished pool and kept in memory.
 */
#include "services/backend/http/service_state.h"

#include "services/backend/storage/postgres/postgres_writer.h"
#include "services/backend/storage/settings_store.h"

namespace backend::http {
namespace {

// Readers wait only briefly: in WAL mode a reader is blocked only while another process recovers or
// truncates the journal.
constexpr std::chrono::milliseconds kReadBusyTimeout{250};

std::vector<std::unique_ptr<storage::GroupStore>> OpenWriters(const ServiceSettings& settings) {
  if (settings.db.IsPostgres()) return storage::OpenPostgresWriters(settings.db.uri, settings.db_writers);
  std::vector<std::unique_ptr<storage::GroupStore>> writers;
  writers.push_back(storage::OpenSqliteGroupStore(settings.db.file, settings.busy_timeout));
  return writers;
}

// Gives 0 for an SQLite file, where readers follow the number of concurrent reads and db_readers
// is not used.
std::size_t ReaderLimit(const ServiceSettings& settings) {
  return settings.db.IsPostgres() ? static_cast<std::size_t>(settings.db_readers) : 0;
}

}  // namespace

ServiceState::ServiceState(ServiceSettings settings)
    : settings_(std::move(settings)),
      readers_(settings_.db, ReaderLimit(settings_), storage::DatabaseOptions{kReadBusyTimeout, false}),
      writer_(OpenWriters(settings_)) {
  token_secret_ = Read([](storage::Database& db) { return storage::SettingsStore(db).TokenSecret(); });
}

ServiceState::~ServiceState() = default;

}  // namespace backend::http
