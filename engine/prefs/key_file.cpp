/*
 * Loads a secret key from a file, or puts a freshly generated one in its place. ReadExisting opens
 * and inspects the file and sorts the result into an Existing value; Usable returns the key at
 * once, and every other value leads to a new random key written by WriteNew. Replacing a key loses
 * whatever was sealed under the old one, so each such case except Missing logs a warning. If
 * writing fails, the new key is wiped and nothing is returned.
 */
#include "engine/prefs/key_file.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// One read may return fewer bytes than asked: for a count of 32, a first read of 20 makes the next
// ask for 12 at offset 20. An interrupted call is retried; an error or an early end of file gives
// false, with `out` possibly part filled.
bool ReadExactly(int fd, unsigned char* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteExactly(int fd, const unsigned char* data, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, data + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

enum class Existing { Missing, Usable, Unsafe, Damaged, Unreadable };

// Reads an existing key file; `why` says what is wrong with it when it is not usable.
Existing ReadExisting(const std::filesystem::path& file, SecretBox::Key& key, std::string& why) {
  // O_NOFOLLOW makes a symbolic link as the last path component fail with ELOOP. The checks below
  // use this descriptor, not the path, so the file inspected is the very one read.
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT) return Existing::Missing;
    why = errno == ELOOP ? "it is a symbolic link" : std::strerror(errno);
    return errno == ELOOP ? Existing::Unsafe : Existing::Unreadable;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    why = std::strerror(errno);
    return Existing::Unreadable;
  }
  if (!S_ISREG(info.st_mode)) {
    why = "it is not a regular file";
    return Existing::Unsafe;
  }
  if (info.st_uid != ::geteuid()) {
    why = "it belongs to another user";
    return Existing::Unsafe;
  }
  // Any group or other permission bit refuses the file: 0640 leaves 040 and is refused, while 0600
  // and 0400 leave zero and pass.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    why = fmt::format("other users may access it (mode {:o})", info.st_mode & 0777);
    return Existing::Unsafe;
  }
  // The size is compared first, so a file that is too long is refused as well, which reading alone
  // would not notice.
  if (info.st_size != static_cast<off_t>(key.size()) || !ReadExactly(fd.get(), key.data(), key.size())) {
    why = fmt::format("it holds {} bytes instead of {}", info.st_size, key.size());
    return Existing::Damaged;
  }
  return Existing::Usable;
}

// Writes a new key beside the old file and renames it into place, so a crash never leaves a
// half-written key file, and a symbolic link in the way is replaced rather than followed.
bool WriteNew(const std::filesystem::path& file, const SecretBox::Key& key) {
  // The temporary file sits in the same directory because rename is atomic only within one
  // filesystem. A leftover under the same name is unlinked first, as O_EXCL would fail on it.
  const std::filesystem::path temp = file.string() + ".new-" + std::to_string(::getpid());
  ::unlink(temp.c_str());
  bool written = false;
  {
    Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly));
    if (!fd.valid()) {
      log::Warning("prefs: cannot create the key file {}: {}", file.string(), std::strerror(errno));
      return false;
    }
    // The umask can only narrow the mode, but make sure of it anyway.
    written = ::fchmod(fd.get(), kOwnerOnly) == 0 && WriteExactly(fd.get(), key.data(), key.size()) &&
              ::fsync(fd.get()) == 0;
  }
  // The inner scope has closed the descriptor by now, and the data was synced before the rename,
  // so the final name never points at unwritten contents.
  if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
    log::Warning("prefs: cannot write the key file {}: {}", file.string(), std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  // Syncing the directory makes the rename itself durable; failure here is ignored, since the key
  // file is already in place. A bare file name has an empty parent, hence ".".
  Descriptor dir(::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  return true;
}

}  // namespace

std::optional<SecretBox::Key> LoadOrCreateKeyFile(const std::filesystem::path& file) {
  SecretBox::Key key{};
  std::string why;
  switch (ReadExisting(file, key, why)) {
    case Existing::Usable:
      return key;
    case Existing::Missing:
      log::Info("prefs: creating the key file {}", file.string());
      break;
    case Existing::Unsafe:
      log::Warning(
          "prefs: refusing the key file {} because {}; replacing it, stored secrets must be entered again",
          file.string(), why);
      break;
    case Existing::Damaged:
      log::Warning(
          "prefs: the key file {} is damaged ({}); replacing it, stored secrets must be entered again",
          file.string(), why);
      break;
    case Existing::Unreadable:
      log::Warning(
          "prefs: cannot read the key file {} ({}); replacing it, stored secrets must be entered again",
          file.string(), why);
      break;
  }
  // A failed read may have left part of the old key here; sodium_memzero is not optimised away as
  // a plain memset could be.
  sodium_memzero(key.data(), key.size());
  key = SecretBox::RandomKey();
  if (!WriteNew(file, key)) {
    sodium_memzero(key.data(), key.size());
    return std::nullopt;
  }
  return key;
}

}  // namespace engine
