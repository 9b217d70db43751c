/*
 * Keeps routes in the order they were added and gives a request the first one that fits its method
 * and whole path. A pattern is either plain text, compared directly, or a compiled regular
 * expression guarded by a literal prefix. The index put in the request is a position in the same
 * vector the templates are listed from, so the two line up. Handlers are returned as pointers into
 * that vector, so adding a route can invalidate them.
 */
#include "services/backend/http/router.h"

namespace backend::http {

void Router::Add(std::string method, std::string pattern, Handler handler) {
  Route route{std::move(method), {}, std::nullopt, {}, pattern, std::move(handler)};
  const auto special = pattern.find_first_of("()[]{}\\^$.*+?|");
  if (special == std::string::npos) {
    route.literal = std::move(pattern);
  } else {
    // A quantifier after the last literal character makes that character optional.
    const bool quantified = pattern[special] == '*' || pattern[special] == '?' || pattern[special] == '{';
    // "/items?" stops at '?', which makes the 's' optional, so the prefix is "/item";
    // "/users/(\d+)" keeps "/users/".
    route.prefix = pattern.substr(0, quantified && special > 0 ? special - 1 : special);
    route.regex.emplace(pattern, std::regex::ECMAScript | std::regex::optimize);
  }
  routes_.push_back(std::move(route));
}

std::vector<std::string> Router::Templates() const {
  std::vector<std::string> templates;
  for (const auto& route : routes_) {
    std::string shown = route.method + " ";
    int depth = 0;
    for (std::size_t i = 0; i < route.pattern.size(); ++i) {
      const char c = route.pattern[i];
      if (c == '(') {
        // Only the outermost parenthesis writes {}, so "/a/((b)c)/d" shows as "/a/{}/d".
        if (depth++ == 0) shown += "{}";
      } else if (c == ')') {
        --depth;
      } else if (depth == 0) {
        if (c == '\\' && i + 1 < route.pattern.size()) {
          shown += route.pattern[++i];
        } else {
          shown += c;
        }
      }
    }
    templates.push_back(std::move(shown));
  }
  return templates;
}

const Router::Handler* Router::Find(Request& request) const {
  request.route = -1;
  for (const auto& route : routes_) {
    if (route.method != request.method) continue;
    if (!route.regex) {
      if (route.literal != request.path) continue;
      request.matches.resize(1);
      request.matches[0].assign(request.path);
      request.route = static_cast<int>(&route - routes_.data());
      return &route.handler;
    }
    if (request.path.compare(0, route.prefix.size(), route.prefix) != 0) continue;
    std::smatch match;
    if (!std::regex_match(request.path, match, *route.regex)) continue;
    request.matches.resize(match.size());
    // A group that took no part in the match becomes an empty string, so later groups keep their
    // numbers.
    for (std::size_t i = 0; i < match.size(); ++i)
      request.matches[i].assign(match[i].first, match[i].second);
    request.route = static_cast<int>(&route - routes_.data());
    return &route.handler;
  }
  return nullptr;
}

}  // namespace backend::http
