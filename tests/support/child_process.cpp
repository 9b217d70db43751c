/*
 * Starts child processes with posix_spawn and gathers what they print. RunProgram sends both
 * streams to files, waits, then reads them back, while StartWithOutput only starts the child and
 * leaves the waiting to its caller. ListeningProcess keeps a pipe on the child's standard output
 * to learn its URL, and a log file for standard error. Its pid_ is the shared state: it is -1 once
 * the child has been reaped, and exit_code_ then holds the result that later Stop calls return.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

// Sized and read in one go: a string built from stream iterators draws GCC's null-dereference
// warning from the inlined stream code in optimised builds.
std::string ReadFile(const std::filesystem::path& file) {
  // The error_code overload keeps a missing file from throwing; it reads as empty text.
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error) return {};
  std::string bytes(static_cast<size_t>(size), '\0');
  std::ifstream in(file, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Keeps just the bytes really read, in case the file became shorter after its size was taken.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// The test's environment with the overrides applied.
std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry)
    env.emplace_back(*entry);
  for (const auto& override_entry : overrides) {
    // The name keeps its '=', so "PORT=80" removes "PORT=..." but leaves "PORTAL=..." alone. For
    // "PORT=" the entry is no longer than the name, so the old value is erased and nothing is
    // added.
    const auto name = override_entry.substr(0, override_entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
    if (override_entry.size() > name.size()) env.push_back(override_entry);
  }
  return env;
}

// The pointers borrow the strings' own buffers, so texts must outlive them and stay unchanged
// until the spawn is done. The closing null is how argv and envp mark their end.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the program with standard output on stdout_fd and standard error on stderr_fd.
pid_t Spawn(const std::filesystem::path& program, std::vector<std::string> args,
            const std::vector<std::string>& env_overrides, int stdout_fd, int stderr_fd) {
  // The program name has to go in before Pointers runs, since inserting later would move the
  // strings and leave the pointers dangling.
  args.insert(args.begin(), program.string());
  auto env = Environment(env_overrides);
  auto argv = Pointers(args);
  auto envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates made by dup2 stay open across exec, while the callers' own descriptors are
  // O_CLOEXEC and vanish there. The child is thus left with the standard streams alone and no
  // spare pipe ends.
  posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, stderr_fd, STDERR_FILENO);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno, hence strerror on the result.
  if (error != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
  return pid;
}

// A child ended by a signal has no exit status and is reported as -1.
int ExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

pid_t StartWithOutput(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::filesystem::path& output,
                      const std::filesystem::path& input) {
  std::vector<std::string> argvText{program.string()};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  // The caller's entries come before the inherited ones, because getenv takes the first match when
  // a name occurs twice.
  std::vector<std::string> envText(env);
  for (char** e = environ; *e; ++e)
    envText.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : envText)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Must follow the opening of descriptor 1. Sharing one open file also shares its write position,
  // so the two streams do not overwrite each other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::vector<std::string> CommandResult::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Output goes to files, not pipes, so a child that prints a lot cannot block on a full pipe while
// this waits for it. A failed start does not throw: exit_code stays -1 and the reason goes into
// err.
CommandResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env_overrides) {
  TempFolder folder;
  const auto out_file = folder.Path() / "out";
  const auto err_file = folder.Path() / "err";
  const int out_fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err_fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  CommandResult result;
  try {
    const pid_t pid = Spawn(program, args, env_overrides, out_fd, err_fd);
    int status = 0;
    // A signal caught by the test can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exit_code = ExitCode(status);
  } catch (const std::exception& error) {
    result.err = error.what();
  }
  close(out_fd);
  close(err_fd);
  result.out = ReadFile(out_file);
  result.err += ReadFile(err_file);
  return result;
}

ListeningProcess::ListeningProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                                   const std::vector<std::string>& env_overrides,
                                   std::filesystem::path log_file, std::chrono::milliseconds timeout,
                                   const std::string& what)
    : log_file_(std::move(log_file)) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
  const int log_fd = open(log_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  try {
    pid_ = Spawn(program, args, env_overrides, pipe_fds[1], log_fd);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the descriptors are closed here by
    // hand.
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    close(log_fd);
    throw;
  }
  // With the parent's write end closed, read reports end of file as soon as the child exits, so a
  // service that dies at once fails the start without waiting out the time-out.
  close(pipe_fds[1]);
  close(log_fd);
  stdout_fd_ = pipe_fds[0];

  // Read the first line ("listening: <url>") within the start time-out.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The line may come in pieces, so each round waits only for what is left of the deadline. Bytes
  // read past the line end are dropped.
  while (line.find('\n') == std::string::npos) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{stdout_fd_, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t got = read(stdout_fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    line.append(buffer, static_cast<std::size_t>(got));
  }
  constexpr std::string_view kPrefix = "listening: ";
  const auto end = line.find('\n');
  if (end == std::string::npos || line.compare(0, kPrefix.size(), kPrefix) != 0) {
    // Ends and reaps the child before the throw, as no destructor will, and before the log is
    // read, so the log is complete.
    Stop();
    throw std::runtime_error(what + " did not start; its output: " + line + "\nits log:\n" + Log());
  }
  url_ = line.substr(kPrefix.size(), end - kPrefix.size());
}

ListeningProcess::~ListeningProcess() {
  Stop();
}

int ListeningProcess::Port() const {
  return std::stoi(url_.substr(url_.rfind(':') + 1));
}

bool ListeningProcess::Running() {
  if (pid_ < 0) return false;
  int status = 0;
  // A successful waitpid reaps the child, and its process id may then be reused. The status is
  // saved and pid_ cleared at once so that no later signal reaches a stranger.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exit_code_ = ExitCode(status);
    pid_ = -1;
    return false;
  }
  return true;
}

int ListeningProcess::Stop() {
  if (pid_ >= 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pid_t done = 0;
    // waitpid with WNOHANG gives 0 while the child still runs, so done is 0 after the loop only
    // when the five seconds ran out.
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      exit_code_ = -1;
    } else {
      exit_code_ = ExitCode(status);
    }
    pid_ = -1;
  }
  // Outside the pid_ check, because after Running or Kill has reaped the child the pipe is still
  // open and must be closed here.
  if (stdout_fd_ >= 0) {
    close(stdout_fd_);
    stdout_fd_ = -1;
  }
  return exit_code_;
}

void ListeningProcess::Kill() {
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  exit_code_ = -1;
}

std::string ListeningProcess::Log() const {
  return ReadFile(log_file_);
}

}  // namespace test_support
