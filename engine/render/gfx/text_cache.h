// Rendered text labels, kept as textures so a label that does not change costs one copy per frame
// and no allocation. Text is rendered once in white and coloured by the draw call's tint, so a
// label that changes colour or fades does not render again.
#pragma once

#include "engine/render/gfx/text_style.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

struct FontFiles {
  std::filesystem::path regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::filesystem::path bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
};

struct TextTexture {
  SDL_Texture* texture = nullptr;  // owned by the cache; valid until the entry is evicted
  int width = 0;
  int height = 0;
};

struct TextCacheStats {
  std::size_t entries = 0;
  std::uint64_t hits = 0;
  std::uint64_t misses = 0;
};

class TextCache {
 public:
  TextCache(SDL_Renderer* renderer, FontFiles files, std::size_t capacity = 512);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture for the text; an empty result when the font is missing or the text is empty.
  // `wrap_width` > 0 breaks lines at that width. Transient: do not keep it past the frame.
  // `lines`: how the lines of a wrapped or multi-line label sit against each other.
  TextTexture Get(std::string_view text, FontFace face, int pixel_size, int wrap_width,
                  HAlign lines = HAlign::Left);
  // Size the text would have, without rendering it.
  Vec2 Measure(std::string_view text, FontFace face, int pixel_size);
  // Advances the use clock (called once per frame) so old labels can be evicted.
  void NextFrame() { ++frame_; }
  TextCacheStats Stats() const { return {entries_.size() - free_.size(), hits_, misses_}; }
  bool FontAvailable(FontFace face);

 private:
  struct Entry {
    std::uint64_t hash = 0;
    std::string text;
    FontFace face = FontFace::Regular;
    int pixel_size = 0;
    int wrap_width = 0;
    HAlign lines = HAlign::Left;
    TextTexture result;
    std::uint64_t last_used = 0;
    bool used = false;
  };
  TTF_Font* Font(FontFace face, int pixel_size);
  std::size_t TakeSlot();
  void Release(Entry& entry);

  SDL_Renderer* renderer_;
  FontFiles files_;
  std::size_t capacity_;
  std::unordered_map<std::uint64_t, TTF_Font*> fonts_;  // key: face and size
  bool missing_logged_[2] = {false, false};
  std::vector<Entry> entries_;
  std::vector<std::size_t> free_;
  std::unordered_map<std::uint64_t, std::size_t> by_hash_;
  std::uint64_t frame_ = 0;
  std::uint64_t hits_ = 0;
  std::uint64_t misses_ = 0;
  bool ttf_ready_ = false;
};

}  // namespace engine
