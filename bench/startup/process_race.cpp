// Runs two commands in turn, A B A B ..., each as a whole process, and prints per command the
// median wall time and CPU time (user + system, from the kernel's accounting of the finished
// process) and the median of the pair-by-pair ratios A / B. Pairs taken one after the other keep a
// ratio meaningful on a machine whose speed drifts.
//
//   process_race [-n RUNS] -- COMMAND_A ... --vs COMMAND_B ...
//
// Both commands' output goes to /dev/null. One warm-up pair runs first and is not counted.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double wall = 0, cpu = 0;
  int status = 0;
};

bool RunOnce(const std::vector<std::string>& command, Run& run) {
  std::vector<char*> argv;
  for (const std::string& part : command)
    argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 9;
  std::vector<std::string> a, b;
  std::vector<std::string>* filling = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!filling && arg == "-n" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (!filling && arg == "--") {
      filling = &a;
    } else if (filling == &a && arg == "--vs") {
      filling = &b;
    } else if (filling) {
      filling->push_back(arg);
    }
  }
  if (a.empty() || b.empty()) {
    std::fprintf(stderr, "usage: process_race [-n RUNS] -- COMMAND_A ... --vs COMMAND_B ...\n");
    return 2;
  }
  std::vector<double> wallA, wallB, cpuA, cpuB, wallRatio, cpuRatio;
  int failures = 0;
  for (int i = -1; i < runs; ++i) {
    Run ra, rb;
    if (!RunOnce(a, ra) || !RunOnce(b, rb)) {
      std::fprintf(stderr, "process_race: a command could not be started\n");
      return 2;
    }
    if (ra.status != 0 || rb.status != 0) ++failures;
    if (i < 0) continue;  // the warm-up pair
    wallA.push_back(ra.wall);
    wallB.push_back(rb.wall);
    cpuA.push_back(ra.cpu);
    cpuB.push_back(rb.cpu);
    wallRatio.push_back(ra.wall / std::max(rb.wall, 1e-6));
    cpuRatio.push_back(ra.cpu / std::max(rb.cpu, 1e-6));
  }
  std::printf("%d pairs after one warm-up pair%s\n", runs, failures ? " (some runs exited non-zero)" : "");
  std::printf("%-6s %12s %12s %10s\n", "", "A median", "B median", "A/B");
  std::printf("%-6s %11.4fs %11.4fs %10.2f\n", "wall", Median(wallA), Median(wallB), Median(wallRatio));
  std::printf("%-6s %11.4fs %11.4fs %10.2f\n", "cpu", Median(cpuA), Median(cpuB), Median(cpuRatio));
  return failures ? 1 : 0;
}
