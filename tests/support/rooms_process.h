// Starts the real room server (switchback-rooms serve) as a child process on a free loopback UDP
// port, for tests that need a real peer. The binary is found through SWITCHBACK_TEST_BIN_DIR.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace test_support {

struct RoomsOptions {
  std::string region = "test";
  std::string appId;                   // empty: the server admits any application
  std::string authUrl;                 // empty: any token
  std::vector<std::string> extraArgs;  // further serve flags (limits)
  std::chrono::milliseconds start_timeout{10'000};
};

// $SWITCHBACK_TEST_BIN_DIR/switchback-rooms.
std::filesystem::path RoomsBinary();

// Runs switchback-rooms with args and waits for it (--help, --version, bad flags, bench).
CommandResult RunRooms(const std::vector<std::string>& args);

class RoomsProcess {
 public:
  // Starts the server and waits for its "listening:" line; throws std::runtime_error (with the
  // server's log) when it does not come up in time.
  explicit RoomsProcess(RoomsOptions options = {});
  RoomsProcess(const RoomsProcess&) = delete;
  RoomsProcess& operator=(const RoomsProcess&) = delete;

  const std::string& Url() const { return server_->Url(); }  // "udp://127.0.0.1:<port>"
  int Port() const { return server_->Port(); }
  bool Running() { return server_->Running(); }
  // SIGTERM, then waits (SIGKILL after 5 s); the exit status, or -1 when killed. Idempotent.
  int Stop() { return server_->Stop(); }
  // SIGKILL: the server dies without a word (nothing it would do on a clean stop happens).
  void Kill();
  // Everything the server wrote to standard error so far.
  std::string ServiceLog() const { return server_->Log(); }

 private:
  TempFolder folder_;
  std::unique_ptr<ListeningProcess> server_;
};

}  // namespace test_support
