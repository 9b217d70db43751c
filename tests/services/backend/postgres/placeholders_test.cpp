// The stores' SQLite parameters become PostgreSQL's numbered ones, and only where they are
// parameters.
#include "services/backend/storage/postgres/placeholders.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using backend::storage::postgres::NumberParameters;

struct Case {
  std::string sql;
  std::string numbered;
  int count;
};

TEST(NumberParametersTest, RewritesParametersOutsideQuotesAndComments) {
  const Case cases[] = {
      {"SELECT 1", "SELECT 1", 0},
      {"SELECT a FROM t WHERE id = ?", "SELECT a FROM t WHERE id = $1", 1},
      {"INSERT INTO t VALUES (?, ?, ?)", "INSERT INTO t VALUES ($1, $2, $3)", 3},
      // ?N keeps its number and may repeat; a bare ? after it takes the next one.
      {"WHERE a = ?2 AND b = ?1 AND c = ?2", "WHERE a = $2 AND b = $1 AND c = $2", 2},
      {"LIMIT ?4) RETURNING ?", "LIMIT $4) RETURNING $5", 5},
      {"SELECT ?10", "SELECT $10", 10},
      {"WHERE name = '?' AND id = ?", "WHERE name = '?' AND id = $1", 1},
      {"WHERE name = 'it''s ?' AND id = ?", "WHERE name = 'it''s ?' AND id = $1", 1},
      {"SELECT \"odd?name\" FROM t WHERE x = ?", "SELECT \"odd?name\" FROM t WHERE x = $1", 1},
      {"SELECT 1 -- why? because\nWHERE x = ?", "SELECT 1 -- why? because\nWHERE x = $1", 1},
      {"SELECT /* ? */ ?", "SELECT /* ? */ $1", 1},
  };
  for (const Case& c : cases) {
    const auto numbered = NumberParameters(c.sql);
    EXPECT_EQ(numbered.text, c.numbered) << c.sql;
    EXPECT_EQ(numbered.parameter_count, c.count) << c.sql;
  }
}

TEST(NumberParametersTest, RefusesNumbersSqliteRefuses) {
  for (const std::string sql : {"SELECT ?0", "SELECT ?32767", "SELECT ?123456789012"})
    EXPECT_THROW(NumberParameters(sql), std::invalid_argument) << sql;
}

}  // namespace
