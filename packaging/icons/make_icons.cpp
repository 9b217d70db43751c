// Writes the game's icon at the usual desktop sizes, painted from the game's own logo art:
// make_icons OUTDIR -> OUTDIR/<N>x<N>/apps/switchback.png. Runs at build time for the install tree.
#include "engine/render/gfx/image.h"
#include "game/content/art/art_keys.h"
#include "game/content/art/game_art.h"

#include <array>
#include <cstdio>
#include <filesystem>

namespace {

// Box-filters `source` down to size x size, averaging in premultiplied alpha so transparent edges
// keep no dark fringe.
engine::Bitmap Shrink(const engine::Bitmap& source, int size) {
  engine::Bitmap out(size, size);
  const double scale = static_cast<double>(source.Width()) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int x0 = static_cast<int>(x * scale), x1 = static_cast<int>((x + 1) * scale);
      const int y0 = static_cast<int>(y * scale), y1 = static_cast<int>((y + 1) * scale);
      double r = 0, g = 0, b = 0, a = 0;
      int count = 0;
      for (int sy = y0; sy < y1 && sy < source.Height(); ++sy) {
        for (int sx = x0; sx < x1 && sx < source.Width(); ++sx) {
          const engine::Rgba8 c = source.At(sx, sy);
          const double alpha = c.a / 255.0;
          r += c.r * alpha;
          g += c.g * alpha;
          b += c.b * alpha;
          a += alpha;
          ++count;
        }
      }
      if (count == 0 || a <= 0) continue;
      const auto channel = [](double v) {
        return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5);
      };
      out.Set(x, y, {channel(r / a), channel(g / a), channel(b / a), channel(255.0 * a / count)});
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons OUTDIR\n");
    return 2;
  }
  const std::filesystem::path out(argv[1]);
  const engine::art::ArtBook book = game::art::PaintGameArt();
  const engine::art::ArtImage* logo = book.Find(game::art::keys::kLogo);
  if (!logo) {
    std::fprintf(stderr, "make_icons: the art has no logo\n");
    return 1;
  }
  constexpr std::array kSizes = {16, 22, 24, 32, 48, 64, 128, 256};
  for (int size : kSizes) {
    const std::filesystem::path dir = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::filesystem::create_directories(dir);
    const engine::Bitmap icon = size == logo->image.Width() ? logo->image : Shrink(logo->image, size);
    if (!engine::SavePng(icon, dir / "switchback.png")) return 1;
  }
  return 0;
}
