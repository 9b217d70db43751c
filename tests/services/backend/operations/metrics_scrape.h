// Reads a service's metrics listener the way a Prometheus server does, and checks what it answers
// with promtool, the exposition checker Prometheus itself ships.
#pragma once

#include <map>
#include <string>

namespace operations_e2e {

// GET http://127.0.0.1:port/metrics; the body, or "" when there was no 200 answer.
std::string Scrape(int port);

// The value of the sample written exactly as `series` ("name{label=\"v\"}"), or -1 when absent.
double Sample(const std::string& exposition, const std::string& series);

struct CheckResult {
  int exit_code = -1;
  std::string output;
};
// promtool check metrics, the exposition on its standard input.
CheckResult PromtoolCheck(const std::string& exposition);

}  // namespace operations_e2e
