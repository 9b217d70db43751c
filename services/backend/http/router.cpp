/*
 * Keeps routes in the order they were added and returns the first that fits, so a specific pattern
 * must be added before a broader one.
 */
#include "services/backend/http/router.h"

namespace backend::http {

void Router::Add(std::string method, std::string pattern, Handler handler) {
  Route route{std::move(method), {}, std::nullopt, std::move(handler)};
  // Even a single dot makes the pattern a regular expression, in which an unescaped dot matches
  // any character.
  if (pattern.find_first_of("()[]{}\\^$.*+?|") == std::string::npos) {
    route.literal = std::move(pattern);
  } else {
    route.regex.emplace(pattern, std::regex::ECMAScript | std::regex::optimize);
  }
  routes_.push_back(std::move(route));
}

const Router::Handler* Router::Find(Request& request) const {
  for (const auto& route : routes_) {
    if (route.method != request.method) continue;
    if (!route.regex) {
      if (route.literal != request.path) continue;
      request.matches = {request.path};
      // Points into routes_, so it stays valid only until the next Add.
      return &route.handler;
    }
    std::smatch match;
    if (!std::regex_match(request.path, match, *route.regex)) continue;
    request.matches.clear();
    // A group that took no part in the match becomes "", which keeps the group numbers aligned.
    for (const auto& group : match)
      request.matches.push_back(group.str());
    return &route.handler;
  }
  return nullptr;
}

}  // namespace backend::http
