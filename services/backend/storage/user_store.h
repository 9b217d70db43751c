// Player accounts and their coin balance.
#pragma once

#include "services/backend/money.h"
#include "services/backend/storage/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>

namespace backend::storage {

struct UserRow {
  std::int64_t id = 0;
  std::string email;
  std::string username;
  std::string first_name;
  std::string last_name;
  std::string unique_id;
  std::string source;
  bool active = true;
  Cents balance = 0;
  std::int64_t created_at = 0;
};

struct NewUser {
  std::string email;     // empty: "player<id>@switchback.local"
  std::string username;  // empty: "player<id>"
  std::string first_name;
  std::string last_name;
};

class UserStore {
 public:
  explicit UserStore(Database& db) : db_(db) {}

  // Returns the new account's id. Throws StorageError when the e-mail address is taken.
  std::int64_t Add(const NewUser& user, std::int64_t now);
  std::optional<UserRow> Find(std::int64_t id);

 private:
  Database& db_;
};

}  // namespace backend::storage
