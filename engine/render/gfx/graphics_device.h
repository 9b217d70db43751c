// The graphics device: a window on the desktop, or an offscreen frame in memory for headless runs
// (tests, demos, servers without a display). Both draw the same frames with the same calls.
//
// Immediate mode: every frame is BeginFrame, any number of draw calls, EndFrame. Textures are
// referred to by TextureId (index + generation; a destroyed texture's id stops being valid and
// drawing it does nothing). A steady frame allocates nothing here: buffers are reserved and text
// labels come from a cache. (The offscreen software renderer inside SDL still allocates scratch
// surfaces for smoothly scaled copies; with smooth_scaling off it does so only rarely.)
//
// Coordinates are logical pixels (default 540 x 960, portrait), y down; the window scales them to
// its real size with letterboxing.
#pragma once

#include "engine/render/gfx/image.h"
#include "engine/render/gfx/text_style.h"
#include "engine/render/gfx/types.h"

#include <SDL_events.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class TextCache;
struct FontFiles;

struct GraphicsOptions {
  bool headless = false;  // draw into memory; needs no display
  int width = 540;        // logical size
  int height = 960;
  std::string title = "Switchback";
  bool resizable = true;
  bool fullscreen = false;
  bool vsync = true;
  // Linear filtering when images are scaled. Without it the offscreen (software) renderer scales
  // with nearest pixels, which is faster and allocates nothing per draw.
  bool smooth_scaling = true;
  std::filesystem::path regular_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::filesystem::path bold_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

// A texture owned by the device. Zero generation is the null id.
struct TextureId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  constexpr bool IsNull() const { return generation == 0; }
  friend bool operator==(const TextureId&, const TextureId&) = default;
};

// What happened to the window since the last poll.
struct WindowEvents {
  bool quit = false;
  bool focus_lost = false;
  bool focus_gained = false;
  bool minimised = false;
  bool restored = false;
  bool resized = false;
  bool exposed = false;  // the window's picture was lost (uncovered, shown again): paint it again
  int output_width = 0;  // window size in real pixels after the events
  int output_height = 0;
};

// One sprite: a rectangle of a texture copied to a destination rectangle, rotated about a pivot.
struct SpriteDraw {
  TextureId texture;
  RectF source;            // texture pixels; empty means the whole texture
  RectF dest;              // logical pixels (before rotation)
  float rotation_deg = 0;  // clockwise
  Vec2 pivot{0.5f, 0.5f};  // rotation centre as a fraction of dest
  bool flip_x = false;
  bool flip_y = false;
  Rgba8 tint = colors::kWhite;  // multiplies the texture's colour and alpha
};

// A nine-slice: corners keep their size, edges stretch one way, the middle both ways.
struct SlicedDraw {
  TextureId texture;
  RectF source;   // empty means the whole texture
  Insets border;  // in source pixels
  RectF dest;
  float border_scale = 1;  // how many logical pixels one border pixel covers
  Rgba8 tint = colors::kWhite;
};

enum class FillMethod {
  Horizontal,  // shows the left part
  Vertical,    // shows the bottom part
  Radial,      // clockwise from twelve o'clock
};

// An image shown partly: `amount` 0 shows nothing, 1 the whole image.
struct FilledDraw {
  TextureId texture;
  RectF source;
  RectF dest;
  FillMethod method = FillMethod::Radial;
  float amount = 1;
  Rgba8 tint = colors::kWhite;
};

struct FrameStats {
  int draw_calls = 0;  // calls that reached the renderer this frame
  std::size_t text_entries = 0;
  std::uint64_t text_hits = 0;
  std::uint64_t text_misses = 0;
};

