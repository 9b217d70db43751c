// What `--db` names: a file path is an SQLite database (as it always was); a postgresql:// (or
// postgres://) URI is a PostgreSQL database. The URI may carry a password, so it is never put into a
// message as given: Redacted() is the form for logs and errors.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace backend::storage {

struct DatabaseLocation {
  enum class Kind { SqliteFile, Postgres };
  Kind kind = Kind::SqliteFile;
  std::filesystem::path file;  // SqliteFile
  std::string uri;             // Postgres: as given, for the client library only

  bool IsPostgres() const { return kind == Kind::Postgres; }
  // The file path, or the URI with any password replaced by "***".
  std::string Redacted() const;
};

// Throws StorageError for an empty value, or for a postgresql:// value that the client library cannot
// read (the message does not repeat the value).
DatabaseLocation ParseDatabaseLocation(std::string_view value);

}  // namespace backend::storage
