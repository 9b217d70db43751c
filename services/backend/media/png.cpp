/*
 * Builds a complete PNG in memory. EncodePng lays the pixels out as filtered rows, StoredZlib
 * wraps them without compressing, and PutChunk frames each part. Two checksums are involved:
 * Adler32 over the raw rows inside the zlib stream, and Crc32 over each chunk.
 */
#include "services/backend/media/png.h"

#include <array>
#include <stdexcept>

namespace backend::media {
namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
// A stored deflate block holds at most this many bytes.
constexpr std::size_t kMaxStoredBlock = 65535;

void PutBigEndian32(std::string& out, std::uint32_t value) {
  out += static_cast<char>((value >> 24) & 0xff);
  out += static_cast<char>((value >> 16) & 0xff);
  out += static_cast<char>((value >> 8) & 0xff);
  out += static_cast<char>(value & 0xff);
}

// The length counts the data alone, but the checksum covers type and data, hence the joined copy.
void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  PutBigEndian32(out, static_cast<std::uint32_t>(data.size()));
  std::string typed(type);
  typed += data;
  out += typed;
  PutBigEndian32(out, Crc32(typed));
}

// Reducing at each step keeps both sums below 65521, so they fit the two 16-bit halves of the
// result.
std::uint32_t Adler32(std::string_view bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (unsigned char byte : bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// zlib stream of stored (uncompressed) deflate blocks.
std::string StoredZlib(std::string_view raw) {
  std::string out = "\x78\x01";
  std::size_t offset = 0;
  // The body runs at least once, so empty input still gets its final block.
  do {
    const std::size_t length = std::min(kMaxStoredBlock, raw.size() - offset);
    // Each block carries a last-block flag, then its length and the length's complement, low byte
    // first, unlike the big-endian fields elsewhere. A 128 by 128 picture has 128 * 513 = 65664
    // raw bytes, giving blocks of 65535 and 129.
    const bool last = offset + length == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(length & 0xff);
    out += static_cast<char>((length >> 8) & 0xff);
    out += static_cast<char>(~length & 0xff);
    out += static_cast<char>((~length >> 8) & 0xff);
    out += raw.substr(offset, length);
    offset += length;
  } while (offset < raw.size());
  PutBigEndian32(out, Adler32(raw));
  return out;
}

}  // namespace

// The table is built once, on the first call; initialisation of a function-local static is
// thread-safe.
std::uint32_t Crc32(std::string_view bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
      entries[n] = c;
    }
    return entries;
  }();
  std::uint32_t crc = 0xffffffffu;
  for (unsigned char byte : bytes)
    crc = table[(crc ^ byte) & 0xff] ^ (crc >> 8);
  return crc ^ 0xffffffffu;
}

std::string EncodePng(int width, int height, const std::vector<Rgba>& pixels) {
  // This check also keeps the pixel index below in range.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw std::invalid_argument("picture size does not match its pixels");
  }
  std::string header;
  PutBigEndian32(header, static_cast<std::uint32_t>(width));
  PutBigEndian32(header, static_cast<std::uint32_t>(height));
  // The explicit length keeps the zero bytes, which would otherwise end the literal after two
  // characters.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace

  std::string raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + 4 * static_cast<std::size_t>(width)));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // filter type None
    for (int x = 0; x < width; ++x)
      PutBigEndian32(raw, pixels[static_cast<std::size_t>(y * width + x)]);
  }

  std::string png(kSignature);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});
  return png;
}

// Only the signature is compared, so a truncated picture still passes; input shorter than 8 bytes
// does not.
bool IsPng(std::string_view bytes) {
  return bytes.substr(0, kSignature.size()) == kSignature;
}

}  // namespace backend::media
