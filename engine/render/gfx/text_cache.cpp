/*
 * Renders each label to a texture once and hands that texture back while the label stays cached.
 * Get hashes the text and its style, finds an index into entries_ through by_hash_, and on a miss
 * renders with a font from Font and stores the result in a slot from TakeSlot. When the cache is
 * full, the entry with the oldest last_used frame makes way. The cache owns the textures, so a
 * result is usable only until its entry is released.
 */
#include "engine/render/gfx/text_cache.h"

#include "engine/core/log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <limits>

namespace engine {
namespace {

// The face fills the upper 32 bits and the size the lower 32, so different pairs never share a
// key.
std::uint64_t FontKey(FontFace face, int pixel_size) {
  return (static_cast<std::uint64_t>(face) << 32) | static_cast<std::uint32_t>(pixel_size);
}

std::uint64_t HashLabel(std::string_view text, FontFace face, int pixel_size, int wrap_width, HAlign lines) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  auto mix = [&h](std::uint8_t byte) {
    h ^= byte;
    h *= 1099511628211ull;
  };
  for (char c : text)
    mix(static_cast<std::uint8_t>(c));
  // Style values are mixed in too, so the same text with another wrap width or alignment gets its
  // own entry.
  for (int v : {static_cast<int>(face), pixel_size, wrap_width, static_cast<int>(lines)})
    for (int i = 0; i < 4; ++i)
      mix(static_cast<std::uint8_t>(v >> (i * 8)));
  return h;
}

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontFiles files, std::size_t capacity)
    : renderer_(renderer), files_(std::move(files)), capacity_(capacity) {
  // If this fails, Font returns null from then on, and Get and Measure return empty results
  // instead of failing.
  ttf_ready_ = TTF_Init() == 0;
  if (!ttf_ready_) log::Error("text disabled: the font library did not start: {}", TTF_GetError());
  entries_.reserve(capacity_);
  free_.reserve(capacity_);
  by_hash_.reserve(capacity_ * 2);
}

// Fonts must be closed before TTF_Quit, and the textures need their renderer, so the cache has to
// go before the renderer does.
TextCache::~TextCache() {
  for (Entry& e : entries_)
    Release(e);
  for (auto& [key, font] : fonts_)
    TTF_CloseFont(font);
  if (ttf_ready_) TTF_Quit();
}

// Leaves by_hash_ alone: a caller that keeps the cache running must also remove the entry's hash
// there.
void TextCache::Release(Entry& entry) {
  if (entry.result.texture != nullptr) SDL_DestroyTexture(entry.result.texture);
  entry.result = {};
  entry.used = false;
}

bool TextCache::FontAvailable(FontFace face) {
  return Font(face, 16) != nullptr;
}

TTF_Font* TextCache::Font(FontFace face, int pixel_size) {
  if (!ttf_ready_ || pixel_size <= 0) return nullptr;
  const std::uint64_t key = FontKey(face, pixel_size);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  const std::filesystem::path& path = face == FontFace::Bold ? files_.bold : files_.regular;
  TTF_Font* font = TTF_OpenFont(path.string().c_str(), pixel_size);
  if (font == nullptr) {
    // One message per face is enough, although every new pixel size is a new key and tries the
    // file again.
    bool& logged = missing_logged_[face == FontFace::Bold ? 1 : 0];
    if (!logged) {
      log::Error("font {} cannot be opened ({}); text in this face draws nothing", path.string(),
                 TTF_GetError());
      logged = true;
    }
  }
  // A missing font is remembered as null so it is not retried every frame.
  fonts_.emplace(key, font);
  return font;
}

Vec2 TextCache::Measure(std::string_view text, FontFace face, int pixel_size) {
  TTF_Font* font = Font(face, pixel_size);
  if (font == nullptr || text.empty()) return {};
  // Multi-line text: widest line, lines times the font's line skip.
  float widest = 0;
  int lines = 0;
  char line[512];
  std::size_t start = 0;
  // The <= counts the empty line after a trailing newline: "a\n" measures as two lines.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::size_t len = std::min(end - start, sizeof(line) - 1);
    // A string_view need not end in a zero byte, which TTF_SizeUTF8 requires, so each line is
    // copied into a stack buffer rather than a heap string.
    text.copy(line, len, start);
    line[len] = '\0';
    int w = 0;
    int h = 0;
    if (len > 0 && TTF_SizeUTF8(font, line, &w, &h) == 0) widest = std::max(widest, static_cast<float>(w));
    ++lines;
    start = end + 1;
  }
  return {widest, static_cast<float>(lines * TTF_FontLineSkip(font))};
}

