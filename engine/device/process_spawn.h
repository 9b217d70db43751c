// Starting helper programs (xdg-open, xdg-mime) without a shell: arguments go to the program as
// they are, so nothing in a URL can become a command.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

// Starts `argv[0]` (looked up on PATH) and does not wait for it. False when it could not start.
bool SpawnDetached(const std::vector<std::string>& argv);
// Runs it to its end and returns its standard output (at most `maxBytes`), or nothing when it could
// not start or exited non-zero.
std::optional<std::string> RunAndRead(const std::vector<std::string>& argv, size_t maxBytes = 4096);
// True when `program` is found on PATH.
bool OnPath(const std::string& program);

}  // namespace engine
