/*
 * Reads a snapshot of /proc, follows the parent links down from this process to find its
 * descendants, and adds up their CPU seconds by program name. The figures are totals since each
 * process started, so a caller takes one snapshot before a run and one after it, and CpuSpent
 * subtracts them. A process that has ended and been waited for has no entry in /proc, so later
 * snapshots do not hold it.
 */
#include "process_cpu.h"

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

namespace backend_bench {
namespace {

struct ProcessStat {
  pid_t pid = 0;
  pid_t parent = 0;
  std::string name;
  double cpu_seconds = 0;
};

// /proc/<pid>/stat: "pid (name) state ppid ... utime stime ..." (fields 14 and 15); the name may
// hold spaces, so the fields after it are counted from its closing parenthesis.
bool ReadStat(const std::filesystem::path& folder, ProcessStat& stat) {
  std::ifstream file(folder / "stat");
  std::string text;
  // A process can end between the listing of /proc and this read; it then counts as unreadable and
  // the caller skips it.
  if (!std::getline(file, text)) return false;
  const auto open = text.find('(');
  // The last parenthesis, because the name may hold one itself: "12 (a) b) S 1" gives the name "a)
  // b".
  const auto close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  stat.pid = static_cast<pid_t>(std::stol(text.substr(0, open)));
  stat.name = text.substr(open + 1, close - open - 1);
  // Skipping ") " makes the state, field 3, index 0, so field n is at index n - 3: the parent at
  // 1, utime at 11, stime at 12.
  std::istringstream rest(text.substr(close + 2));
  std::vector<std::string> fields;
  std::string field;
  while (rest >> field)
    fields.push_back(field);
  if (fields.size() < 13) return false;
  stat.parent = static_cast<pid_t>(std::stol(fields[1]));
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  stat.cpu_seconds = (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
  return true;
}

}  // namespace

std::map<std::string, double> DescendantCpuSeconds() {
  std::vector<ProcessStat> all;
  // With an error code, a /proc that cannot be opened gives an empty loop instead of an exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    ProcessStat stat;
    if (ReadStat(entry.path(), stat)) all.push_back(stat);
  }
  // Seeding the set with this process lets its direct children join in the first pass; the sum
  // below leaves it out again.
  std::set<pid_t> ours = {getpid()};
  // Parents come before children only by chance: repeat until no process joins.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& stat : all) {
      if (ours.count(stat.parent) && !ours.count(stat.pid)) {
        ours.insert(stat.pid);
        grew = true;
      }
    }
  }
  std::map<std::string, double> seconds;
  for (const auto& stat : all) {
    if (stat.pid != getpid() && ours.count(stat.pid)) seconds[stat.name] += stat.cpu_seconds;
  }
  return seconds;
}

std::map<std::string, double> CpuSpent(const std::map<std::string, double>& before,
                                       const std::map<std::string, double>& after) {
  std::map<std::string, double> spent;
  for (const auto& [name, seconds] : after) {
    const auto earlier = before.find(name);
    // With 2.0 s before and 3.5 s after, the name gets 1.5.
    spent[name] = seconds - (earlier == before.end() ? 0 : earlier->second);
  }
  return spent;
}

}  // namespace backend_bench
