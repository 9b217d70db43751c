#include "metrics_scrape.h"

#include "support/child_process.h"
#include "support/temp_folder.h"

#include <httplib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

namespace operations_e2e {

std::string Scrape(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  const auto result = client.Get("/metrics");
  if (!result || result->status != 200) return {};
  return result->body;
}

double Sample(const std::string& exposition, const std::string& series) {
  std::istringstream lines(exposition);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(series + " ", 0) != 0) continue;
    return std::stod(line.substr(series.size() + 1));
  }
  return -1;
}

CheckResult PromtoolCheck(const std::string& exposition) {
  test_support::TempFolder folder;
  const auto input = folder.Path() / "metrics.txt";
  const auto output = folder.Path() / "promtool.txt";
  std::ofstream(input) << exposition;
  const pid_t pid =
      test_support::StartWithOutput(SWITCHBACK_PROMTOOL, {"check", "metrics"}, {}, output, input);
  CheckResult result;
  if (pid < 0) return result;
  int status = 0;
  waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(output);
  result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return result;
}

}  // namespace operations_e2e
