// A request as the endpoint handlers see it and the answer they fill in. Deliberately free of the
// HTTP library's types, so endpoint groups compile quickly and read like plain functions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend::http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Request {
  std::string method;
  std::string path;   // percent-decoded, without the query
  std::string query;  // the text after '?', as sent
  HeaderList headers;
  std::string body;
  // matches[0] is the whole path, matches[1...] the route pattern's groups.
  std::vector<std::string> matches;

  // The first value of a header (names compare without case), or "".
  std::string get_header_value(std::string_view name) const;
  bool has_header(std::string_view name) const;
  std::size_t header_count(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::string body;
  std::string content_type;
  HeaderList headers;

  void set_content(std::string content, std::string_view type) {
    body = std::move(content);
    content_type = type;
  }
  void set_header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
  }
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace backend::http
