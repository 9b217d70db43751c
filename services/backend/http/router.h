// Routes by method and path. An endpoint group is one function that registers its routes here, each
// with a path pattern (a regular expression over the whole decoded path, or a literal path).
#pragma once

#include "services/backend/http/message.h"

#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace backend::http {

class Router {
 public:
  using Handler = std::function<void(const Request&, Response&)>;

  void Get(std::string pattern, Handler handler) { Add("GET", std::move(pattern), std::move(handler)); }
  void Post(std::string pattern, Handler handler) { Add("POST", std::move(pattern), std::move(handler)); }

  // Fills request.matches and gives the handler of the first route that matches the method and the
  // path; nothing when none does.
  const Handler* Find(Request& request) const;
  // Each route as "METHOD /path/{}" (a pattern's groups shown as {}), in the order of request.route.
  std::vector<std::string> Templates() const;

 private:
  struct Route {
    std::string method;
    std::string literal;              // set when the pattern has no regular-expression syntax
    std::optional<std::regex> regex;  // otherwise
    std::string prefix;               // the pattern's literal start: a path without it cannot match
    std::string pattern;
    Handler handler;
  };
  void Add(std::string method, std::string pattern, Handler handler);
  std::vector<Route> routes_;
};

}  // namespace backend::http
