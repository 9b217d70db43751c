#include "services/backend/http/router.h"

namespace backend::http {

void Router::Add(std::string method, std::string pattern, Handler handler) {
  Route route{std::move(method), {}, std::nullopt, {}, std::move(handler)};
  const auto special = pattern.find_first_of("()[]{}\\^$.*+?|");
  if (special == std::string::npos) {
    route.literal = std::move(pattern);
  } else {
    // A quantifier after the last literal character makes that character optional.
    const bool quantified = pattern[special] == '*' || pattern[special] == '?' || pattern[special] == '{';
    route.prefix = pattern.substr(0, quantified && special > 0 ? special - 1 : special);
    route.regex.emplace(pattern, std::regex::ECMAScript | std::regex::optimize);
  }
  routes_.push_back(std::move(route));
}

const Router::Handler* Router::Find(Request& request) const {
  for (const auto& route : routes_) {
    if (route.method != request.method) continue;
    if (!route.regex) {
      if (route.literal != request.path) continue;
      request.matches.resize(1);
      request.matches[0].assign(request.path);
      return &route.handler;
    }
    if (request.path.compare(0, route.prefix.size(), route.prefix) != 0) continue;
    std::smatch match;
    if (!std::regex_match(request.path, match, *route.regex)) continue;
    request.matches.resize(match.size());
    for (std::size_t i = 0; i < match.size(); ++i)
      request.matches[i].assign(match[i].first, match[i].second);
    return &route.handler;
  }
  return nullptr;
}

}  // namespace backend::http