class GraphicsDevice {
 public:
  // Opens a window, or the offscreen frame when options.headless. On failure returns null, logs
  // the reason and writes it to *error when given.
  static std::unique_ptr<GraphicsDevice> Open(const GraphicsOptions& options, std::string* error = nullptr);
  ~GraphicsDevice();
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  bool Headless() const { return window_ == nullptr; }
  int Width() const { return logical_w_; }
  int Height() const { return logical_h_; }
  void SetLogicalSize(int width, int height);
  void SetFullscreen(bool on);
  bool Fullscreen() const { return fullscreen_; }
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  // Window size in screen units (the game keeps its logical size and letterboxes). No-op offscreen.
  void ResizeWindow(int width, int height);

  // Reads the pending SDL events (once per frame). Window changes come back summarised; every raw
  // event stays available through RawEvents() until the next poll, for the input layer.
  const WindowEvents& PollEvents();
  std::span<const SDL_Event> RawEvents() const { return raw_events_; }

  // Textures from RGBA8 pixels (straight alpha).
  TextureId CreateTexture(const Bitmap& image);
  bool UpdateTexture(TextureId id, const Bitmap& image);  // same size only
  void DestroyTexture(TextureId id);
  bool IsValid(TextureId id) const;
  Vec2 TextureSize(TextureId id) const;  // (0, 0) when not valid

  void BeginFrame(Rgba8 clear);
  void Draw(const SpriteDraw& sprite);
  void DrawSliced(const SlicedDraw& sliced);
  void DrawFilled(const FilledDraw& filled);
  void FillRect(RectF rect, Rgba8 color);
  void FillRoundedRect(RectF rect, float radius, Rgba8 color);
  // Text in a box; nothing is drawn when the font is missing.
  void DrawText(std::string_view text, RectF box, const TextStyle& style);
  Vec2 MeasureText(std::string_view text, const TextStyle& style);
  // Clip rectangles nest: each push intersects with the current one.
  void PushClip(RectF rect);
  void PopClip();
  // Presents the frame. The offscreen frame keeps its pixels until the next BeginFrame.
  void EndFrame();

  // The frame drawn so far (call before EndFrame for a window): the whole output at its real pixel
  // size, letterbox bars included.
  bool ReadPixels(Bitmap& out);
  bool SavePng(const std::filesystem::path& path);

  FrameStats Stats() const;

 private:
  struct TextureSlot {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool opaque = false;       // no pixel lets anything through: drawn without blending when untinted
    std::uint32_t format = 0;  // the texture's pixel layout
    std::uint32_t generation = 0;
  };

  GraphicsDevice() = default;
  bool Init(const GraphicsOptions& options, std::string& error);
  SDL_Texture* Resolve(TextureId id, int* w = nullptr, int* h = nullptr, bool* opaque = nullptr) const;
  // The image's pixels in the renderer's own layout, uploaded: the software renderer then blends
  // without converting every pixel of every copy.
  bool Upload(SDL_Texture* texture, const Bitmap& image, std::uint32_t format);
  void ApplyClip();
  void CopyPiece(SDL_Texture* texture, RectF source, RectF dest, Rgba8 tint, bool opaque = false);

  SDL_Window* window_ = nullptr;
  SDL_Surface* offscreen_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool events_ready_ = false;
  bool video_ready_ = false;
  bool fullscreen_ = false;
  bool smooth_scaling_ = true;
  int logical_w_ = 0;
  int logical_h_ = 0;

  std::vector<TextureSlot> textures_;
  std::vector<std::uint32_t> free_textures_;
  std::vector<std::uint8_t> upload_;  // an image's pixels on their way to a texture
  std::uint32_t opaque_format_ = 0;   // the frame's own pixel layout: opaque pictures use it
  TextureId rounded_;                 // white rounded square used by FillRoundedRect
  float rounded_radius_ = 0;

  std::unique_ptr<TextCache> text_;
  std::vector<SDL_Event> raw_events_;
  WindowEvents window_events_;
  std::array<RectF, 16> clips_{};
  int clip_depth_ = 0;
  int draw_calls_ = 0;
  Bitmap capture_;  // reused by SavePng
};

}  // namespace engine
