// Offscreen frames like the round's: two background layers, walls, 300 sprites and 40 interface
// pieces (panels, nine-slices, labels, radial fills), plus how long the art and sounds take to make.
// Counters: heap allocations per frame through operator new ("allocs"), and SDL's own allocations
// per frame ("sdl_allocs", counted through SDL's memory hooks).
#include "common/alloc_counter.h"
#include "engine/render/art/art_library.h"
#include "game/content/art/art_keys.h"
#include "game/content/art/game_art.h"
#include "game/content/sound/sounds.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>

namespace {

std::atomic<std::uint64_t> g_sdl_allocations{0};
// SDL's previous allocation functions, filled in by g_hooks; the counting wrappers forward to
// them.
SDL_malloc_func g_malloc;
SDL_calloc_func g_calloc;
SDL_realloc_func g_realloc;
SDL_free_func g_free;

void* CountMalloc(size_t size) {
  g_sdl_allocations.fetch_add(1, std::memory_order_relaxed);
  return g_malloc(size);
}
void* CountCalloc(size_t n, size_t size) {
  g_sdl_allocations.fetch_add(1, std::memory_order_relaxed);
  return g_calloc(n, size);
}
// A resize counts as one allocation, whether or not the block moves.
void* CountRealloc(void* p, size_t size) {
  g_sdl_allocations.fetch_add(1, std::memory_order_relaxed);
  return g_realloc(p, size);
}

// Installed before anything of SDL runs.
const bool g_hooks = [] {
  // The old functions must be saved before the wrappers go in, since the wrappers call through
  // these pointers. Free is handed back unchanged because frees are not counted.
  SDL_GetMemoryFunctions(&g_malloc, &g_calloc, &g_realloc, &g_free);
  return SDL_SetMemoryFunctions(CountMalloc, CountCalloc, CountRealloc, g_free) == 0;
}();

using namespace engine;
namespace keys = game::art::keys;

// Owns the device and the art built on it. Members are destroyed in reverse order, so art goes
// before the device that its textures were made with.
struct Scene {
  std::unique_ptr<GraphicsDevice> device;
  art::ArtLibrary art;
  char score[16] = "0";

  explicit Scene(bool smooth) {
    GraphicsOptions options;
    options.headless = true;
    options.smooth_scaling = smooth;
    device = GraphicsDevice::Open(options);
    art.Build(*device, game::art::PaintGameArt());
  }

  void Sprite(std::string_view key, RectF dest, bool flip = false, float rotation = 0) {
    const art::ArtSprite s = art.Get(key);
    SpriteDraw d;
    d.texture = s.texture;
    d.dest = dest;
    d.flip_x = flip;
    d.rotation_deg = rotation;
    device->Draw(d);
  }
  // Unlike Sprite, this also passes on the border stored with the art, so the same key can be
  // stretched to different sizes, as kHudPill is at 160x62 and 120x44.
  void Sliced(std::string_view key, RectF dest) {
    const art::ArtSprite s = art.Get(key);
    SlicedDraw d;
    d.texture = s.texture;
    d.border = s.slice;
    d.dest = dest;
    device->DrawSliced(d);
  }

