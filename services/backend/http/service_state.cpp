#include "services/backend/http/service_state.h"

#include "services/backend/storage/settings_store.h"

#include <atomic>
#include <memory>
#include <unordered_map>

namespace backend::http {
namespace {

std::atomic<std::uint64_t> next_serial{1};

// Readers wait only briefly: in WAL mode a reader is blocked only while another process recovers or
// truncates the journal.
constexpr std::chrono::milliseconds kReadBusyTimeout{250};

}  // namespace

ServiceState::ServiceState(ServiceSettings settings)
    : settings_(std::move(settings)),
      serial_(next_serial++),
      writer_(settings_.db_file, settings_.busy_timeout) {
  token_secret_ = storage::SettingsStore(Reader()).TokenSecret();
}

storage::Database& ServiceState::Reader() {
  // One connection per worker thread and service (tests may run more than one service).
  thread_local std::unordered_map<std::uint64_t, std::unique_ptr<storage::Database>> readers;
  auto& reader = readers[serial_];
  if (!reader) {
    reader = std::make_unique<storage::Database>(settings_.db_file,
                                                 storage::DatabaseOptions{kReadBusyTimeout, false});
  }
  return *reader;
}

}  // namespace backend::http
