// The answer of the health request: the backend's clock.
#pragma once

#include <string>

struct TimeResponse {
  bool success = false;
  int timestamp = 0;
  std::string date;  // 19 characters of date and time

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("success", self.success);
    io.Field("timestamp", self.timestamp);
    io.Field("date", self.date);
  }
};
