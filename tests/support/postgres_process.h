// Starts a real PostgreSQL server as a child process of the test: a cluster made with initdb in a
// temporary folder, listening on a free port of 127.0.0.1 only and on a socket folder of its own,
// with fsync on (a commit is on the disk when it returns, as in production). When the tests run as
// root the server runs as the `postgres` user (it refuses to run as root), and the folder is handed
// to that user. Kill and Start keep the folder and the port, so a test can take the database away
// and bring it back with everything it committed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace test_support {

class PostgresProcess {
 public:
  // Makes the cluster, starts the server, waits until it accepts connections and creates the empty
  // database `switchback`. Throws std::runtime_error (with the server's log) when any step fails.
  PostgresProcess();
  // Stops the server (fast shutdown) and removes the folder.
  ~PostgresProcess();
  PostgresProcess(const PostgresProcess&) = delete;
  PostgresProcess& operator=(const PostgresProcess&) = delete;

  int Port() const { return port_; }
  // The database `switchback` as a postgresql:// URI over TCP on 127.0.0.1.
  std::string Url() const { return UrlOf("switchback"); }
  std::string UrlOf(const std::string& database) const;
  // Creates another empty database (a plain name: letters, digits, '_'); its URI.
  std::string CreateDatabase(const std::string& name);

  // SIGKILL to the server and wait: a crash, with committed data left in the folder. Idempotent.
  void Kill();
  // Starts the server again on the same port and folder (after Kill) and waits until it answers.
  void Start();
  bool Running() const { return pid_ > 0; }
  std::string Log() const;

 private:
  // One attempt to start the server on port_; false when it exited or never answered.
  bool Launch();
  bool Answers() const;
  // Runs a program from the server's folder as the cluster's owner; its exit code.
  int RunAsOwner(const std::vector<std::string>& args) const;
  pid_t SpawnAsOwner(const std::vector<std::string>& args) const;
  void Stop();

  TempFolder folder_;
  std::filesystem::path data_;
  std::filesystem::path sockets_;
  std::filesystem::path log_;
  bool as_postgres_user_ = false;
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace test_support
