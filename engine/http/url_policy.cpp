/*
 * Decides whether a request address may be used, by parsing it with libcurl's URL API instead of
 * searching the text. RefuseUrl looks at the scheme first and asks IsLoopbackHost only for http.
 * Host names are not resolved: for plain http, apart from "localhost", the host must be a loopback
 * address literal.
 */
#include "engine/http/url_policy.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace engine {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> UrlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || text == nullptr) return std::nullopt;
  std::string copy(text);
  // curl_url_get allocated the text, so it has to be given back with curl_free after the copy.
  curl_free(text);
  return copy;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
  // inet_pton wants a bare address, so "[::1]" becomes "::1".
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string text(host);
  if (Lower(text) == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
  return false;
}

std::optional<std::string> RefuseUrl(std::string_view url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  const std::string text(url);
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) {
    return "the address is not a valid URL";
  }
  const std::string scheme = Lower(UrlPart(parsed.get(), CURLUPART_SCHEME).value_or(""));
  if (scheme == "https") return std::nullopt;
  if (scheme != "http") return "only http and https addresses are allowed";
  if (!IsLoopbackHost(UrlPart(parsed.get(), CURLUPART_HOST).value_or(""))) {
    return "plain http is allowed only to loopback addresses; use https";
  }
  return std::nullopt;
}

}  // namespace engine
