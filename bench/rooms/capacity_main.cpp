// rooms_capacity: how many players one room server process carries, side by side with the bare
// relay. For each player count (ascending) and each repetition it starts a fresh process of each
// kind (the order alternates between repetitions, so a change in the machine's load falls on both),
// seats the bots, lets them play, and measures a window: the process's CPU from /proc, the
// one-way times of positions and calls, what was lost, and datagrams per message at the bots.
// One line per run ("run: ..."), then per kind and bound the largest count whose p99 stays under
// it ("capacity: ..."), and per count the room server's cost against the relay's ("ratio: ...").
// A count passes a bound when, in the median over its repetitions, every bot got seated, no more
// than 1 % of the positions were lost, and the p99 of positions and of calls are both under it.
//   rooms_capacity --rooms-binary PATH --relay-binary PATH [--players 1000,2000,...] [--seconds 8]
//                  [--repeat 3] [--threads 6] [--bounds 50,20] [--only room_server|bare_relay]
//                  [--earlier-binary PATH] [--only bare_relay,room_server,earlier_server]
//                  [--log-dir DIR] [--server-arg ARG]... [--variant NAME=FLAG,VALUE,...]...   (more `serve`
//                  flags for this build's server)
#include <enet/enet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "load_bots.h"

namespace {

using rooms_bench::LoadFigures;
using rooms_bench::LoadTarget;

struct Settings {
  std::string roomsBinary, relayBinary;
  std::vector<int> players{1000, 2000, 3000, 4000, 5000, 6000, 8000, 10000};
  std::vector<double> boundsMs{50, 20};
  std::vector<std::string> serverArgs;
  std::string earlierBinary;  // a room server of an earlier build, run as it ran then
  std::vector<std::string> only;
  // This build's server again under another name with other flags: NAME=FLAG,VALUE,...
  std::vector<std::pair<std::string, std::vector<std::string>>> variants;
  std::string logDir;  // each process's standard error goes there (default: nowhere)
  double seconds = 8;
  int repeat = 3;
  int threads = 6;
};

// What a run measures: the bare relay, this build's room server (its hosts sized to the run's
// players), or an earlier build's, started without the flags it did not have.
struct Contender {
  std::string name;
  std::string binary;
  LoadTarget protocol;
  bool sized;
  std::vector<std::string> args;  // more `serve` flags
};

std::vector<Contender> Contenders(const Settings& s) {
  std::vector<Contender> all{{"bare_relay", s.relayBinary, LoadTarget::BareRelay, true, {}},
                             {"room_server", s.roomsBinary, LoadTarget::RoomServer, true, s.serverArgs}};
  if (!s.earlierBinary.empty())
    all.push_back({"earlier_server", s.earlierBinary, LoadTarget::RoomServer, false, {}});
  for (const auto& [name, args] : s.variants)
    all.push_back({name, s.roomsBinary, LoadTarget::RoomServer, true, args});
  if (!s.only.empty())
    std::erase_if(all, [&](const Contender& c) {
      return std::find(s.only.begin(), s.only.end(), c.name) == s.only.end();
    });
  return all;
}

// A process started for one run: its pid and port, stopped with SIGTERM at the end.
class Served {
 public:
  Served(const std::vector<std::string>& argv, const std::string& log) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // a run stopped half-way leaves no server behind
      dup2(out[1], STDOUT_FILENO);
      const int null = open(log.empty() ? "/dev/null" : log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(null, STDERR_FILENO);
      std::vector<char*> args;
      for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    close(out[1]);
    // The first line is "listening: udp://127.0.0.1:PORT".
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char c;
      if (read(out[0], &c, 1) != 1) break;
      line += c;
    }
    close(out[0]);
    const auto colon = line.rfind(':');
    if (line.rfind("listening: ", 0) != 0 || colon == std::string::npos)
      throw std::runtime_error("did not start: " + argv[0]);
    port_ = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
  }
  ~Served() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  pid_t Pid() const { return pid_; }
  uint16_t Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  uint16_t port_ = 0;
};

