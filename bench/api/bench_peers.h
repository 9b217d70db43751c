// The servers the API benchmarks talk to: the real local backend when its binary is beside this
// program, otherwise an in-process cpp-httplib server that answers the profile request.
#pragma once

#include <memory>
#include <string>

namespace api_bench {

struct Peer {
  std::string base_url;
  std::string token;
  std::string kind;  // "local backend service" or "in-process httplib server"
};

enum class PeerKind { LocalBackend, InProcess };

// Started on first use and kept for the whole run. LocalBackend falls back to the in-process
// server when the service's binary is not beside this program.
const Peer& ProfilePeer(PeerKind kind);

// A loopback port that completes connections in the kernel and never reads them.
int SilentPort();

}  // namespace api_bench
