// Which addresses the HTTP client may talk to: https anywhere, plain http only on this machine.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// True for 127.0.0.0/8, ::1 and "localhost" (brackets around an IPv6 literal allowed).
bool IsLoopbackHost(std::string_view host);

// Nothing when `url` may be requested; otherwise why not, in words fit for the log.
std::optional<std::string> RefuseUrl(std::string_view url);

}  // namespace engine
