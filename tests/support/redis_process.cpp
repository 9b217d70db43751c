/*
 * Runs redis-server as a child of the test; pid_ holds its process id, or -1 when there is none to
 * signal or wait for. The constructor and Start both go through Launch, which spawns the program
 * and polls Answers until the port takes a connection. Kill ends the child and reaps it, so it
 * comes before every new launch.
 */
#include "support/redis_process.h"

#include "support/loopback_port.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

RedisProcess::RedisProcess() {
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreeLoopbackPort();
    if (port_ != 0 && Launch()) return;
    // Launch may give up on a child that is still alive, and the destructor does not run when a
    // constructor throws, so each failed attempt is cleared here.
    Kill();
  }
  throw std::runtime_error("redis-server did not start (is the redis-server package installed?)");
}

RedisProcess::~RedisProcess() {
  Kill();
}

bool RedisProcess::Launch() {
  std::vector<std::string> args{"redis-server",
                                "--port",
                                std::to_string(port_),
                                "--bind",
                                "127.0.0.1",
                                "--save",
                                "",
                                "--appendonly",
                                "no",
                                "--dir",
                                folder_.Path().string(),
                                "--daemonize",
                                "no",
                                "--logfile",
                                (folder_.Path() / "redis.log").string()};
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawnp(&pid_, "redis-server", nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Answers()) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it gave up (the port was taken meanwhile)
      // waitpid has already reaped the child, so its number may be reused; a later Kill must not
      // signal it.
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool RedisProcess::Answers() const {
  return AcceptsConnections(port_);
}

void RedisProcess::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  kill(pid_, SIGCONT);  // a paused one too
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

void RedisProcess::Pause() {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

void RedisProcess::Resume() {
  if (pid_ > 0) kill(pid_, SIGCONT);
}

void RedisProcess::Start() {
  Kill();
  // One attempt only, because the port must stay the same. A child that timed out stays in pid_
  // for the next Kill or the destructor.
  if (!Launch()) throw std::runtime_error("redis-server did not start again on its port");
}

}  // namespace test_support
