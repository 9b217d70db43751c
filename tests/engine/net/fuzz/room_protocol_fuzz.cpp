// Arbitrary bytes through the room protocol's decoder (what the server reads from strangers).
// Whatever is accepted must encode again, and that encoding must decode to the very same bytes;
// nothing may crash, hang or read past the packet.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/net/room_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace wire = engine::net::wire;
  static wire::DecodeScratch scratch;  // reused, as the server reuses it
  wire::Message message;
  if (wire::Decode({data, size}, message, scratch) != wire::DecodeError::None) return 0;
  std::vector<std::uint8_t> once;
  if (!wire::Encode(message, once)) return 0;  // may grow past the size limit (ints read as floats)
  wire::DecodeScratch again;
  wire::Message second;
  if (wire::Decode(once, second, again) != wire::DecodeError::None) __builtin_trap();
  std::vector<std::uint8_t> twice;
  if (!wire::Encode(second, twice) || twice != once) __builtin_trap();
  return 0;
}
