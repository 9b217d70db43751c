/*
 * Passes a link between two processes over a Unix socket, as one newline-ended message per
 * connection. The second start works out the socket path from RuntimeDir and SocketPath, then
 * calls HandOver, which connects, sends and closes. The first start calls Listen once and Poll
 * repeatedly; Poll keeps half-received messages in pending_ between calls, so it never waits for a
 * sender. An empty path means the feature is off, and both HandOver and Listen refuse it.
 */
#include "engine/device/deep_link_channel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "engine/core/log.h"

namespace engine {
namespace {

// Fails when the path does not fit with its terminating zero: on Linux sun_path holds 108 bytes,
// so 107 characters pass and 108 are refused. The memset supplies that zero, as only the
// characters are copied.
bool MakeAddress(const std::filesystem::path& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string s = path.string();
  if (s.size() >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path, s.c_str(), s.size());
  return true;
}

// Asks the kernel for the user id at the other end, so nothing the peer sends can influence it. A
// failed query counts as a stranger.
bool PeerIsUs(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
  return cred.uid == getuid();
}

}  // namespace

// "game:x" passes; ":x", "game:" and "1a:b" do not. The casts to unsigned char matter for UTF-8
// text: a negative char is undefined for isalnum and would also count as a control character in
// the second loop.
bool LooksLikeUrl(const std::string& text) {
  auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = text[i];
    bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    if (!ok || (i == 0 && !std::isalpha(static_cast<unsigned char>(c)))) return false;
  }
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

DeepLinkChannel::~DeepLinkChannel() {
  for (auto& p : pending_)
    close(p.fd);
  // The file is removed only if this object's Listen succeeded; otherwise it may belong to the
  // running instance. The error_code form keeps a failed removal from throwing out of the
  // destructor.
  if (listenFd_ >= 0) {
    close(listenFd_);
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
}

std::filesystem::path DeepLinkChannel::RuntimeDir() {
  if (const char* env = std::getenv("XDG_RUNTIME_DIR");
      env && *env && std::filesystem::path(env).is_absolute())
    return env;
  // No runtime folder: a private one of ours, refused if someone else made it or opened it up.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("switchback-runtime-" + std::to_string(getuid()));
  // The result is ignored because the folder normally exists from an earlier run; the lstat checks
  // below decide whether it is used.
  mkdir(dir.c_str(), 0700);
  // lstat does not follow a symbolic link, so a link to a folder fails S_ISDIR. The mask rejects
  // any group or other permission: 0755 & 077 leaves 055, while 0700 leaves 0.
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
      (st.st_mode & 077) != 0) {
    log::Warning("deep links: {} is not a private folder of this user; links from a second start are off",
                 dir.string());
    return {};
  }
  return dir;
}

std::filesystem::path DeepLinkChannel::SocketPath(const std::filesystem::path& runtimeDir,
                                                  const std::string& instanceKey) {
  if (runtimeDir.empty()) return {};
  // Hashing gives a short name however long the key is, which helps the path fit into sun_path.
  size_t h = std::hash<std::string>{}(instanceKey);
  char name[64];
  std::snprintf(name, sizeof name, "switchback-%016zx.sock", h);
  return runtimeDir / name;
}

bool DeepLinkChannel::HandOver(const std::filesystem::path& socketPath, const std::string& url) {
  if (socketPath.empty() || url.size() > kMaxUrlBytes) return false;
  sockaddr_un addr;
  if (!MakeAddress(socketPath, addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The peer is checked before anything is sent, so the link is not written to another user's
  // process. With a stale socket file connect fails and the caller gets false.
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && PeerIsUs(fd);
  if (ok) {
    std::string line = url + "\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
      // send may take only part of the line, hence the loop. MSG_NOSIGNAL turns a closed peer into
      // an error return instead of a SIGPIPE that would end the process.
      ssize_t n = send(fd, p, left, MSG_NOSIGNAL);
      if (n <= 0) {
        ok = false;
        break;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
  }
  close(fd);
  return ok;
}

bool DeepLinkChannel::Listen(const std::filesystem::path& socketPath, std::string& error) {
  sockaddr_un addr;
  if (socketPath.empty() || !MakeAddress(socketPath, addr)) {
    error = "no usable socket path";
    return false;
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == EADDRINUSE) {
    // A socket file is there: someone listens (refuse) or it is left from a crash (replace it).
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Connecting tells the two cases apart: it succeeds only if a process still listens on the
    // file.
    bool live = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0) close(probe);
    if (live) {
      close(fd);
      error = "another instance is running";
      return false;
    }
    // bind fails while the file exists, even with no listener, so it has to go before the second
    // try.
    unlink(socketPath.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      error = std::strerror(errno);
      close(fd);
      return false;
    }
  }
  // Done before listen, since connections are refused until then: the mode is narrowed before
  // anyone can get in.
  chmod(socketPath.c_str(), 0600);
  if (listen(fd, 8) != 0) {
    error = std::strerror(errno);
    close(fd);
    return false;
  }
  // Set only after every step worked, so a failed Listen leaves IsListening() false and Poll idle.
  listenFd_ = fd;
  path_ = socketPath;
  return true;
}

void DeepLinkChannel::Poll(const std::function<void(const std::string&)>& deliver) {
  if (listenFd_ < 0) return;
  for (;;) {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) break;
    if (!PeerIsUs(fd)) {
      log::Warning("deep links: a connection from another user was refused");
      close(fd);
      continue;
    }
    pending_.push_back({fd, {}});
  }
  // The index moves on only when an entry stays; after an erase the next entry is already at i.
  for (size_t i = 0; i < pending_.size();) {
    Pending& p = pending_[i];
    char buffer[1024];
    bool finished = false;
    for (;;) {
      ssize_t n = recv(p.fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        p.data.append(buffer, static_cast<size_t>(n));
        // The extra byte is for the newline: a link of 8192 bytes plus '\n' is 8193 and passes,
        // 8194 is dropped. Clearing the data keeps the newline search below from delivering it
        // anyway.
        if (p.data.size() > kMaxUrlBytes + 1) {
          log::Warning("deep links: a link over {} bytes was dropped", kMaxUrlBytes);
          p.data.clear();
          finished = true;
          break;
        }
        continue;
      }
      // End of stream does not discard what was read: HandOver closes right after sending, so the
      // line and the close often show up in the same Poll.
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) finished = true;
      break;
    }
    auto newline = p.data.find('\n');
    if (newline != std::string::npos) {
      std::string url = p.data.substr(0, newline);
      if (LooksLikeUrl(url)) {
        log::Info("deep links: a link arrived from a second start");
        deliver(url);
      } else {
        log::Warning("deep links: a message that is not a link was dropped");
      }
      finished = true;
    }
    // A peer that connects and sends nothing is dropped after a few hundred frames.
    if (finished || ++p.polls > 600) {
      close(p.fd);
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

}  // namespace engine
