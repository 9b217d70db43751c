// The answer of the profile request.
#pragma once

#include "sdk/records/user.h"

#include <optional>
#include <string>

struct UserResponse {
  bool success = false;
  std::string message;
  // Stays empty when the member is missing, null or not an object, so test it before use, even
  // when `success` is true.
  std::optional<User> user;
  std::optional<Tokens> tokens;

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("success", self.success);
    io.Field("message", self.message);
    io.Field("user", self.user);
    io.Field("tokens", self.tokens);
  }
};
