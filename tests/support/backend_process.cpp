#include "support/backend_process.h"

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

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The test's environment with the overrides applied.
std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry)
    env.emplace_back(*entry);
  for (const auto& override_entry : overrides) {
    const auto name = override_entry.substr(0, override_entry.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
    if (override_entry.size() > name.size()) env.push_back(override_entry);
  }
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the binary with standard output on stdout_fd and standard error on stderr_fd.
pid_t Spawn(std::vector<std::string> args, const std::vector<std::string>& env_overrides, int stdout_fd,
            int stderr_fd) {
  args.insert(args.begin(), BackendBinary().string());
  auto env = Environment(env_overrides);
  auto argv = Pointers(args);
  auto envp = Pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, stdout_fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, stderr_fd, STDERR_FILENO);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(error));
  return pid;
}

int ExitCode(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::vector<std::string> CommandResult::Lines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/switchback-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path BackendBinary() {
  const char* dir = std::getenv("SWITCHBACK_TEST_BIN_DIR");
  if (dir == nullptr || *dir == '\0') throw std::runtime_error("SWITCHBACK_TEST_BIN_DIR is not set");
  return std::filesystem::path(dir) / "switchback-backend";
}

CommandResult RunBackend(const std::vector<std::string>& args,
                         const std::vector<std::string>& env_overrides) {
  TempFolder folder;
  const auto out_file = folder.Path() / "out";
  const auto err_file = folder.Path() / "err";
  const int out_fd = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err_fd = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  CommandResult result;
  try {
    const pid_t pid = Spawn(args, env_overrides, out_fd, err_fd);
    int status = 0;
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

BackendProcess::BackendProcess(BackendOptions options) : options_(std::move(options)) {
  db_file_ = options_.db_file.empty() ? folder_.Path() / "backend.db" : options_.db_file;
  log_file_ = folder_.Path() / "service.log";
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
  const int log_fd = open(log_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  try {
    std::vector<std::string> args = {"serve", "--db", db_file_.string(), "--host", host_, "--port", "0"};
    args.insert(args.end(), options_.serve_args.begin(), options_.serve_args.end());
    pid_ = Spawn(args, {"SWITCHBACK_SIGNING_KEY=" + options_.signing_key}, pipe_fds[1], log_fd);
  } catch (...) {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    close(log_fd);
    throw;
  }
  close(pipe_fds[1]);
  close(log_fd);
  stdout_fd_ = pipe_fds[0];

  // Read the first line ("listening: http://host:port") within the start time-out.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + options_.start_timeout;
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
    throw std::runtime_error("the backend did not start; its output: " + line + "\nits log:\n" +
                             ServiceLog());
  }
  base_url_ = line.substr(kPrefix.size(), end - kPrefix.size());
  port_ = std::stoi(base_url_.substr(base_url_.rfind(':') + 1));
}

BackendProcess::~BackendProcess() {
  Stop();
}

bool BackendProcess::Running() {
  if (pid_ < 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exit_code_ = ExitCode(status);
    pid_ = -1;
    return false;
  }
  return true;
}

int BackendProcess::Stop() {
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
      exit_code_ = ExitCode(status);
    }
    pid_ = -1;
  }
  if (stdout_fd_ >= 0) {
    close(stdout_fd_);
    stdout_fd_ = -1;
  }
  return exit_code_;
}

void BackendProcess::Kill() {
  if (pid_ >= 0) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    exit_code_ = -1;
    pid_ = -1;
  }
  Stop();
}

std::string BackendProcess::ServiceLog() const {
  return ReadFile(log_file_);
}

CommandResult BackendProcess::Admin(std::vector<std::string> args) const {
  args.push_back("--db");
  args.push_back(db_file_.string());
  return RunBackend(args);
}

CommandResult BackendProcess::Checked(std::vector<std::string> args) const {
  std::string shown;
  for (const auto& arg : args)
    shown += " " + arg;
  auto result = Admin(std::move(args));
  if (result.exit_code != 0) {
    throw std::runtime_error("switchback-backend" + shown + " failed (" + std::to_string(result.exit_code) +
                             "): " + result.err);
  }
  return result;
}

std::int64_t BackendProcess::AddUser(const std::string& email) const {
  std::vector<std::string> args = {"user", "add"};
  if (!email.empty()) args.insert(args.end(), {"--email", email});
  return std::stoll(Checked(args).out);
}

std::string BackendProcess::Token(std::int64_t user_id, std::optional<std::int64_t> ttl_seconds) const {
  std::vector<std::string> args = {"token", std::to_string(user_id)};
  if (ttl_seconds) args.insert(args.end(), {"--ttl", std::to_string(*ttl_seconds)});
  auto lines = Checked(args).Lines();
  return lines.empty() ? std::string() : lines.front();
}

std::string BackendProcess::AddCoins(std::int64_t user_id, std::string_view amount) const {
  auto lines = Checked({"coins", std::to_string(user_id), std::string(amount)}).Lines();
  return lines.empty() ? std::string() : lines.front();
}

std::vector<std::string> BackendProcess::Ledger(std::int64_t user_id, const std::string& game_slug) const {
  std::vector<std::string> args = {"ledger", std::to_string(user_id)};
  if (!game_slug.empty()) args.insert(args.end(), {"--game", game_slug});
  return Checked(args).Lines();
}

void BackendProcess::SetGameVersion(const std::string& slug, const std::string& version) const {
  Checked({"game", "set-version", slug, version});
}

void BackendProcess::SetMaintenance(bool on) const {
  Checked({"maintenance", on ? "on" : "off"});
}

void BackendProcess::SetClockOffset(std::int64_t seconds) const {
  Checked({"clock", "--offset", std::to_string(seconds)});
}

std::int64_t BackendProcess::AddNft(std::int64_t user_id, const std::string& image) const {
  return std::stoll(Checked({"nft", "add", std::to_string(user_id), image}).out);
}

}  // namespace test_support
