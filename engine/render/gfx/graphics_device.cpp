// Opening and closing the device, events, textures, frames and screenshots. The draw calls live in
// device_draw.cpp.
#include "engine/render/gfx/graphics_device.h"
#include "engine/render/gfx/renderer_choice.h"

#include "engine/core/log.h"
#include "engine/render/gfx/text_cache.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// The renderer is an OpenGL one whose GL_RENDERER names a software rasteriser.
bool OnSoftwareRasteriser(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::string_view(info.name).find("opengl") == std::string_view::npos)
    return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get != nullptr ? get(kGlRenderer) : nullptr;
  return name != nullptr && IsSoftwareRasteriser(reinterpret_cast<const char*>(name));
}

// Pictures with see-through pixels keep an alpha channel in the layout of the frames the
// renderers draw into (the offscreen frame; the usual window surface has the same colour layout):
// blended without a conversion per pixel.
constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

// Corner radius in texels of the shared rounded texture; FillRoundedRect scales it to the radius
// it needs.
constexpr int kRoundedRadius = 64;

// A white square with fully rounded corners, anti-aliased, used as a nine-slice for rounded fills.
Bitmap MakeRoundedSquare(int radius) {
  // Two texels more than the corners need: 64 * 2 + 2 = 130, which leaves a straight strip of 2
  // between the borders for the nine-slice to stretch.
  const int size = radius * 2 + 2;
  Bitmap image(size, size, colors::kTransparent);
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Distance past the inner square that holds the corner centres. For radius 64, half is 65
      // and that square reaches 1 from the middle, so x = 0 gives 64.5 - 1 = 63.5.
      const float px = std::fabs(static_cast<float>(x) + 0.5f - half) - (half - static_cast<float>(radius));
      const float py = std::fabs(static_cast<float>(y) + 0.5f - half) - (half - static_cast<float>(radius));
      const float qx = std::max(px, 0.0f);
      const float qy = std::max(py, 0.0f);
      // Rounded-box distance, negative inside. The texel at (0, 65) gives 63.5 - 64 = -0.5 and
      // full coverage; the corner texel (0, 0) gives about 89.8 - 64 = 25.8 and none.
      const float d =
          std::sqrt(qx * qx + qy * qy) + std::min(std::max(px, py), 0.0f) - static_cast<float>(radius);
      const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
      // Even uncovered texels are white, so smooth scaling does not pull a dark fringe into the
      // edges.
      image.Set(x, y, {255, 255, 255, static_cast<std::uint8_t>(std::lround(coverage * 255))});
    }
  }
  return image;
}

}  // namespace

// The only outcome besides a ready device is null, with the reason logged and, if error is given,
// stored there. A half-built device is cleaned up by the destructor, which checks each handle
// before releasing it.
std::unique_ptr<GraphicsDevice> GraphicsDevice::Open(const GraphicsOptions& options, std::string* error) {
  std::unique_ptr<GraphicsDevice> device(new GraphicsDevice());
  std::string reason;
  if (!device->Init(options, reason)) {
    log::Error("{}", reason);
    if (error != nullptr) *error = reason;
    return nullptr;
  }
  return device;
}

