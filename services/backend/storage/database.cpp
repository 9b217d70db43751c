/*
 * Implements the scoped helpers on top of the Database interface. Both scopes ask InAutocommit()
 * whether a transaction is already open, and so either start their own or fit into the enclosing
 * one.
 */
#include "services/backend/storage/database.h"

namespace backend::storage {

std::int64_t InsertedId(Statement& insert) {
  if (!insert.Step()) throw StorageError("the insert gave no id");
  const std::int64_t id = insert.Int(0);
  // Runs the insert to its end only after the id is read, since the row is gone once the statement
  // moves on.
  insert.Run();
  return id;
}

ReadSnapshot::ReadSnapshot(Database& db) : db_(db) {
  if (!db_.InAutocommit()) return;
  db_.BeginRead();
  open_ = true;
}

ReadSnapshot::~ReadSnapshot() {
  if (!open_) return;
  try {
    if (!db_.InAutocommit()) db_.CommitRead();
  } catch (const StorageError&) {
    // A read transaction has nothing to lose.
  }
}

Transaction::Transaction(Database& db) : db_(db), nested_(!db.InAutocommit()) {
  if (nested_) {
    db_.ExecuteScript("SAVEPOINT nested");
  } else {
    db_.BeginWrite();
  }
}

Transaction::~Transaction() {
  if (done_) return;
  if (!nested_) {
    db_.RollbackWrite();
    return;
  }
  try {
    // ROLLBACK TO undoes the work but leaves the savepoint in place, so RELEASE must follow.
    db_.ExecuteScript("ROLLBACK TO nested; RELEASE nested");
  } catch (const StorageError&) {
    // The enclosing transaction is gone already; its owner rolls it back.
  }
}

void Transaction::Commit() {
  if (nested_) {
    db_.ExecuteScript("RELEASE nested");
  } else {
    db_.CommitWrite();
  }
  // Reached only if the commit did not throw; after a failed one the destructor still rolls back.
  done_ = true;
}

}  // namespace backend::storage
