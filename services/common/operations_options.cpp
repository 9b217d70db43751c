/*
 * Defines the command line options for running a service (metrics address, log format, drain time)
 * and applies the log format. MetricsAddress both validates the metrics option during the parse
 * and turns its text into a full HOST:PORT.
 */
#include "services/common/operations_options.h"

#include "engine/core/log.h"

#include <charconv>

namespace services {
namespace {

bool IsPort(std::string_view text) {
  // Five digits at most, so the value fits an int; 65536 is then refused by the range below.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text such as "80a".
  return error == std::errc() && end == text.data() + text.size() && value >= 0 && value <= 65535;
}

}  // namespace

std::optional<std::string> MetricsAddress(const std::string& text) {
  // A bare port is the common case: the metrics stay on this machine unless a host is named.
  if (IsPort(text)) return "127.0.0.1:" + text;
  // The last colon, since an IPv6 host has its own: "[::1]:9100" splits into "[::1]" and "9100". A
  // bare "::1" splits into ":" and "1", and is refused below because a host without brackets may
  // not hold a colon.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || !IsPort(std::string_view(text).substr(colon + 1)))
    return std::nullopt;
  const std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.back() != ']' || host.size() < 3) return std::nullopt;
    // From index 1, the first character outside the address set must be the closing bracket at the
    // very end: index 4 of 5 in "[::1]".
    if (host.find_first_not_of("0123456789abcdefABCDEF:.", 1) != host.size() - 1) return std::nullopt;
  } else if (host.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-") !=
             std::string::npos) {
    return std::nullopt;
  }
  return text;
}

void AddOperationsOptions(CLI::App& command, OperationsOptions& options, bool with_drain,
                          int default_drain_seconds) {
  // An empty string from the check means accepted. The check does not rewrite the text, so "9100"
  // is stored as typed. The parse writes into options, which must outlive it.
  command
      .add_option("--metrics-listen", options.metrics_listen,
                  "Serve metrics (Prometheus text format, GET /metrics) on PORT (on 127.0.0.1) or on "
                  "HOST:PORT; off when not given")
      ->check([](const std::string& text) {
        return MetricsAddress(text) ? std::string() : "expected PORT, HOST:PORT or [IPV6]:PORT, not " + text;
      });
  command
      .add_option("--log-format", options.log_format, "Log lines as readable text or one JSON object each")
      ->capture_default_str()
      ->check(CLI::IsMember({"text", "json"}));
  if (with_drain) {
    // Set before the option is added, because capture_default_str takes the default shown in the
    // help from the current value.
    options.drain_seconds = default_drain_seconds;
    command
        .add_option("--drain-seconds", options.drain_seconds,
                    "On SIGTERM, how long work in flight may go on before the service stops anyway")
        ->capture_default_str()
        ->check(CLI::Range(0, 86400));
  }
}

void ApplyLogFormat(const OperationsOptions& options, const std::string& component) {
  // Any value other than "json" gives text.
  engine::log::SetFormat(options.log_format == "json" ? engine::log::Format::Json : engine::log::Format::Text,
                         component);
}

}  // namespace services