bool GraphicsDevice::Init(const GraphicsOptions& options, std::string& error) {
  logical_w_ = options.width;
  logical_h_ = options.height;
  raw_events_.reserve(256);
  // The event queue works without a display; the input layer reads it in both modes.
  events_ready_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
  smooth_scaling_ = options.smooth_scaling;

  if (options.headless) {
    offscreen_ =
        SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (offscreen_ == nullptr) {
      error = std::string("cannot create the offscreen frame: ") + SDL_GetError();
      return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(offscreen_);
    if (renderer_ == nullptr) {
      error = std::string("cannot create the offscreen renderer: ") + SDL_GetError();
      return false;
    }
  } else {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("cannot open a window (") + SDL_GetError() +
              "); no display available? run with --headless to draw offscreen";
      return false;
    }
    video_ready_ = true;
    // Start at the logical size, shrunk to fit the desktop when it is smaller.
    int win_w = options.width;
    int win_h = options.height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && win_h > usable.h - 40) {
      const float scale = static_cast<float>(usable.h - 40) / static_cast<float>(win_h);
      win_w = std::max(1, static_cast<int>(static_cast<float>(win_w) * scale));
      win_h = std::max(1, static_cast<int>(static_cast<float>(win_h) * scale));
    }
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, win_w,
                               win_h, flags);
    if (window_ == nullptr) {
      error = std::string("cannot open a window (") + SDL_GetError() +
              "); no display available? run with --headless to draw offscreen";
      return false;
    }
    // A GPU renderer where the machine has a GPU driver. Without one the OpenGL stack is a
    // software rasteriser (llvmpipe) that alone adds about 80 MB to the resident memory and draws
    // this 2D frame no faster than SDL's own software renderer, which draws into the window
    // surface without any OpenGL. SDL's SDL_RENDER_DRIVER variable still picks another renderer.
    const bool gpu = HasHardwareRenderNode();
    if (!gpu) {
      SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    }
    Uint32 renderer_flags = 0;
    if (options.vsync) renderer_flags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, renderer_flags);
    if (renderer_ != nullptr && gpu && OnSoftwareRasteriser(renderer_)) {
      // The GPU driver's OpenGL is not there after all: SDL's software renderer is cheaper.
      log::Info("graphics: OpenGL draws in software here; using the software renderer");
      SDL_DestroyRenderer(renderer_);
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
      error = std::string("cannot create a renderer for the window: ") + SDL_GetError();
      return false;
    }
    if (options.fullscreen) SetFullscreen(true);
  }
  // Opaque pictures in the frame's own layout (a 32-bit one: the offscreen frame's, or the window's).
  opaque_format_ = kTextureFormat;
  if (window_ != nullptr) {
    const Uint32 window_format = SDL_GetWindowPixelFormat(window_);
    if (SDL_BYTESPERPIXEL(window_format) == 4 && !SDL_ISPIXELFORMAT_INDEXED(window_format) &&
        !SDL_ISPIXELFORMAT_FOURCC(window_format))
      opaque_format_ = window_format;
  }
  SDL_RenderSetLogicalSize(renderer_, logical_w_, logical_h_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

  textures_.reserve(256);
  textures_.emplace_back();  // index 0 is never handed out
  rounded_ = CreateTexture(MakeRoundedSquare(kRoundedRadius));
  rounded_radius_ = static_cast<float>(kRoundedRadius);

  FontFiles fonts;
  fonts.regular = options.regular_font;
  fonts.bold = options.bold_font;
  text_ = std::make_unique<TextCache>(renderer_, fonts);
  text_->FontAvailable(FontFace::Regular);  // logs a missing font once, at start
  text_->FontAvailable(FontFace::Bold);

  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0)
    log::Info("graphics: {} {}x{} ({}, {})", window_ != nullptr ? "window" : "offscreen", logical_w_,
              logical_h_, info.name, SDL_GetPixelFormatName(opaque_format_));
  return true;
}