// Returns a slot for the caller to fill and enter in by_hash_. Released slots are reused first,
// then entries_ grows up to capacity_, and only then is a label evicted.
std::size_t TextCache::TakeSlot() {
  if (!free_.empty()) {
    const std::size_t slot = free_.back();
    free_.pop_back();
    return slot;
  }
  if (entries_.size() < capacity_) {
    entries_.emplace_back();
    return entries_.size() - 1;
  }
  // Full: evict the label used longest ago.
  std::size_t oldest = 0;
  std::uint64_t oldest_frame = std::numeric_limits<std::uint64_t>::max();
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].last_used < oldest_frame) {
      oldest_frame = entries_[i].last_used;
      oldest = i;
    }
  }
  // The old hash must leave the map before the slot is refilled, or it would lead to a different
  // label.
  by_hash_.erase(entries_[oldest].hash);
  Release(entries_[oldest]);
  return oldest;
}

TextTexture TextCache::Get(std::string_view text, FontFace face, int pixel_size, int wrap_width,
                           HAlign lines) {
  if (text.empty()) return {};
  const std::uint64_t hash = HashLabel(text, face, pixel_size, wrap_width, lines);
  if (auto it = by_hash_.find(hash); it != by_hash_.end()) {
    Entry& e = entries_[it->second];
    // Equal hashes do not prove equal labels, so text and style are compared in full before the
    // texture is reused.
    if (e.text == text && e.face == face && e.pixel_size == pixel_size && e.wrap_width == wrap_width &&
        e.lines == lines) {
      e.last_used = frame_;
      ++hits_;
      return e.result;
    }
    // A hash collision: the newer label takes the slot over.
    by_hash_.erase(it);
    Release(e);
    free_.push_back(static_cast<std::size_t>(&e - entries_.data()));
  }
  TTF_Font* font = Font(face, pixel_size);
  if (font == nullptr) return {};
  // Counted only once a font is there, so labels in a missing face add neither hits nor misses.
  ++misses_;

  const std::string owned(text);
  // Colour is not part of the key; white lets one texture take on any colour through SDL's colour
  // modulation.
  const SDL_Color white{255, 255, 255, 255};
  // The plain renderer does not break lines, so a newline needs the wrapped one even without a
  // wrap width; width 0 then breaks only at newlines.
  const bool multi_line = wrap_width > 0 || owned.find('\n') != std::string::npos;
  // Alignment is stored in the font, which is shared by labels of this face and size, so it is set
  // again before each wrapped render.
  if (multi_line)
    TTF_SetFontWrappedAlign(font, lines == HAlign::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                  : lines == HAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_LEFT);
  SDL_Surface* surface = multi_line
                             ? TTF_RenderUTF8_Blended_Wrapped(font, owned.c_str(), white,
                                                              static_cast<Uint32>(std::max(0, wrap_width)))
                             : TTF_RenderUTF8_Blended(font, owned.c_str(), white);
  if (surface == nullptr) {
    log::Warning("text could not be rendered: {}", TTF_GetError());
    return {};
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  TextTexture result{texture, surface->w, surface->h};
  SDL_FreeSurface(surface);
  if (texture == nullptr) {
    log::Warning("text texture could not be created: {}", SDL_GetError());
    return {};
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // Labels are drawn at their own size, pixel for pixel.
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);

  // Taken only after the texture exists, so a failed render does not evict another label.
  const std::size_t slot = TakeSlot();
  Entry& e = entries_[slot];
  e.hash = hash;
  e.text = owned;
  e.face = face;
  e.pixel_size = pixel_size;
  e.wrap_width = wrap_width;
  e.lines = lines;
  e.result = result;
  e.last_used = frame_;
  e.used = true;
  by_hash_[hash] = slot;
  return result;
}

}  // namespace engine
