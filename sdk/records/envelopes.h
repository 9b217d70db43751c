// The two envelopes around backend answers: one result object, or one page of a list.
#pragma once

#include <optional>
#include <string>
#include <vector>

template <class T>
struct Response {
  bool success = false;
  std::string message;
  std::optional<T> result;

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("success", self.success);
    io.Field("message", self.message);
    io.Field("result", self.result);
  }
};

template <class T>
struct ListResponse {
  bool success = false;
  std::string message;
  int total_count = 0;  // matching items over all pages
  std::vector<T> result;

  template <class Io, class Self>
  static void Visit(Io& io, Self& self) {
    io.Field("success", self.success);
    io.Field("message", self.message);
    io.Field("total_count", self.total_count);
    io.Field("result", self.result);
  }
};
