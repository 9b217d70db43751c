#include "support/rooms_process.h"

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
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test_support {
namespace {

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

pid_t SpawnRooms(std::vector<std::string> args, int stdout_fd, int stderr_fd) {
  args.insert(args.begin(), RoomsBinary().string());
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, stderr_fd, STDERR_FILENO);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
  return pid;
}

int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::filesystem::path RoomsBinary() {
  const char* dir = std::getenv("SWITCHBACK_TEST_BIN_DIR");
  if (dir == nullptr || *dir == '\0') throw std::runtime_error("SWITCHBACK_TEST_BIN_DIR is not set");
  return std::filesystem::path(dir) / "switchback-rooms";
}

CommandResult RunRooms(const std::vector<std::string>& args) {
  TempFolder folder;
  const auto out_file = folder.Path() / "out";
  const auto err_file = folder.Path() / "err";
  const int out_fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err_fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  CommandResult result;
  try {
    const pid_t pid = SpawnRooms(args, out_fd, err_fd);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exit_code = ExitCodeOf(status);
  } catch (const std::exception& error) {
    result.err = error.what();
  }
  close(out_fd);
  close(err_fd);
  result.out = ReadAll(out_file);
  result.err += ReadAll(err_file);
  return result;
}

RoomsProcess::RoomsProcess(RoomsOptions options) {
  log_file_ = folder_.Path() / "rooms.log";
  std::vector<std::string> args = {"serve", "--host", "127.0.0.1", "--port", "0", "--region", options.region};
  if (!options.appId.empty()) args.insert(args.end(), {"--app-id", options.appId});
  if (!options.authUrl.empty()) args.insert(args.end(), {"--auth-url", options.authUrl});
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
  const int log_fd = open(log_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  try {
    pid_ = SpawnRooms(args, pipe_fds[1], log_fd);
  } catch (...) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    close(log_fd);
    throw;
  }
  close(pipe_fds[1]);
  close(log_fd);
  stdout_fd_ = pipe_fds[0];

  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + options.start_timeout;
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
    Stop();
    throw std::runtime_error("the room server did not start; its output: " + line + "\nits log:\n" +
                             ServiceLog());
  }
  url_ = line.substr(kPrefix.size(), end - kPrefix.size());
  port_ = std::stoi(url_.substr(url_.rfind(':') + 1));
}

RoomsProcess::~RoomsProcess() {
  Stop();
}

bool RoomsProcess::Running() {
  if (pid_ < 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exit_code_ = ExitCodeOf(status);
    pid_ = -1;
    return false;
  }
  return true;
}

int RoomsProcess::Stop() {
  if (pid_ >= 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    pid_t done = 0;
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      exit_code_ = -1;
    } else {
      exit_code_ = ExitCodeOf(status);
    }
    pid_ = -1;
  }
  if (stdout_fd_ >= 0) {
    close(stdout_fd_);
    stdout_fd_ = -1;
  }
  return exit_code_;
}

void RoomsProcess::Kill() {
  if (pid_ >= 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    exit_code_ = -1;
  }
}

std::string RoomsProcess::ServiceLog() const {
  return ReadAll(log_file_);
}

}  // namespace test_support
