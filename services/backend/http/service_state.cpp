#include "services/backend/http/service_state.h"

#include "services/backend/storage/settings_store.h"

namespace backend::http {
namespace {

// Readers wait only briefly: in WAL mode a reader is blocked only while another process recovers or
// truncates the journal.
constexpr std::chrono::milliseconds kReadBusyTimeout{250};

}  // namespace

ServiceState::ServiceState(ServiceSettings settings)
    : settings_(std::move(settings)), writer_(settings_.db_file, settings_.busy_timeout) {
  token_secret_ = Read([](storage::Database& db) { return storage::SettingsStore(db).TokenSecret(); });
}

ServiceState::~ServiceState() = default;

ServiceState::ReaderLease::ReaderLease(ServiceState& owner) : state(owner) {
  {
    std::lock_guard lock(state.readers_mutex_);
    if (!state.idle_readers_.empty()) {
      db = std::move(state.idle_readers_.back());
      state.idle_readers_.pop_back();
      return;
    }
  }
  // As many connections as reads ever ran at once: about one per thread that serves requests.
  db = std::make_unique<storage::Database>(state.settings_.db_file,
                                           storage::DatabaseOptions{kReadBusyTimeout, false});
}

ServiceState::ReaderLease::~ReaderLease() {
  std::lock_guard lock(state.readers_mutex_);
  state.idle_readers_.push_back(std::move(db));
}

}  // namespace backend::http
