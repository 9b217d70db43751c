/*
 * Feeds the clear colour, then the world list, then the interface list into one 64-bit hash, field
 * by field in a fixed order. Each list is preceded by its length.
 */
#include "app/presentation/frame_signature.h"

#include <cstring>
#include <string_view>

namespace app {

namespace {

// FNV-1a over the fields one by one (never over padding).
class Hash {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      value_ ^= p[i];
      value_ *= 1099511628211ull;
    }
  }
  // Hashes the raw bytes of v, so it suits plain numbers, bools and enums; a struct with padding
  // must be added by its fields, as the Color overload does.
  template <class T>
  void Add(T v) {
    Bytes(&v, sizeof v);
  }
  // The length goes first to keep neighbouring texts apart: "ab" then "c" must not hash like "a"
  // then "bc".
  void Text(std::string_view text) {
    Add(text.size());
    Bytes(text.data(), text.size());
  }
  void Add(engine::Color c) { Add(c.r), Add(c.g), Add(c.b), Add(c.a); }
  std::uint64_t Value() const { return value_; }

 private:
  std::uint64_t value_ = 14695981039346656037ull;
};

}  // namespace

// A field that affects painting must be added here too, or a change in it alone would leave the
// old picture in the window.
std::uint64_t FrameSignature(const std::vector<engine::WorldDraw>& world, const engine::DrawList& ui,
                             engine::Color clear) {
  Hash h;
  h.Add(clear);
  h.Add(world.size());
  for (const engine::WorldDraw& d : world) {
    h.Text(d.sprite ? std::string_view(*d.sprite) : std::string_view());
    h.Add(d.x), h.Add(d.y), h.Add(d.w), h.Add(d.h), h.Add(d.rotationDeg);
    h.Add(d.flipX), h.Add(d.flipY), h.Add(d.sliced);
    h.Add(d.tint);
    h.Add(d.border.left), h.Add(d.border.top), h.Add(d.border.right), h.Add(d.border.bottom);
    h.Add(d.borderScale);
  }
  h.Add(ui.commands.size());
  for (const engine::DrawCommand& c : ui.commands) {
    // Fields are added whatever the kind; a change in one the kind ignores costs only an extra
    // repaint.
    h.Add(c.kind);
    h.Text(c.key);
    h.Add(c.dest.x), h.Add(c.dest.y), h.Add(c.dest.w), h.Add(c.dest.h);
    h.Add(c.uv.x), h.Add(c.uv.y), h.Add(c.uv.w), h.Add(c.uv.h);
    h.Add(c.color);
    h.Add(c.fill), h.Add(c.fillAmount), h.Add(c.preserveAspect), h.Add(c.pixelScale), h.Add(c.rotationDeg);
    h.Text(c.text);
    h.Add(c.textStyle.size), h.Add(c.textStyle.bold), h.Add(c.textStyle.alignment), h.Add(c.textStyle.wrap);
  }
  return h.Value();
}

}  // namespace app
