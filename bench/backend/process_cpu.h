// The CPU time this program's descendants (nodes, HAProxy, PostgreSQL and its server processes,
// wrk) used, by program name, read from /proc: what a run spent where, to tell which part bounds it.
#pragma once

#include <map>
#include <string>

namespace backend_bench {

// Seconds of CPU (user and system) per program name, of every living descendant of this process.
std::map<std::string, double> DescendantCpuSeconds();

// after - before, per name (a name missing before counts from 0).
std::map<std::string, double> CpuSpent(const std::map<std::string, double>& before,
                                       const std::map<std::string, double>& after);

}  // namespace backend_bench
