/*
 * Names cached files after the running executable and puts them in place by rename. The identity
 * comes from the notes the linker left in the loaded program, or else from the executable file's
 * size and time. A store makes the folder, lets the caller write a partial file, and then either
 * discards it or commits it under its final name and clears out older siblings.
 */
#include "engine/core/generated_cache.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

#include "engine/core/log.h"

namespace engine {

namespace {

// The NT_GNU_BUILD_ID note of the main program, in hex ("" when it has none).
std::string LinkerBuildId() {
  std::string id;
  // The callback has no captures, so it can be passed as a plain function pointer; the result
  // travels through the last argument. Both of its returns are non-zero, which stops the walk
  // before any shared library is visited.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        // The first object reported is the program itself.
        auto& text = *static_cast<std::string*>(out);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& header = info->dlpi_phdr[i];
          if (header.p_type != PT_NOTE) continue;
          // Header addresses are relative to where the program was loaded, so the load address is
          // added.
          const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + header.p_vaddr);
          const unsigned char* end = at + header.p_memsz;
          while (at + sizeof(ElfW(Nhdr)) <= end) {
            const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(at);
            const unsigned char* name = at + sizeof(ElfW(Nhdr));
            // Name and description are each padded to 4 bytes: a length of 5 takes up 8.
            const unsigned char* desc = name + ((note->n_namesz + 3) & ~3u);
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && desc + note->n_descsz <= end) {
              static const char* kHex = "0123456789abcdef";
              for (unsigned j = 0; j < note->n_descsz; ++j) {
                // High half first, so byte 0x3f becomes "3f" and a 20-byte id gives 40 digits.
                text += kHex[desc[j] >> 4];
                text += kHex[desc[j] & 15];
              }
              return 1;
            }
            at = desc + ((note->n_descsz + 3) & ~3u);
          }
        }
        return 1;
      },
      &id);
  return id;
}

std::string FileIdentity() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "unknown";
  const auto size = std::filesystem::file_size(self, ec);
  const auto time = std::filesystem::last_write_time(self, ec);
  if (ec) return "unknown";
  return std::to_string(size) + "-" + std::to_string(time.time_since_epoch().count());
}

}  // namespace

const std::string& ProgramBuildId() {
  // Worked out once, on first use; later calls return the same string.
  static const std::string id = [] {
    std::string found = LinkerBuildId();
    return found.empty() ? FileIdentity() : found;
  }();
  return id;
}

std::filesystem::path GeneratedCache::FileFor(std::string_view name, std::string_view extension) const {
  return folder_ / (std::string(name) + "-" + ProgramBuildId() + std::string(extension));
}

bool GeneratedCache::Prepare() const {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) log::Warning("generated files: cannot make {}: {}", folder_.string(), ec.message());
  return !ec;
}

std::filesystem::path GeneratedCache::PartialFor(const std::filesystem::path& file) const {
  // The partial file sits beside its target, so the rename stays within one filesystem, and the
  // process id keeps two running games from writing the same partial file.
  return file.string() + ".partial-" + std::to_string(getpid());
}

void GeneratedCache::Discard(const std::filesystem::path& partial) const {
  std::error_code ec;
  std::filesystem::remove(partial, ec);
  log::Warning("generated files: {} could not be written; it is made again at the next start",
               partial.filename().string());
}

bool GeneratedCache::Commit(const std::filesystem::path& partial, const std::filesystem::path& file) const {
  std::error_code ec;
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    log::Warning("generated files: cannot keep {}: {}", file.string(), ec.message());
    std::filesystem::remove(partial, ec);
    return false;
  }
  // Files of other builds with the same name are of no use any more.
  const std::string own = file.filename().string();
  const std::string id = ProgramBuildId();
  const size_t at = own.find(id);
  // Without the id, or with nothing before it, there is no name to match siblings by. The new file
  // is already in place, so this is still a success.
  if (at == std::string::npos || at == 0) return true;
  const std::string prefix = own.substr(0, at);  // "<name>-"
  const std::string suffix = own.substr(at + id.size());
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::string other = entry.path().filename().string();
    // The length test comes first because the subtraction after it would wrap for a shorter name.
    // With id ab12, title-ab12.wav is kept and title-cd34.wav goes, while
    // title-ab12.wav.partial-77 stays because it does not end in .wav.
    if (other == own || other.rfind(prefix, 0) != 0 || other.size() < suffix.size() ||
        other.compare(other.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
  return true;
}

}  // namespace engine
