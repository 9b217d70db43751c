// The smallest SDL program that does what the game's start and frames do, as the reference the
// game's figures are set beside: --headless draws one 540 x 960 frame offscreen with the software
// renderer and ends; --window S opens a 540 x 960 window and presents a cleared frame with one
// filled rectangle 60 times a second for S seconds.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void DrawFrame(SDL_Renderer* renderer, int frame) {
  SDL_SetRenderDrawColor(renderer, 20, 16, 40, 255);
  SDL_RenderClear(renderer);
  SDL_SetRenderDrawColor(renderer, 240, 200, 80, 255);
  const SDL_Rect box{40 + frame % 400, 400, 100, 100};
  SDL_RenderFillRect(renderer, &box);
  SDL_RenderPresent(renderer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--headless") == 0) {
    if (SDL_Init(0) != 0) return 1;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) return 1;
    DrawFrame(renderer, 0);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_Quit();
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--window") == 0) {
    const double seconds = std::atof(argv[2]);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "sdl_hello: %s\n", SDL_GetError());
      return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("hello", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) return 1;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    for (int frame = 0;; ++frame) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
      }
      DrawFrame(renderer, frame);
      const double due = (frame + 1) / 60.0;
      const double now =
          static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(frequency);
      if (now >= seconds) break;
      if (due > now) SDL_Delay(static_cast<Uint32>((due - now) * 1000));
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
  }
  std::fprintf(stderr, "usage: sdl_hello --headless | --window SECONDS\n");
  return 2;
}
