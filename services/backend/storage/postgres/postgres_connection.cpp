#include "services/backend/storage/postgres/postgres_connection.h"

#include "services/backend/storage/postgres/placeholders.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace backend::storage::postgres {
namespace {

// Type ids of the server's built-in types (fixed by the server, see its pg_type catalogue).
constexpr Oid kBoolType = 16;
constexpr Oid kByteaType = 17;
constexpr Oid kInt8Type = 20;
constexpr Oid kTextType = 25;
constexpr Oid kFloat8Type = 701;

// Error classes that mean the server is gone or going, not that the statement was wrong.
bool MeansUnavailable(std::string_view sqlstate) {
  return sqlstate.substr(0, 2) == "08" || sqlstate == "57P01" || sqlstate == "57P02" || sqlstate == "57P03";
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The server's text form of bytea is "\x" and two hex digits per byte.
std::string DecodeBytea(const char* text, int length) {
  if (length < 2 || text[0] != '\\' || text[1] != 'x')
    throw StorageError("unexpected bytea text from the server");
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(length - 2) / 2);
  for (int at = 2; at + 1 < length; at += 2) {
    const int high = HexValue(text[at]);
    const int low = HexValue(text[at + 1]);
    if (high < 0 || low < 0) throw StorageError("unexpected bytea text from the server");
    bytes.push_back(static_cast<char>(high * 16 + low));
  }
  return bytes;
}

void IgnoreNotice(void*, const char*) {}

}  // namespace

Statement::Statement(Connection& connection, std::string_view sql) : connection_(&connection) {
  NumberedSql numbered = NumberParameters(sql);
  sql_ = std::move(numbered.text);
  parameters_.resize(static_cast<std::size_t>(numbered.parameter_count));
}

Statement::~Statement() {
  if (result_ != nullptr) PQclear(result_);
}

Statement::Statement(Statement&& other) noexcept
    : connection_(other.connection_),
      sql_(std::move(other.sql_)),
      parameters_(std::move(other.parameters_)),
      result_(std::exchange(other.result_, nullptr)),
      row_(other.row_) {}

Statement::Parameter& Statement::At(int index) {
  if (index < 1 || static_cast<std::size_t>(index) > parameters_.size())
    throw StorageError("no parameter " + std::to_string(index) + " in this statement");
  return parameters_[static_cast<std::size_t>(index - 1)];
}

Statement& Statement::Bind(int index, std::int64_t value) {
  At(index) = {kInt8Type, std::to_string(value), false, false};
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  char text[32];
  const auto written = std::to_chars(text, text + sizeof(text), value);
  At(index) = {kFloat8Type, std::string(text, written.ptr), false, false};
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  At(index) = {kTextType, std::string(text), false, false};
  return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
  At(index) = {kByteaType, std::string(bytes), false, true};
  return *this;
}

Statement& Statement::BindNull(int index) {
  Parameter& parameter = At(index);
  parameter.null = true;
  parameter.value.clear();
  return *this;
}

void Statement::Execute() {
  connection_->EnsureConnected();
  std::vector<Oid> types;
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  for (const Parameter& parameter : parameters_) {
    types.push_back(parameter.type);
    values.push_back(parameter.null ? nullptr : parameter.value.data());
    lengths.push_back(static_cast<int>(parameter.value.size()));
    formats.push_back(parameter.binary ? 1 : 0);
  }
  const std::string& name = connection_->PreparedName(sql_, types);
  PGresult* result = PQexecPrepared(connection_->connection_, name.c_str(), static_cast<int>(values.size()),
                                    values.data(), lengths.data(), formats.data(), 0);
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) connection_->Fail(result, "statement");
  result_ = result;
  row_ = -1;
}

bool Statement::Step() {
  if (result_ == nullptr) Execute();
  if (row_ < PQntuples(result_)) ++row_;
  return row_ < PQntuples(result_);
}

void Statement::Run() {
  if (result_ == nullptr) Execute();
}

const char* Statement::Cell(int column) const {
  if (result_ == nullptr || row_ < 0 || row_ >= PQntuples(result_) || column < 0 ||
      column >= PQnfields(result_))
    throw StorageError("no such column in the current row");
  return PQgetvalue(result_, row_, column);
}

std::int64_t Statement::Int(int column) const {
  const char* text = Cell(column);
  if (PQgetisnull(result_, row_, column)) return 0;  // as SQLite reads a NULL
  if (PQftype(result_, column) == kBoolType) return text[0] == 't' ? 1 : 0;
  std::int64_t value = 0;
  const auto end = text + std::strlen(text);
  if (std::from_chars(text, end, value).ptr != end) throw StorageError("column is not an integer");
  return value;
}

double Statement::Real(int column) const {
  const char* text = Cell(column);
  if (PQgetisnull(result_, row_, column)) return 0.0;
  return std::strtod(text, nullptr);
}

std::string Statement::Text(int column) const {
  const char* text = Cell(column);
  return std::string(text, static_cast<std::size_t>(PQgetlength(result_, row_, column)));
}

