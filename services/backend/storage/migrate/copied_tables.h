// Every table and column that `migrate` copies from an SQLite database into PostgreSQL, in an order
// that respects the references between tables. The list names every column of this build's schema:
// a database with a table or column that is not listed is refused rather than copied in part.
#pragma once

#include <string>
#include <vector>

namespace backend::storage::migrate {

enum class ColumnKind { Integer, Text, Bytes };

struct CopiedColumn {
  const char* name;
  ColumnKind kind;
  bool nullable = false;
};

struct CopiedTable {
  const char* name;
  std::vector<CopiedColumn> columns;
  const char* order_by;  // the primary key: rows are copied in that order
  // The identity column whose counter must be set past the copied rows (nullptr: none).
  const char* identity = nullptr;
};

const std::vector<CopiedTable>& CopiedTables();

// "a, b, c": the table's column names for a SELECT or INSERT.
std::string ColumnList(const CopiedTable& table);

}  // namespace backend::storage::migrate
