// Child processes for tests: run a program and collect its output, or start a service that
// prints "listening: <url>" as its first line and keep it running until Stop().
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"  // TempFolder

namespace test_support {

struct CommandResult {
  int exit_code = -1;  // -1 when the program could not run or was killed
  std::string out;
  std::string err;
  // Standard output split at line ends (no empty last line).
  std::vector<std::string> Lines() const;
};

// Runs `program args` and waits for it. env_overrides are "NAME=value" entries added to (or
// replacing in) the test's environment; "NAME=" with nothing after it removes NAME.
CommandResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env_overrides = {});

// Starts `program args` with the test's environment plus the "NAME=value" entries of `env` (these
// win), standard output and error both into `output` (in the order written) and standard input from
// `input` when one is given; does not wait. The process id, or -1 when it could not start.
pid_t StartWithOutput(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env, const std::filesystem::path& output,
                      const std::filesystem::path& input = {});

// A service started as `program args`, whose standard error goes to `log_file`.
class ListeningProcess {
 public:
  // Waits for its "listening: " line; throws std::runtime_error (with the log) when it does not
  // come within `timeout`. `what` names the service in the message.
  ListeningProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& env_overrides, std::filesystem::path log_file,
                   std::chrono::milliseconds timeout, const std::string& what);
  ~ListeningProcess();
  ListeningProcess(const ListeningProcess&) = delete;
  ListeningProcess& operator=(const ListeningProcess&) = delete;

  const std::string& Url() const { return url_; }  // what followed "listening: "
  int Port() const;                                // the number after the URL's last ':'
  bool Running();
  // SIGTERM, then waits (SIGKILL after 5 s); the exit status, or -1 when killed. Idempotent.
  int Stop();
  // SIGKILL and wait: the service dies without a word. Idempotent.
  void Kill();
  std::string Log() const;

 private:
  std::filesystem::path log_file_;
  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  int exit_code_ = -1;
  std::string url_;
};

}  // namespace test_support
