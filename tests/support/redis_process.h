// Starts a real redis-server as a child process on a free loopback port, in a temporary folder and
// without persistence, for tests of the room servers' shared directory. Stop and Start again keep
// the port, so a test can take Redis away and bring it back.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/temp_folder.h"

namespace test_support {

class RedisProcess {
 public:
  // Starts it and waits until it answers; throws std::runtime_error when it does not.
  RedisProcess();
  ~RedisProcess();
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  int Port() const { return port_; }
  std::string Url() const { return "redis://127.0.0.1:" + std::to_string(port_); }

  // SIGKILL and wait: everything it held is gone. Idempotent.
  void Kill();
  // Starts it again on the same port (empty).
  void Start();
  // SIGSTOP: it keeps its connections and data but answers nothing (a stalled Redis: connects
  // still complete in the kernel, commands wait), until Resume (SIGCONT).
  void Pause();
  void Resume();

 private:
  bool Launch();
  bool Answers() const;

  TempFolder folder_;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace test_support
