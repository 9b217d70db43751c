/*
 * Turns test options into command lines for the room server binary and hands them to the process
 * helpers, which run it to completion or keep it as a child.
 */
#include "support/rooms_process.h"

#include <cstdlib>
#include <stdexcept>

namespace test_support {

std::filesystem::path RoomsBinary() {
  const char* dir = std::getenv("SWITCHBACK_TEST_BIN_DIR");
  if (dir == nullptr || *dir == '\0') throw std::runtime_error("SWITCHBACK_TEST_BIN_DIR is not set");
  return std::filesystem::path(dir) / "switchback-rooms";
}

CommandResult RunRooms(const std::vector<std::string>& args) {
  return RunProgram(RoomsBinary(), args);
}

RoomsProcess::RoomsProcess(RoomsOptions options) {
  // Port 0 leaves the choice of a free port to the system.
  std::vector<std::string> args = {"serve", "--host", "127.0.0.1", "--port", "0", "--region", options.region};
  if (!options.appId.empty()) args.insert(args.end(), {"--app-id", options.appId});
  if (!options.authUrl.empty()) args.insert(args.end(), {"--auth-url", options.authUrl});
  args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());
  // folder_ is declared before server_, so it exists by now and is removed only after the server
  // object is gone.
  server_ = std::make_unique<ListeningProcess>(RoomsBinary(), args, std::vector<std::string>{},
                                               folder_.Path() / "rooms.log", options.start_timeout,
                                               "the room server");
}

void RoomsProcess::Kill() {
  server_->Kill();
}

}  // namespace test_support
