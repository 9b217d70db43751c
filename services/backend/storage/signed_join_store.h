// The signed joins that changed data, by their timestamp text, with the answer they got: a repeat
// finds its first answer here in the same transaction that would book it, so it can never book twice,
// not even after a restart of the service.
#pragma once

#include "services/backend/storage/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace backend::storage {

struct SignedJoinRow {
  std::int64_t user_id = 0;
  int status = 0;
  std::string answer;
};

class SignedJoinStore {
 public:
  explicit SignedJoinStore(Database& db) : db_(db) {}

  std::optional<SignedJoinRow> Find(std::string_view stamp);
  void Record(std::string_view stamp, std::int64_t sent_at, const SignedJoinRow& row);
  // Drops joins sent before the given time (Unix seconds); the signature window refuses them anyway.
  void ForgetBefore(std::int64_t sent_at);

 private:
  Database& db_;
};

}  // namespace backend::storage
