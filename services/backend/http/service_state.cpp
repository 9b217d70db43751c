#include "services/backend/http/service_state.h"

#include "services/backend/storage/schema.h"

namespace backend::http {

ServiceState::ServiceState(const std::filesystem::path& db_file, std::string signing_key)
    : db_(db_file), signing_key_(std::move(signing_key)) {
  storage::EnsureSchema(db_);
}

}  // namespace backend::http
