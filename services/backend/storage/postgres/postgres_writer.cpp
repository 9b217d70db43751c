#include "services/backend/storage/postgres/postgres_writer.h"

#include "services/backend/storage/postgres/postgres_database.h"

namespace backend::storage {
namespace {

class PostgresGroupStore final : public GroupStore {
 public:
  explicit PostgresGroupStore(const std::string& uri) : db_(uri) {}

  Database& Connection() override { return db_; }
  void Begin() override { db_.BeginWrite(); }
  // A group is one write: its transaction is its savepoint.
  void MarkWrite() override {}
  void KeepWrite() override {}
  bool UndoWrite() noexcept override {
    db_.RollbackWrite();
    return false;
  }
  // Returns once the server has the commit on its disk (synchronous_commit, checked at start); a
  // connection lost on the way throws UnavailableError, and the write is answered 503, never 200.
  void Commit() override { db_.CommitWrite(); }
  void Abandon() noexcept override { db_.RollbackWrite(); }
  std::size_t MaxGroup() const override { return 1; }

 private:
  PostgresDatabase db_;
};

}  // namespace

std::unique_ptr<GroupStore> OpenPostgresGroupStore(const std::string& uri) {
  return std::make_unique<PostgresGroupStore>(uri);
}

std::vector<std::unique_ptr<GroupStore>> OpenPostgresWriters(const std::string& uri, int count) {
  std::vector<std::unique_ptr<GroupStore>> writers;
  for (int i = 0; i < count; ++i)
    writers.push_back(OpenPostgresGroupStore(uri));
  return writers;
}

}  // namespace backend::storage