// User and system time of a process so far, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(stat, text);
  if (text.rfind(')') == std::string::npos) return 0;
  // Fields after the command's closing parenthesis; utime and stime are the 14th and 15th.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stod(field);
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long ResidentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb / 1024;
    }
  }
  return 0;
}

double LoadAverage() {
  std::ifstream file("/proc/loadavg");
  double one = 0;
  file >> one;
  return one;
}

struct Run {
  LoadFigures load;
  double cpuPercent = 0;  // of one core, over the window
  long rssMb = 0;
  double loadAverage = 0;

  double WorstP99() const { return std::max(load.positionP99Ms, load.callP99Ms); }
  double LossPercent() const {
    return load.positionsSent == 0 ? 100
                                   : 100.0 * (1.0 - static_cast<double>(load.positionsReceived) /
                                                        static_cast<double>(load.positionsSent));
  }
  bool Passes(double boundMs) const {
    return load.seated == load.players && LossPercent() <= 1.0 && WorstP99() < boundMs;
  }
  double MessagesPerSecond() const { return static_cast<double>(load.messagesReceived) / load.seconds; }
  double CpuMicrosPerMessage() const {
    return MessagesPerSecond() == 0 ? 0 : cpuPercent / 100.0 * 1e6 / MessagesPerSecond();
  }
};

Run Measure(const Settings& settings, const Contender& contender, int players) {
  std::vector<std::string> argv;
  if (contender.protocol == LoadTarget::RoomServer) {
    argv = {contender.binary, "serve", "--port", "0", "--max-per-address", "100000"};
    if (contender.sized) {
      argv.insert(argv.end(), {"--max-players", std::to_string(players)});
      argv.insert(argv.end(), contender.args.begin(), contender.args.end());
    }
  } else {
    argv = {contender.binary, std::to_string(players)};
  }
  Served served(argv, settings.logDir.empty()
                          ? std::string()
                          : settings.logDir + "/" + contender.name + "-" + std::to_string(players) + ".log");
  rooms_bench::LoadOptions options;
  options.port = served.Port();
  options.target = contender.protocol;
  options.players = players;
  options.threads = settings.threads;
  rooms_bench::Load load(options);
  Run run;
  const int seated = load.Seat(20 + players / 250.0);
  load.StartPlaying();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // everyone's schedule under way
  // The CPU over the window and the grace after it, while the bots go on at the same rate.
  const double cpuBefore = CpuSeconds(served.Pid());
  const auto begin = std::chrono::steady_clock::now();
  run.load = load.Measure(settings.seconds);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  run.cpuPercent = (CpuSeconds(served.Pid()) - cpuBefore) / wall * 100;
  run.rssMb = ResidentMb(served.Pid());
  run.loadAverage = LoadAverage();
  if (seated < run.load.seated) run.load.seated = seated;  // seated before the window, and still at its end
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return 0;
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

template <class T>
std::vector<T> SplitList(const std::string& text) {
  std::vector<T> out;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    if constexpr (std::is_same_v<T, std::string>) {
      out.push_back(item);
    } else {
      out.push_back(static_cast<T>(std::stod(item)));
    }
  }
  return out;
}

