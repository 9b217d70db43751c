/*
 * Turns mono 16-bit samples into the bytes of a WAVE file and back. Writing builds header and
 * samples in one memory buffer before saving; reading loads the whole file and walks its chunks
 * until it meets samples in a format it accepts. The byte helpers put the low byte first, whatever
 * order the machine uses.
 */
#include "engine/audio/synth/pcm.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace engine::synth {
namespace {

void Put32(std::vector<char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::vector<char>& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
std::uint32_t Get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t Get16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

bool WriteWav(const std::filesystem::path& path, const Pcm& pcm) {
  const auto data_bytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
  std::vector<char> out;
  out.reserve(44 + data_bytes);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
  // chunk's header, then the samples. 100 samples give 200 data bytes, 236 here and a 244-byte
  // file.
  Put32(out, 36 + data_bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<std::uint32_t>(pcm.sample_rate));
  Put32(out, static_cast<std::uint32_t>(pcm.sample_rate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  Put32(out, data_bytes);
  for (std::int16_t s : pcm.samples)
    Put16(out, static_cast<std::uint16_t>(s));
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  // A failed open leaves the stream in error too, so a folder that could not be made above also
  // ends here.
  if (!file) {
    log::Error("cannot write {}", path.string());
    return false;
  }
  return true;
}

std::optional<Pcm> ReadWav(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  std::vector<unsigned char> bytes;
  if (file) {
    bytes.resize(static_cast<std::size_t>(std::max<std::streamoff>(file.tellg(), 0)));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read is treated like a missing file: the empty buffer fails the header check next.
    if (!file) bytes.clear();
  }
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    log::Error("{} is not a WAVE file", path.string());
    return std::nullopt;
  }
  Pcm pcm;
  bool format_ok = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t size = Get32(&bytes[at + 4]);
    const unsigned char* body = &bytes[at + 8];
    // A chunk that claims more bytes than the file holds ends the search.
    if (at + 8 + size > bytes.size()) break;
    // At least 16 bytes are needed because the bit depth is read at offset 14.
    if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
      format_ok = Get16(body) == 1 && Get16(body + 2) == 1 && Get16(body + 14) == 16;
      pcm.sample_rate = static_cast<int>(Get32(body + 4));
    } else if (std::memcmp(&bytes[at], "data", 4) == 0 && format_ok) {
      // Reached only after an accepted format chunk; samples that come earlier are skipped. An odd
      // last byte is dropped, so 5 bytes give 2 samples.
      pcm.samples.resize(size / 2);
      for (std::size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] = static_cast<std::int16_t>(Get16(body + i * 2));
      return pcm;
    }
    // An odd-sized chunk is followed by one pad byte: size 5 moves on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  log::Error("{} is not 16-bit mono PCM", path.string());
  return std::nullopt;
}

}  // namespace engine::synth
