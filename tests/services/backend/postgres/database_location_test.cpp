// --db names either an SQLite file or a PostgreSQL URI; a URI's password never reaches a message.
#include "services/backend/storage/database_location.h"

#include "services/backend/storage/database_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>

namespace {

using backend::storage::DatabaseLocation;
using backend::storage::ParseDatabaseLocation;

struct Case {
  std::string value;
  bool postgres;
  std::string redacted;
};

TEST(DatabaseLocationTest, TellsFilesFromUrisAndHidesPasswords) {
  const Case cases[] = {
      {"backend.db", false, "backend.db"},
      {"/var/lib/switchback/backend.db", false, "/var/lib/switchback/backend.db"},
      {"./postgresql.db", false, "./postgresql.db"},
      {"postgresql://127.0.0.1:5432/switchback", true, "postgresql://127.0.0.1:5432/switchback"},
      {"postgres://game@db.internal/switchback", true, "postgres://game@db.internal/switchback"},
      {"postgresql://game:s3cret@127.0.0.1:5432/switchback", true,
       "postgresql://game:***@127.0.0.1:5432/switchback"},
      {"postgresql://game@127.0.0.1/switchback?password=s3cret&sslmode=require", true,
       "postgresql://game@127.0.0.1/switchback?password=***&sslmode=require"},
      {"postgresql:///switchback?host=/run/postgresql", true,
       "postgresql:///switchback?host=/run/postgresql"},
  };
  for (const Case& c : cases) {
    const DatabaseLocation location = ParseDatabaseLocation(c.value);
    EXPECT_EQ(location.IsPostgres(), c.postgres) << c.value;
    EXPECT_EQ(location.Redacted(), c.redacted) << c.value;
    if (c.postgres) {
      EXPECT_EQ(location.uri, c.value);
    } else {
      EXPECT_EQ(location.file, c.value);
    }
  }
}

TEST(DatabaseLocationTest, RefusesEmptyAndUnreadableValuesWithoutRepeatingThem) {
  for (const std::string value : {"", "postgresql://game:s3cret@127.0.0.1:5432/db?no_such_option=1"}) {
    try {
      ParseDatabaseLocation(value);
      ADD_FAILURE() << "accepted " << value;
    } catch (const backend::storage::StorageError& error) {
      EXPECT_EQ(std::string(error.what()).find("s3cret"), std::string::npos) << error.what();
    }
  }
}

TEST(DatabaseLocationTest, AnUnreachableServerIsUnavailableAndItsPasswordIsNeverShown) {
  // Nothing listens on port 1 of the loopback address: the connection is refused at once.
  const std::string uri = "postgresql://game:s3cret@127.0.0.1:1/db";
  try {
    backend::storage::OpenBackendDatabase(ParseDatabaseLocation(uri));
    ADD_FAILURE() << "opened a database where no server listens";
  } catch (const backend::storage::UnavailableError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("postgresql://game:***@127.0.0.1:1/db"), std::string::npos) << message;
    EXPECT_EQ(message.find("s3cret"), std::string::npos) << message;
  }
  EXPECT_FALSE(std::filesystem::exists(uri));
}

}  // namespace
