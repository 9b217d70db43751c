/*
 * Starts helper programs directly from an argument list, either detached or with their output
 * captured. Both ways build a null-terminated argv and hand it to posix_spawnp, which does the
 * PATH lookup. The detached way goes through a short-lived forked child; the capturing way reads a
 * pipe to its end and then collects the exit status.
 */
#include "engine/device/process_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

extern char** environ;

namespace engine {
namespace {

// The pointers borrow the strings in `args`, which must stay alive and unchanged until the spawn
// call returns. The closing null marks the end of argv.
std::vector<char*> Argv(const std::vector<std::string>& args) {
  std::vector<char*> out;
  for (const auto& a : args)
    out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    std::filesystem::path candidate = std::filesystem::path(dir) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool SpawnDetached(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  // A double fork: the helper is re-parented to init, so no zombie waits for us.
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // A session of its own separates the program from this process's controlling terminal.
    setsid();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t grandchild;
    std::vector<char*> argv = Argv(args);
    int rc = posix_spawnp(&grandchild, argv[0], &actions, nullptr, argv.data(), environ);
    // _exit skips the exit handlers and stdio buffers copied from the parent, which would
    // otherwise run or be flushed twice.
    _exit(rc == 0 ? 0 : 127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // This is the helper's status, so it tells whether the program started, not how it ended.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<std::string> RunAndRead(const std::vector<std::string>& args, size_t maxBytes) {
  if (args.empty()) return std::nullopt;
  int pipefd[2];
  if (pipe(pipefd) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipefd[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  std::vector<char*> argv = Argv(args);
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before reading, or read() would never report end of file.
  close(pipefd[1]);
  if (rc != 0) {
    close(pipefd[0]);
    return std::nullopt;
  }
  std::string out;
  char buffer[512];
  ssize_t n;
  while ((n = read(pipefd[0], buffer, sizeof buffer)) > 0) {
    // Reading goes on past the limit so the program doesn't block on a full pipe. With a limit of
    // 1000 and full reads, 512 and then 1024 bytes are kept, and the resize below cuts them to
    // 1000.
    if (out.size() < maxBytes) out.append(buffer, static_cast<size_t>(n));
  }
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  if (out.size() > maxBytes) out.resize(maxBytes);
  return out;
}

}  // namespace engine