Settings Parse(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) throw std::runtime_error("missing value after " + flag);
    const std::string value = argv[++i];
    if (flag == "--rooms-binary")
      s.roomsBinary = value;
    else if (flag == "--relay-binary")
      s.relayBinary = value;
    else if (flag == "--players")
      s.players = SplitList<int>(value);
    else if (flag == "--bounds")
      s.boundsMs = SplitList<double>(value);
    else if (flag == "--seconds")
      s.seconds = std::stod(value);
    else if (flag == "--repeat")
      s.repeat = std::stoi(value);
    else if (flag == "--threads")
      s.threads = std::stoi(value);
    else if (flag == "--variant" && value.find('=') != std::string::npos)
      s.variants.push_back(
          {value.substr(0, value.find('=')), SplitList<std::string>(value.substr(value.find('=') + 1))});
    else if (flag == "--log-dir")
      s.logDir = value;
    else if (flag == "--earlier-binary")
      s.earlierBinary = value;
    else if (flag == "--server-arg")
      s.serverArgs.push_back(value);
    else if (flag == "--only")
      s.only = SplitList<std::string>(value);
    else
      throw std::runtime_error("unknown flag " + flag);
  }
  if (s.roomsBinary.empty() || s.relayBinary.empty())
    throw std::runtime_error("--rooms-binary and --relay-binary are required");
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  try {
    settings = Parse(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "rooms_capacity: %s\n", e.what());
    return 2;
  }
  if (enet_initialize() != 0) return 1;
  const std::vector<Contender> contenders = Contenders(settings);
  std::map<std::pair<std::string, int>, std::vector<Run>> runs;  // (contender, players) -> repetitions
  for (int players : settings.players) {
    for (int r = 0; r < settings.repeat; ++r) {
      std::vector<Contender> order = contenders;
      if (r % 2) std::reverse(order.begin(), order.end());
      for (const Contender& contender : order) {
        Run run;
        try {
          run = Measure(settings, contender, players);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "rooms_capacity: %s\n", e.what());
          return 1;
        }
        const auto& l = run.load;
        std::printf(
            "run: target=%s players=%d repetition=%d seated=%d cpu_percent=%.1f "
            "cpu_percent_per_1000_players=%.2f messages_per_s=%.0f cpu_us_per_message=%.3f "
            "datagrams_per_message=%.3f position_p50_ms=%.2f position_p99_ms=%.2f call_p50_ms=%.2f "
            "call_p99_ms=%.2f position_loss_percent=%.3f calls_lost=%lld send_lag_p99_ms=%.2f rss_mb=%ld "
            "bytes_out_per_player_per_s=%.0f load_average=%.1f\n",
            contender.name.c_str(), players, r + 1, l.seated, run.cpuPercent,
            run.cpuPercent * 1000.0 / players, run.MessagesPerSecond(), run.CpuMicrosPerMessage(),
            l.messagesReceived
                ? static_cast<double>(l.datagramsReceived) / static_cast<double>(l.messagesReceived)
                : 0,
            l.positionP50Ms, l.positionP99Ms, l.callP50Ms, l.callP99Ms, run.LossPercent(),
            static_cast<long long>(l.callsSent) - static_cast<long long>(l.callsReceived), l.sendLagP99Ms,
            run.rssMb, static_cast<double>(l.bytesReceived + 28 * l.datagramsReceived) / l.seconds / players,
            run.loadAverage);
        std::fflush(stdout);
        runs[{contender.name, players}].push_back(run);
      }
    }
  }
  for (const Contender& contender : contenders) {
    for (double bound : settings.boundsMs) {
      int best = 0;
      double cpuPer1000 = 0;
      for (int players : settings.players) {
        const auto& reps = runs[{contender.name, players}];
        int passed = 0;
        std::vector<double> cpu;
        for (const Run& run : reps) {
          passed += run.Passes(bound) ? 1 : 0;
          cpu.push_back(run.cpuPercent * 1000.0 / players);
        }
        if (passed * 2 <= static_cast<int>(reps.size())) break;  // the first count that fails ends it
        best = players;
        cpuPer1000 = Median(cpu);
      }
      std::printf("capacity: target=%s bound_ms=%.0f players=%d cpu_percent_per_1000_players=%.2f\n",
                  contender.name.c_str(), bound, best, cpuPer1000);
    }
  }
  // Each server against the relay at every count: CPU per message relayed, medians of the repetitions.
  for (const Contender& contender : contenders) {
    if (contender.name == "bare_relay") continue;
    for (int players : settings.players) {
      std::vector<double> server, relay;
      for (const Run& run : runs[{contender.name, players}])
        server.push_back(run.CpuMicrosPerMessage());
      for (const Run& run : runs[{"bare_relay", players}])
        relay.push_back(run.CpuMicrosPerMessage());
      const double a = Median(server), b = Median(relay);
      if (b == 0) continue;
      std::printf(
          "ratio: target=%s players=%d cpu_us_per_message=%.3f bare_relay_cpu_us_per_message=%.3f "
          "over_bare_relay=%.3f\n",
          contender.name.c_str(), players, a, b, a / b);
    }
  }
  return 0;
}
