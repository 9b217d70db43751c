// Hands a link from a second start of the game to the one already running, over a local socket in
// the user's runtime folder. Only the same user's processes can connect (the folder is private and
// the peer's user id is checked), a link is at most 8 KiB, and it must look like a URL.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class DeepLinkChannel {
 public:
  DeepLinkChannel() = default;
  ~DeepLinkChannel();
  DeepLinkChannel(const DeepLinkChannel&) = delete;
  DeepLinkChannel& operator=(const DeepLinkChannel&) = delete;

  // $XDG_RUNTIME_DIR, or a private folder of ours in /tmp when it is not set. Created if needed.
  static std::filesystem::path RuntimeDir();
  // One socket per data folder, so separate installs (and tests) never meet.
  static std::filesystem::path SocketPath(const std::filesystem::path& runtimeDir,
                                          const std::string& instanceKey);
  // Gives `url` to a running instance listening on `socket`; true when one took it.
  static bool HandOver(const std::filesystem::path& socket, const std::string& url);

  // Starts listening (replacing a stale socket file). False, with `error`, when another instance
  // already listens or the socket cannot be made.
  bool Listen(const std::filesystem::path& socket, std::string& error);
  bool IsListening() const { return listenFd_ >= 0; }
  // Accepts and reads pending links without blocking; calls `deliver` for each complete one.
  void Poll(const std::function<void(const std::string&)>& deliver);

  static constexpr size_t kMaxUrlBytes = 8192;

 private:
  struct Pending {
    int fd;
    std::string data;
    int polls = 0;
  };
  int listenFd_ = -1;
  std::filesystem::path path_;
  std::vector<Pending> pending_;
};

// True when `text` looks like a URL: a scheme of letters, digits, '+', '-', '.', then "://" or ":",
// and no control characters.
bool LooksLikeUrl(const std::string& text);

}  // namespace engine