  // Draws one whole picture that depends only on the frame number, so a given number repeats the
  // same work. Later draws cover earlier ones, which makes the order below part of the picture.
  // The numbers at the line ends keep the tally of 40 interface pieces.
  void Frame(int frame) {
    GraphicsDevice& g = *device;
    g.BeginFrame(colors::kBlack);
    // Each background layer is drawn twice, 960 apart, and the scroll wraps at that same 960, so
    // no gap opens. At frame 100 the copies span -100 to 860 and 860 to 1820.
    const float scroll = static_cast<float>(frame % 960);
    Sprite(keys::kBackgroundFar, {0, -scroll, 540, 960});
    Sprite(keys::kBackgroundFar, {0, 960 - scroll, 540, 960});
    Sprite(keys::kBackgroundNear, {0, -scroll, 540, 960});
    Sprite(keys::kBackgroundNear, {0, 960 - scroll, 540, 960});
    // Walls move at a quarter of the speed. Five tiles of 240 make 1200, and the shift stays below
    // 240, so 960 is still covered at the largest shift; the wrap at frame 960 equals exactly one
    // tile and does not show.
    for (int i = 0; i < 5; ++i) {
      Sprite(keys::kWallLeft, {0, static_cast<float>(i * 240) - scroll / 4, 40, 240});
      Sprite(keys::kWallRight, {500, static_cast<float>(i * 240) - scroll / 4, 40, 240});
    }
    // 300 sprites: mostly plain, every tenth mirrored, every twentieth turned.
    static constexpr std::string_view kinds[] = {keys::kCoin, keys::kToken, keys::kEnemySpiky,
                                                 keys::kEnemyHorned, keys::kParticleDot};
    // Positions come from fixed strides instead of random numbers, so runs are comparable. Sprite
    // 6 at frame 10 lands at x = (582 + 30) % 500 = 112 and y = (906 + 50) % 940 = 16.
    for (int i = 0; i < 300; ++i) {
      const float x = static_cast<float>((i * 97 + frame * 3) % 500);
      const float y = static_cast<float>((i * 151 + frame * 5) % 940);
      // Remainder 4 picks kParticleDot from kinds, the one drawn at 20 instead of 48. The mirrored
      // and the turned sprites both fall on remainder 0, kCoin, but never on the same sprite.
      const float size = i % 5 == 4 ? 20.0f : 48.0f;
      Sprite(kinds[i % 5], {x, y, size, size}, i % 10 == 0,
             i % 20 == 5 ? static_cast<float>(frame % 360) : 0);
    }
    // The second argument steps through 0, 1, 2, holding each for six frames; the mirroring
    // switches every 60 frames, starting mirrored.
    Sprite(keys::Character(0, (frame / 6) % 3), {230, 300, 80, 80}, (frame / 60) % 2 == 0);
    // 40 interface pieces.
    std::snprintf(score, sizeof score, "%d", 1250);
    TextStyle big;
    big.face = FontFace::Bold;
    big.pixel_size = 38;
    TextStyle small;
    small.pixel_size = 20;
    Sliced(keys::kHudPill, {190, 52, 160, 62});    // 1
    g.DrawText(score, {190, 52, 160, 62}, big);    // 2
    Sliced(keys::kHudPill, {382, 44, 120, 44});    // 3
    Sliced(keys::kHudPill, {382, 96, 120, 44});    // 4
    g.DrawText("1.2k", {420, 44, 76, 44}, small);  // 5
    g.DrawText("37", {420, 96, 76, 44}, small);    // 6
    Sprite(keys::kButtonRound, {46, 48, 72, 72});  // 7
    Sprite(keys::kIconPause, {60, 60, 44, 44});    // 8
    // Two boxes of six draws each give pieces 9 to 20. The first fill stays full; the second grows
    // from 0 and restarts every 600 frames, so frame 150 draws it at 0.25.
    for (int b = 0; b < 2; ++b) {                  // 9..20
      const RectF box{b == 0 ? 54.0f : 374.0f, 804, 112, 112};
      FilledDraw fill;
      fill.texture = art.Get(keys::kBoosterBack).texture;
      fill.dest = box;
      fill.amount = b == 0 ? 1.0f : static_cast<float>(frame % 600) / 600.0f;
      Sprite(keys::kBoosterBack, box);
      g.DrawFilled(fill);
      Sprite(keys::kBoosterFrame, box);
      Sprite(b == 0 ? keys::kIconClone : keys::kIconDestroy, {box.x + 20, box.y + 20, 72, 72});
      Sprite(keys::kBadge, {box.x + 78, box.y - 2, 40, 40});
      g.DrawText(b == 0 ? "3" : "1", {box.x + 78, box.y - 2, 40, 40}, small);
    }
    // Drawn over everything so far and before the popup, so the pieces from 22 on lie on top of
    // it.
    g.FillRect({0, 0, 540, 960}, Rgba8{12, 8, 36, 120});                                     // 21
    Sliced(keys::kPopup, {50, 250, 440, 440});                                               // 22
    g.DrawText("Continue?", {50, 254, 440, 52}, big);                                        // 23
    Sprite(keys::kIconClose, {434, 246, 60, 60});                                            // 24
    g.DrawText("Keep running for", {50, 330, 440, 36}, small);                               // 25
    Sliced(keys::kSliderTrack, {110, 470, 320, 24});                                         // 26
    Sliced(keys::kSliderFill, {110, 470, 210, 24});                                          // 27
    Sliced(keys::kButton, {90, 520, 170, 86});                                               // 28
    g.DrawText("Pay", {90, 520, 170, 76}, big);                                              // 29
    Sliced(keys::kButtonAlt, {280, 520, 170, 86});                                           // 30
    g.DrawText("Watch ad", {280, 525, 170, 76}, small);                                      // 31
    Sliced(keys::kPanel, {70, 720, 400, 60});                                                // 32
    g.FillRoundedRect({80, 730, 380, 40}, 14, Rgba8{255, 255, 255, 40});                     // 33
    g.DrawText("Best score: 4820", {80, 730, 380, 40}, small);                               // 34
    Sprite(keys::kSpinner, {242, 640, 56, 56}, false, static_cast<float>(frame * 6 % 360));  // 35
    Sprite(keys::kIconEnergy, {414, 150, 34, 34});                                           // 36
    Sprite(keys::kIconHeart, {452, 150, 34, 34});                                            // 37
    // The clip must be popped before kToken is drawn: that sprite sits at y 380 to 440, outside
    // the clipped band of 720 to 780. The pop is not counted as a piece.
    g.PushClip({70, 720, 400, 60});                                                          // 38
    g.DrawText("Latest score: 1250", {80, 740, 380, 40}, small);                             // 39
    g.PopClip();
    Sprite(keys::kToken, {210, 380, 60, 60});  // 40
    g.EndFrame();
  }
};

// Argument: 1 = smooth (linear) scaling, 0 = nearest-pixel scaling.
void BM_RoundFrame(benchmark::State& state) {
  Scene scene(state.range(0) == 1);
  // Frames 0 to 4 run untimed and uncounted, so allocations made on first use stay out of the
  // averages. The measured frames carry on from 5.
  for (int warm = 0; warm < 5; ++warm)
    scene.Frame(warm);
  int frame = 5;
  std::uint64_t allocs = 0;
  std::uint64_t sdl_allocs = 0;
  std::uint64_t frames = 0;
  for (auto _ : state) {
    // Both counts are taken tightly around one frame and summed, which leaves out allocations made
    // between frames.
    bench::AllocationScope scope;
    const std::uint64_t sdl_before = g_sdl_allocations.load();
    scene.Frame(frame++);
    allocs += scope.Allocations();
    sdl_allocs += g_sdl_allocations.load() - sdl_before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["sdl_allocs_per_frame"] = static_cast<double>(sdl_allocs) / static_cast<double>(frames);
  // Read once after the loop and, unlike the two averages, not divided by the number of frames.
  state.counters["draw_calls"] = scene.device->Stats().draw_calls;
  state.SetLabel(state.range(0) == 1 ? "smooth scaling" : "nearest scaling");
  // Without the hooks the SDL count would stay at 0 and look like a real result, so the run is
  // reported as an error instead.
  if (!g_hooks) state.SkipWithError("SDL memory hooks could not be installed");
}
BENCHMARK(BM_RoundFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Times painting the art and building the library together. The device is replaced with timing
// paused, so each iteration builds on a fresh one and the cost of opening it is left out.
void BM_ArtLibraryBuild(benchmark::State& state) {
  GraphicsOptions options;
  options.headless = true;
  options.width = 64;
  options.height = 64;
  auto device = GraphicsDevice::Open(options);
  for (auto _ : state) {
    art::ArtLibrary art;
    art.Build(*device, game::art::PaintGameArt());
    benchmark::DoNotOptimize(art.Size());
    state.PauseTiming();
    device = GraphicsDevice::Open(options);  // drop the textures
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArtLibraryBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

// One iteration makes every effect and both music tracks, so the reported time is their sum. The
// cast relies on the Effect values running from 0 to kEffectCount - 1 without gaps.
void BM_SoundsGenerate(benchmark::State& state) {
  for (auto _ : state) {
    for (int e = 0; e < game::sound::kEffectCount; ++e)
      benchmark::DoNotOptimize(game::sound::MakeEffect(static_cast<game::sound::Effect>(e)));
    benchmark::DoNotOptimize(game::sound::MakeMusic(game::sound::Music::Menu));
    benchmark::DoNotOptimize(game::sound::MakeMusic(game::sound::Music::Game));
  }
}
BENCHMARK(BM_SoundsGenerate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
