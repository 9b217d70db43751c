// One writer of the service's write queue on PostgreSQL: its own connection, each write its own
// transaction at READ COMMITTED (see write_queue.h for why writes are not grouped here).
#pragma once

#include "services/backend/storage/write_queue.h"

#include <memory>
#include <string>
#include <vector>

namespace backend::storage {

std::unique_ptr<GroupStore> OpenPostgresGroupStore(const std::string& uri);
// `count` writers, each on a connection of its own.
std::vector<std::unique_ptr<GroupStore>> OpenPostgresWriters(const std::string& uri, int count);

}  // namespace backend::storage