// Releases in reverse order of dependence: cached text and textures belong to the renderer, the
// renderer draws into the surface or window, and the window needs the video subsystem. Destroying
// the renderer first would free its textures and leave the slots dangling.
GraphicsDevice::~GraphicsDevice() {
  text_.reset();
  for (TextureSlot& slot : textures_)
    if (slot.texture != nullptr) SDL_DestroyTexture(slot.texture);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (offscreen_ != nullptr) SDL_FreeSurface(offscreen_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (video_ready_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (events_ready_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Changes the coordinate system for drawing only; the window keeps its size.
void GraphicsDevice::SetLogicalSize(int width, int height) {
  logical_w_ = width;
  logical_h_ = height;
  SDL_RenderSetLogicalSize(renderer_, width, height);
}

// Uses the desktop's own resolution instead of switching the display mode. fullscreen_ changes
// only when SDL reports success, so it keeps matching the window; without a window the call does
// nothing.
void GraphicsDevice::SetFullscreen(bool on) {
  if (window_ == nullptr) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    fullscreen_ = on;
  } else {
    log::Warning("fullscreen could not be {}: {}", on ? "entered" : "left", SDL_GetError());
  }
}

void GraphicsDevice::ResizeWindow(int width, int height) {
  if (window_ != nullptr && width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
}

const WindowEvents& GraphicsDevice::PollEvents() {
  window_events_ = {};
  raw_events_.clear();
  if (events_ready_) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      raw_events_.push_back(event);
      if (event.type == SDL_QUIT) window_events_.quit = true;
      if (event.type != SDL_WINDOWEVENT) continue;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          window_events_.focus_lost = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          window_events_.focus_gained = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          window_events_.minimised = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
          window_events_.restored = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          window_events_.resized = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
          window_events_.exposed = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          window_events_.quit = true;
          break;
        default:
          break;
      }
    }
  }
  SDL_GetRendererOutputSize(renderer_, &window_events_.output_width, &window_events_.output_height);
  return window_events_;
}

namespace {

bool IsOpaque(const Bitmap& image) {
  const std::uint8_t* p = image.Data();
  for (std::size_t i = 3; i < image.ByteSize(); i += 4)
    if (p[i] != 255) return false;
  return true;
}

}  // namespace

TextureId GraphicsDevice::CreateTexture(const Bitmap& image) {
  if (image.Empty()) return {};
  // An opaque picture takes the frame's own layout, so copying it is a plain (or stretched)
  // pixel copy.
  const bool opaque = IsOpaque(image);
  const Uint32 format = opaque ? opaque_format_ : kTextureFormat;
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, image.Width(), image.Height());
  if (texture == nullptr) {
    log::Error("texture {}x{} could not be created: {}", image.Width(), image.Height(), SDL_GetError());
    return {};
  }
  Upload(texture, image, format);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, smooth_scaling_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  std::uint32_t index;
  if (!free_textures_.empty()) {
    index = free_textures_.back();
    free_textures_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(textures_.size());
    textures_.emplace_back();
  }
  TextureSlot& slot = textures_[index];
  slot.texture = texture;
  slot.width = image.Width();
  slot.height = image.Height();
  slot.opaque = opaque;
  slot.format = format;
  slot.generation += 1;
  if (slot.generation == 0) slot.generation = 1;
  return {index, slot.generation};
}

