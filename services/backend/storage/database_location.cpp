/*
 * Sorts a --db value into a file path or a PostgreSQL URI, and renders a location for messages.
 * The URI is checked by libpq's own parser but stored as given, so Redacted has to find the
 * password in the raw text.
 */
#include "services/backend/storage/database_location.h"

#include "services/backend/storage/database.h"

#include <libpq-fe.h>

#include <algorithm>
#include <memory>

namespace backend::storage {
namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string DatabaseLocation::Redacted() const {
  if (!IsPostgres()) return file.string();
  std::string shown = uri;
  // scheme://[user[:password]@]host...: the part between the scheme and the '@' may hold one.
  const std::size_t scheme_end = shown.find("://") + 3;
  // An '@' counts only before the first '/' or '?', since a later one belongs to the path or the
  // parameters.
  const std::size_t at = shown.find('@', scheme_end);
  const std::size_t end_of_hosts = shown.find_first_of("/?", scheme_end);
  if (at != std::string::npos && (end_of_hosts == std::string::npos || at < end_of_hosts)) {
    const std::size_t colon = shown.find(':', scheme_end);
    if (colon != std::string::npos && colon < at)
      shown = shown.substr(0, colon + 1) + "***" + shown.substr(at);
  }
  // ...and so may a password= parameter after the '?'.
  const std::size_t query = shown.find('?');
  // key stands on the '?' or '&' before each parameter. The name "password=" is 9 characters long,
  // so its value starts at key + 10 and runs to the next '&' or the end of the text.
  for (std::size_t key = query; key != std::string::npos && query != std::string::npos;
       key = shown.find_first_of("?&", key + 1)) {
    if (shown.compare(key + 1, 9, "password=") != 0) continue;
    const std::size_t value = key + 10;
    const std::size_t value_end = std::min(shown.find('&', value), shown.size());
    shown.replace(value, value_end - value, "***");
  }
  return shown;
}

DatabaseLocation ParseDatabaseLocation(std::string_view value) {
  if (value.empty()) throw StorageError("--db is empty: give a database file or a postgresql:// URI");
  DatabaseLocation location;
  // The comparison is exact and case-sensitive; a value with any other beginning is taken as a
  // file path.
  if (!StartsWith(value, "postgresql://") && !StartsWith(value, "postgres://")) {
    location.file = std::filesystem::path(value);
    return location;
  }
  location.kind = DatabaseLocation::Kind::Postgres;
  location.uri = std::string(value);
  char* error = nullptr;
  // The parsed options serve only as a validity check and are freed on return; libpq gives null
  // when it cannot read the URI.
  const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
      PQconninfoParse(location.uri.c_str(), &error), &PQconninfoFree);
  if (error != nullptr) PQfreemem(error);  // it may quote the URI, password and all
  if (!options) throw StorageError("--db is not a valid postgresql:// URI");
  return location;
}

}  // namespace backend::storage
