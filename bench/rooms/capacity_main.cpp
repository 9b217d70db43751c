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
//                  [--sized 1|0] [--server-arg ARG]...   (--sized 0: no --max-players for the
//                  server, as a build before hosts were sized; --server-arg: more `serve` flags)
#include <enet/enet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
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
#include <vector>

#include "load_bots.h"

namespace {

using rooms_bench::LoadFigures;
using rooms_bench::LoadTarget;

struct Settings {
  std::string roomsBinary, relayBinary;
  std::vector<int> players{1000, 2000, 3000, 4000, 5000, 6000};
  std::vector<double> boundsMs{50, 20};
  std::vector<std::string> serverArgs;
  std::vector<LoadTarget> targets{LoadTarget::BareRelay, LoadTarget::RoomServer};
  double seconds = 8;
  int repeat = 3;
  int threads = 6;
  bool sized = true;  // the room server's host sized to the run's players (--max-players)
};

const char* Name(LoadTarget target) {
  return target == LoadTarget::RoomServer ? "room_server" : "bare_relay";
}

// A process started for one run: its pid and port, stopped with SIGTERM at the end.
class Served {
 public:
  explicit Served(const std::vector<std::string>& argv) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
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

Run Measure(const Settings& settings, LoadTarget target, int players) {
  std::vector<std::string> argv;
  if (target == LoadTarget::RoomServer) {
    argv = {settings.roomsBinary, "serve", "--port", "0", "--max-per-address", "100000"};
    if (settings.sized) argv.insert(argv.end(), {"--max-players", std::to_string(players)});
    argv.insert(argv.end(), settings.serverArgs.begin(), settings.serverArgs.end());
  } else {
    argv = {settings.relayBinary, std::to_string(players)};
  }
  Served served(argv);
  rooms_bench::LoadOptions options;
  options.port = served.Port();
  options.target = target;
  options.players = players;
  options.threads = settings.threads;
  rooms_bench::Load load(options);
  Run run;
  const int seated = load.Seat(20 + players / 250.0);
  load.StartPlaying();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // everyone's schedule under way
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
  while (std::getline(stream, item, ','))
    out.push_back(static_cast<T>(std::stod(item)));
  return out;
}

Settings Parse(int argc, char** argv) {
  Settings s;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) throw std::runtime_error("missing value after " + flag);
    const std::string value = argv[++i];
    if (flag == "--rooms-binary") s.roomsBinary = value;
    else if (flag == "--relay-binary") s.relayBinary = value;
    else if (flag == "--players") s.players = SplitList<int>(value);
    else if (flag == "--bounds") s.boundsMs = SplitList<double>(value);
    else if (flag == "--seconds") s.seconds = std::stod(value);
    else if (flag == "--repeat") s.repeat = std::stoi(value);
    else if (flag == "--threads") s.threads = std::stoi(value);
    else if (flag == "--sized") s.sized = value != "0";
    else if (flag == "--server-arg") s.serverArgs.push_back(value);
    else if (flag == "--only")
      s.targets = {value == "room_server" ? LoadTarget::RoomServer : LoadTarget::BareRelay};
    else throw std::runtime_error("unknown flag " + flag);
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
  std::map<std::pair<int, int>, std::vector<Run>> runs;  // (target, players) -> repetitions
  for (int players : settings.players) {
    for (int r = 0; r < settings.repeat; ++r) {
      std::vector<LoadTarget> order = settings.targets;
      if (r % 2) std::reverse(order.begin(), order.end());
      for (LoadTarget target : order) {
        Run run;
        try {
          run = Measure(settings, target, players);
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
            "load_average=%.1f\n",
            Name(target), players, r + 1, l.seated, run.cpuPercent, run.cpuPercent * 1000.0 / players,
            run.MessagesPerSecond(), run.CpuMicrosPerMessage(),
            l.messagesReceived ? static_cast<double>(l.datagramsReceived) / static_cast<double>(l.messagesReceived)
                               : 0,
            l.positionP50Ms, l.positionP99Ms, l.callP50Ms, l.callP99Ms, run.LossPercent(),
            static_cast<long long>(l.callsSent) - static_cast<long long>(l.callsReceived), l.sendLagP99Ms,
            run.rssMb, run.loadAverage);
        std::fflush(stdout);
        runs[{static_cast<int>(target), players}].push_back(run);
      }
    }
  }
  for (LoadTarget target : settings.targets) {
    for (double bound : settings.boundsMs) {
      int best = 0;
      double cpuPer1000 = 0;
      for (int players : settings.players) {
        const auto& reps = runs[{static_cast<int>(target), players}];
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
                  Name(target), bound, best, cpuPer1000);
    }
  }
  if (settings.targets.size() == 2) {
    for (int players : settings.players) {
      std::vector<double> server, relay;
      for (const Run& run : runs[{static_cast<int>(LoadTarget::RoomServer), players}])
        server.push_back(run.CpuMicrosPerMessage());
      for (const Run& run : runs[{static_cast<int>(LoadTarget::BareRelay), players}])
        relay.push_back(run.CpuMicrosPerMessage());
      const double s = Median(server), b = Median(relay);
      std::printf(
          "ratio: players=%d room_server_cpu_us_per_message=%.3f bare_relay_cpu_us_per_message=%.3f "
          "room_server_over_bare_relay=%.3f\n",
          players, s, b, b > 0 ? s / b : 0);
    }
  }
  return 0;
}
