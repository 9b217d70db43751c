#include "engine/render/art/art_book_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace engine::art {

namespace {

constexpr char kMagic[8] = {'S', 'B', 'A', 'R', 'T', 'v', '1', '\n'};
// Bounds that no picture of ours comes near: a damaged count or size is refused, not allocated.
constexpr std::uint32_t kMostImages = 100000;
constexpr std::uint32_t kMostKey = 1024;
constexpr std::uint32_t kMostSide = 16384;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

template <class T>
bool Put(std::FILE* f, const T& value) {
  return std::fwrite(&value, sizeof value, 1, f) == 1;
}
template <class T>
bool Get(std::FILE* f, T& value) {
  return std::fread(&value, sizeof value, 1, f) == 1;
}

}  // namespace

bool WriteArtBook(const std::filesystem::path& file, const ArtBook& book) {
  File f(std::fopen(file.c_str(), "wb"));
  if (!f) return false;
  bool ok = std::fwrite(kMagic, sizeof kMagic, 1, f.get()) == 1 &&
            Put(f.get(), static_cast<std::uint32_t>(book.Images().size()));
  for (const ArtImage& image : book.Images()) {
    if (!ok) break;
    ok = Put(f.get(), static_cast<std::uint32_t>(image.key.size())) &&
         std::fwrite(image.key.data(), 1, image.key.size(), f.get()) == image.key.size() &&
         Put(f.get(), static_cast<std::uint32_t>(image.image.Width())) &&
         Put(f.get(), static_cast<std::uint32_t>(image.image.Height())) && Put(f.get(), image.slice) &&
         std::fwrite(image.image.Data(), 1, image.image.ByteSize(), f.get()) == image.image.ByteSize();
  }
  return std::fclose(f.release()) == 0 && ok;
}

namespace {

// Reads the header and each picture's description; `pixels` is called for each picture with the
// open file positioned at its pixels and must consume them (read or skip). False: not our file.
template <class Pixels>
bool ReadEach(const std::filesystem::path& file, Pixels&& pixels) {
  File f(std::fopen(file.c_str(), "rb"));
  if (!f) return false;
  char magic[sizeof kMagic];
  std::uint32_t count = 0;
  if (std::fread(magic, sizeof magic, 1, f.get()) != 1 || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
      !Get(f.get(), count) || count > kMostImages)
    return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t keySize = 0, width = 0, height = 0;
    if (!Get(f.get(), keySize) || keySize > kMostKey) return false;
    ArtShape shape;
    shape.key.assign(keySize, '\0');
    if (std::fread(shape.key.data(), 1, keySize, f.get()) != keySize || !Get(f.get(), width) ||
        !Get(f.get(), height) || width > kMostSide || height > kMostSide || !Get(f.get(), shape.slice))
      return false;
    shape.width = static_cast<int>(width);
    shape.height = static_cast<int>(height);
    if (!pixels(f.get(), std::move(shape))) return false;
  }
  // The last picture must end exactly where the file does: a short file (a skipped picture runs
  // past its end) or anything after it is not a file this code wrote.
  const long end = std::ftell(f.get());
  return end >= 0 && std::fseek(f.get(), 0, SEEK_END) == 0 && std::ftell(f.get()) == end;
}

}  // namespace

std::optional<ArtBook> ReadArtBook(const std::filesystem::path& file) {
  ArtBook book;
  const bool ok = ReadEach(file, [&book](std::FILE* f, ArtShape shape) {
    Bitmap image(shape.width, shape.height);
    if (std::fread(image.Data(), 1, image.ByteSize(), f) != image.ByteSize()) return false;
    book.Add(shape.key, std::move(image), shape.slice);
    return true;
  });
  if (!ok) return std::nullopt;
  return book;
}

std::optional<std::vector<ArtShape>> ReadArtBookShapes(const std::filesystem::path& file) {
  std::vector<ArtShape> shapes;
  const bool ok = ReadEach(file, [&shapes](std::FILE* f, ArtShape shape) {
    const long bytes = static_cast<long>(shape.width) * shape.height * 4;
    if (std::fseek(f, bytes, SEEK_CUR) != 0) return false;
    shapes.push_back(std::move(shape));
    return true;
  });
  if (!ok) return std::nullopt;
  return shapes;
}

std::vector<ArtShape> ShapesOf(const ArtBook& book) {
  std::vector<ArtShape> shapes;
  shapes.reserve(book.Images().size());
  for (const ArtImage& image : book.Images())
    shapes.push_back({image.key, image.image.Width(), image.image.Height(), image.slice});
  return shapes;
}

}  // namespace engine::art