std::string Statement::Blob(int column) const {
  const char* text = Cell(column);
  const int length = PQgetlength(result_, row_, column);
  if (PQgetisnull(result_, row_, column)) return {};
  if (PQftype(result_, column) != kByteaType) return std::string(text, static_cast<std::size_t>(length));
  return DecodeBytea(text, length);
}

bool Statement::IsNull(int column) const {
  Cell(column);
  return PQgetisnull(result_, row_, column) != 0;
}

Connection::Connection(const std::string& uri) : uri_(uri) {
  EnsureConnected();
}

Connection::~Connection() {
  if (connection_ != nullptr) PQfinish(connection_);
}

bool Connection::Connected() const {
  return connection_ != nullptr && PQstatus(connection_) == CONNECTION_OK;
}

void Connection::EnsureConnected() {
  if (Connected()) return;
  // A transaction lost with its session is gone: running the rest of its statements on a new
  // session would commit them one by one. Only the transaction's end lets a new session begin.
  if (in_transaction_) throw UnavailableError("the database went away during a transaction");
  if (connection_ != nullptr) PQfinish(connection_);
  prepared_.clear();  // they lived in the old session
  // The URI comes last so that what it sets wins over these defaults.
  const char* keywords[] = {"connect_timeout", "application_name", "dbname", nullptr};
  const char* values[] = {"5", "switchback-backend", uri_.c_str(), nullptr};
  connection_ = PQconnectdbParams(keywords, values, 1);
  if (connection_ == nullptr) throw UnavailableError("cannot allocate a database connection");
  if (PQstatus(connection_) != CONNECTION_OK) {
    // libpq's message names the host and port, never the password.
    const std::string message = PQerrorMessage(connection_);
    PQfinish(connection_);
    connection_ = nullptr;
    throw UnavailableError("cannot connect to the database: " + message);
  }
  PQsetNoticeProcessor(connection_, &IgnoreNotice, nullptr);
}

Statement Connection::Prepare(std::string_view sql) {
  return Statement(*this, sql);
}

const std::string& Connection::PreparedName(const std::string& sql, const std::vector<Oid>& types) {
  std::string key = sql;
  key.push_back('\0');
  for (const Oid type : types)
    key += std::to_string(type) + ",";
  auto found = prepared_.find(key);
  if (found != prepared_.end()) return found->second;
  std::string name = "s" + std::to_string(prepared_.size() + 1);
  PGresult* result =
      PQprepare(connection_, name.c_str(), sql.c_str(), static_cast<int>(types.size()), types.data());
  if (PQresultStatus(result) != PGRES_COMMAND_OK) Fail(result, "prepare");
  PQclear(result);
  return prepared_.emplace(std::move(key), std::move(name)).first->second;
}

void Connection::ExecuteScript(const std::string& sql) {
  EnsureConnected();
  PGresult* result = PQexec(connection_, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(result, "script");
  PQclear(result);
}

void Connection::Begin(const char* begin) {
  if (in_transaction_) throw StorageError("a transaction is already open on this connection");
  try {
    ExecuteScript(begin);
  } catch (const UnavailableError&) {
    // A session the server dropped while it sat idle (the server restarted) is noticed only on its
    // next use. BEGIN changes nothing, so it runs again once on a new session; a server still away
    // fails this second attempt too.
    ExecuteScript(begin);
  }
  in_transaction_ = true;
}

void Connection::Rollback() noexcept {
  if (!in_transaction_) return;
  in_transaction_ = false;
  if (!Connected()) return;  // the server rolls it back by itself
  PQclear(PQexec(connection_, "ROLLBACK"));
}

void Connection::Commit() {
  if (!in_transaction_) throw StorageError("no transaction is open on this connection");
  in_transaction_ = false;
  if (!Connected()) throw UnavailableError("the database went away before the commit");
  PGresult* result = PQexec(connection_, "COMMIT");
  if (PQresultStatus(result) != PGRES_COMMAND_OK) Fail(result, "commit");
  // COMMIT of a transaction that an earlier failure aborted succeeds as a ROLLBACK: nothing was kept.
  const bool committed = std::strcmp(PQcmdStatus(result), "COMMIT") == 0;
  PQclear(result);
  if (!committed) throw StorageError("the transaction had failed and was rolled back");
}

void Connection::Fail(PGresult* result, std::string_view what) {
  const char* sqlstate = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const std::string state = sqlstate != nullptr ? sqlstate : "";
  std::string message = primary != nullptr ? primary : PQerrorMessage(connection_);
  if (result != nullptr) PQclear(result);
  while (!message.empty() && message.back() == '\n')
    message.pop_back();
  if (PQstatus(connection_) != CONNECTION_OK || MeansUnavailable(state))
    throw UnavailableError("the database went away (" + std::string(what) + "): " + message);
  // A deadlock broken by the server, or a serialization failure: the transaction is gone, and the
  // same work may run again in a new one.
  if (state == "40P01" || state == "40001") throw ConflictError(message + " [" + state + "]");
  throw StorageError(message + (state.empty() ? "" : " [" + state + "]"));
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
  connection_.Begin();
}

Transaction::~Transaction() {
  if (!done_) connection_.Rollback();
}

void Transaction::Commit() {
  done_ = true;
  connection_.Commit();
}

}  // namespace backend::storage::postgres