bool GraphicsDevice::UpdateTexture(TextureId id, const Bitmap& image) {
  int w = 0;
  int h = 0;
  SDL_Texture* texture = Resolve(id, &w, &h);
  if (texture == nullptr || w != image.Width() || h != image.Height()) return false;
  TextureSlot& slot = textures_[id.index];
  slot.opaque = IsOpaque(image);
  if (!slot.opaque && slot.format != kTextureFormat) {
    // A layout without alpha cannot hold see-through pixels: the texture is made again with one.
    SDL_Texture* replacement =
        SDL_CreateTexture(renderer_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, image.Width(), image.Height());
    if (replacement == nullptr) return false;
    SDL_SetTextureScaleMode(replacement, smooth_scaling_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_DestroyTexture(texture);
    slot.texture = texture = replacement;
    slot.format = kTextureFormat;
  }
  return Upload(texture, image, slot.format);
}

bool GraphicsDevice::Upload(SDL_Texture* texture, const Bitmap& image, Uint32 format) {
  upload_.resize(image.ByteSize());
  if (SDL_ConvertPixels(image.Width(), image.Height(), SDL_PIXELFORMAT_RGBA32, image.Data(), image.Pitch(),
                        format, upload_.data(), image.Pitch()) != 0)
    return false;
  return SDL_UpdateTexture(texture, nullptr, upload_.data(), image.Pitch()) == 0;
}

void GraphicsDevice::DestroyTexture(TextureId id) {
  // Also makes a second destroy harmless: the generation has moved on, so the index is not put on
  // the free list twice.
  if (!IsValid(id)) return;
  TextureSlot& slot = textures_[id.index];
  SDL_DestroyTexture(slot.texture);
  slot.texture = nullptr;
  slot.generation += 1;  // ids handed out before no longer match
  if (slot.generation == 0) slot.generation = 1;
  free_textures_.push_back(id.index);
}

bool GraphicsDevice::IsValid(TextureId id) const {
  // The bounds check comes before the slot is read, since an id may carry an index beyond the
  // table.
  return !id.IsNull() && id.index < textures_.size() && textures_[id.index].generation == id.generation &&
         textures_[id.index].texture != nullptr;
}

SDL_Texture* GraphicsDevice::Resolve(TextureId id, int* w, int* h, bool* opaque) const {
  if (!IsValid(id)) return nullptr;
  const TextureSlot& slot = textures_[id.index];
  if (w != nullptr) *w = slot.width;
  if (h != nullptr) *h = slot.height;
  if (opaque != nullptr) *opaque = slot.opaque;
  return slot.texture;
}

Vec2 GraphicsDevice::TextureSize(TextureId id) const {
  int w = 0;
  int h = 0;
  if (Resolve(id, &w, &h) == nullptr) return {};
  return {static_cast<float>(w), static_cast<float>(h)};
}

// Resets the per-frame state before anything is drawn: the draw call count, the clip stack and the
// text cache's frame. The clip is cleared on the renderer as well, so both agree.
void GraphicsDevice::BeginFrame(Rgba8 clear) {
  draw_calls_ = 0;
  clip_depth_ = 0;
  text_->NextFrame();
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderClear(renderer_);
}

void GraphicsDevice::EndFrame() {
  // Leftover clips are dropped on the stack and the renderer together, so they cannot cut off
  // later drawing.
  if (clip_depth_ != 0) {
    log::Warning("frame ended with {} clip rectangle(s) still pushed", clip_depth_);
    clip_depth_ = 0;
    SDL_RenderSetClipRect(renderer_, nullptr);
  }
  if (window_ != nullptr) {
    SDL_RenderPresent(renderer_);
  } else {
    // Offscreen there is nothing to show, but SDL batches its commands, and flushing gets them
    // drawn into the surface.
    SDL_RenderFlush(renderer_);
  }
}

bool GraphicsDevice::ReadPixels(Bitmap& out) {
  SDL_RenderFlush(renderer_);
  // The whole output in real pixels, letterbox bars included (SDL fills in the game area at its
  // place inside the rectangle; the bars hold the clear colour of BeginFrame).
  int w = 0;
  int h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  // A bitmap of the right size is reused, so repeated captures do not allocate a new one.
  if (out.Width() != w || out.Height() != h) out = Bitmap(w, h, colors::kTransparent);
  const SDL_Rect all{0, 0, w, h};
  if (SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGBA32, out.Data(), out.Pitch()) != 0) {
    log::Error("frame could not be read: {}", SDL_GetError());
    return false;
  }
  return true;
}

bool GraphicsDevice::SavePng(const std::filesystem::path& path) {
  // capture_ is a member so that its pixel buffer carries over from one screenshot to the next.
  if (!ReadPixels(capture_)) return false;
  // The qualifier is needed because inside the class the plain name finds this method, not the
  // free function that writes the bitmap.
  return engine::SavePng(capture_, path);
}

// Draw calls count from the last BeginFrame, so read them after drawing and before the next frame
// begins.
FrameStats GraphicsDevice::Stats() const {
  const TextCacheStats text = text_->Stats();
  return {draw_calls_, text.entries, text.hits, text.misses};
}

}  // namespace engine
