/*
 * Turns wrk's text report into figures by looking at each line's first word or label, and builds
 * the opening Lua of a wrk script. Lines it does not recognise are passed over, so the order of
 * the report does not matter.
 */
#include "wrk_output.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace backend_bench {
namespace {

double ToMilliseconds(const std::string& figure) {
  const double value = std::strtod(figure.c_str(), nullptr);
  // "us" and "ms" must be tested before the bare 'm', which "ms" also contains. "250us" gives 0.25
  // and "1.23s" gives 1230.
  if (figure.find("us") != std::string::npos) return value / 1000;
  if (figure.find("ms") != std::string::npos) return value;
  if (figure.find('m') != std::string::npos) return value * 60'000;  // "1.00m"
  return value * 1000;                                               // "1.23s"
}

}  // namespace

RateFigures ParseWrk(const std::string& output) {
  RateFigures result;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "Requests/sec:") words >> result.requests_per_second;
    if (first == "99%") {
      std::string figure;
      words >> figure;
      result.p99_ms = ToMilliseconds(figure);
    }
    if (line.find("Non-2xx or 3xx responses:") != std::string::npos)
      result.failures += std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
    if (first == "Socket") {
      // "Socket errors: connect 0, read 0, write 0, timeout 0"
      std::istringstream counts(line.substr(line.find(':') + 1));
      std::string name, number;
      // Each number may keep its comma, as in "0,", where strtoull stops.
      while (counts >> name >> number)
        result.failures += std::strtoull(number.c_str(), nullptr, 10);
    }
  }
  if (result.requests_per_second == 0) throw std::runtime_error("wrk gave no figures:\n" + output);
  return result;
}

// Tokens go between quotes unescaped, so they must hold no quote or backslash. Lua accepts the
// comma after the last one. wrk calls setup once per thread, which numbers them 0, 1, 2 and so on.
std::string LuaTokens(const std::vector<std::string>& tokens) {
  std::string lua = "local tokens = {";
  for (const auto& token : tokens)
    lua += "\"" + token + "\",";
  return lua +
         "}\nlocal counter = 0\nfunction setup(thread) thread:set(\"id\", counter) counter = counter + 1 "
         "end\n";
}

}  // namespace backend_bench
