// The command-line options both services take for being operated: where their metrics listen, the
// form of their log and how long a stop may wait for work in flight.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace services {

struct OperationsOptions {
  std::string metrics_listen;  // "" when the service has no metrics listener
  std::string log_format = "text";
  int drain_seconds = 30;
};

// Adds --metrics-listen and --log-format; with_drain adds --drain-seconds too.
void AddOperationsOptions(CLI::App& command, OperationsOptions& options, bool with_drain,
                          int default_drain_seconds = 30);

// "9100" means 127.0.0.1:9100; "HOST:PORT" and "[IPV6]:PORT" are taken as they are. Nothing when
// the text is no such address.
std::optional<std::string> MetricsAddress(const std::string& text);

// Sets the engine log's form from --log-format, naming the component its JSON lines carry.
void ApplyLogFormat(const OperationsOptions& options, const std::string& component);

}  // namespace services
