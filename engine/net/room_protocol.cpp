// Encoding with msgpack-c's packer; decoding with a small cursor over the packet that reads only
// the MessagePack forms the schema uses, in place and without allocating (the client decodes every
// packet of every frame, and the server every packet of every peer).
#include "engine/net/room_protocol.h"

#include <charconv>
#include <cstring>
#include <msgpack.hpp>

namespace engine::net::wire {
namespace {

// ---- decoding ----

class Reader {
 public:
  // The reader borrows the packet, so the packet must outlive it and every view Str returns. A
  // failed read may already have moved the cursor past the tag, so the caller has to give up at
  // the first false, as Decode does.
  explicit Reader(std::span<const uint8_t> bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  // Decode asks this after the last field, so a packet with bytes left over is refused.
  bool AtEnd() const { return p_ == end_; }

  // Reads only the header; the caller then reads that many elements itself. The count is what the
  // packet claims, so callers compare it with a limit or an expected number before using it.
  bool ArrayHeader(uint32_t& size) {
    uint8_t b;
    if (!Byte(b)) return false;
    // The low four bits are the count, so 0x93 announces three elements. The comma operator
    // assigns first and then yields true; the same form is used in Int and Bool.
    if ((b & 0xf0) == 0x90) return size = b & 0x0f, true;
    if (b == 0xdc) return Big(size, 2);
    if (b == 0xdd) return Big(size, 4);
    return false;
  }

  // Any integer form that fits an int64.
  bool Int(int64_t& out) {
    uint8_t b;
    if (!Byte(b)) return false;
    if (b <= 0x7f) return out = b, true;
    // 0xe0 to 0xff hold -32 to -1 in the tag itself: 0xff seen as an int8_t is -1.
    if (b >= 0xe0) return out = static_cast<int8_t>(b), true;
    uint64_t u = 0;
    switch (b) {
      case 0xcc:
        if (!Big(u, 1)) return false;
        return out = static_cast<int64_t>(u), true;
      case 0xcd:
        if (!Big(u, 2)) return false;
        return out = static_cast<int64_t>(u), true;
      case 0xce:
        if (!Big(u, 4)) return false;
        return out = static_cast<int64_t>(u), true;
      case 0xcf:
        // An unsigned value above INT64_MAX would turn negative in the cast below, so it is
        // refused.
        if (!Big(u, 8) || u > static_cast<uint64_t>(INT64_MAX)) return false;
        return out = static_cast<int64_t>(u), true;
      case 0xd0:
        if (!Big(u, 1)) return false;
        // Big fills u without a sign, so the cast to the field's own width restores it: the byte
        // 0x80 gives 128 in u and -128 here. The wider signed forms work the same way.
        return out = static_cast<int8_t>(u), true;
      case 0xd1:
        if (!Big(u, 2)) return false;
        return out = static_cast<int16_t>(u), true;
      case 0xd2:
        if (!Big(u, 4)) return false;
        return out = static_cast<int32_t>(u), true;
      case 0xd3:
        if (!Big(u, 8)) return false;
        return out = static_cast<int64_t>(u), true;
      default:
        return false;
    }
  }

  // Checks the range while the value is still 64 bits wide, because narrowing first would let 300
  // pass as 44 in a uint8_t. The bounds given must fit T. On failure out keeps its old value.
  template <class T>
  bool IntIn(T& out, int64_t low, int64_t high) {
    int64_t v;
    if (!Int(v) || v < low || v > high) return false;
    out = static_cast<T>(v);
    return true;
  }

  bool Bool(bool& out) {
    uint8_t b;
    if (!Byte(b)) return false;
    if (b == 0xc2 || b == 0xc3) return out = b == 0xc3, true;
    return false;
  }

  bool Float(float& out) {
    if (p_ == end_) return false;
    // Looks at the tag without consuming it, since the integer branch below hands the same byte to
    // Int.
    const uint8_t b = *p_;
    if (b == 0xca) {
      ++p_;
      uint32_t bits;
      if (!Big(bits, 4)) return false;
      std::memcpy(&out, &bits, 4);
      return true;
    }
    if (b == 0xcb) {
      ++p_;
      uint64_t bits;
      if (!Big(bits, 8)) return false;
      double d;
      std::memcpy(&d, &bits, 8);
      // Narrowing may round: a float64 0.1 becomes the nearest float32.
      out = static_cast<float>(d);
      return true;
    }
    int64_t i;  // a whole number is a fine float
    if (!Int(i)) return false;
    out = static_cast<float>(i);
    return true;
  }

  // Returns a view into the packet, not a copy, and it is not null-terminated. The limit applies
  // to the length itself, so a short text in a wide form is still accepted.
  bool Str(std::string_view& out, size_t limit) {
    uint8_t b;
    if (!Byte(b)) return false;
    uint32_t size = 0;
    if ((b & 0xe0) == 0xa0) {
      size = b & 0x1f;
    } else if (b == 0xd9) {
      if (!Big(size, 1)) return false;
    } else if (b == 0xda) {
      if (!Big(size, 2)) return false;
    } else if (b == 0xdb) {
      if (!Big(size, 4)) return false;
    } else {
      return false;
    }
    // The length is compared with the bytes left before p_ moves, so the view cannot reach past
    // the packet: da 04 00 announces 1024 bytes and fails when only 1000 follow.
    if (size > limit || size > static_cast<size_t>(end_ - p_)) return false;
    out = std::string_view(reinterpret_cast<const char*>(p_), size);
    p_ += size;
    return true;
  }

  // One remote-call argument: int (that fits 32 bits), float, bool or str.
  bool Arg(RpcArg& out) {
    if (p_ == end_) return false;
    // The tag decides which type the variant gets and stays unread, because Bool, Float, Str and
    // IntIn each read it again.
    const uint8_t b = *p_;
    if (b == 0xc2 || b == 0xc3) {
      bool v;
      if (!Bool(v)) return false;
      out = v;
      return true;
    }
    // Only the two float tags lead here, so an argument sent as an integer stays an int32_t and
    // does not take Float's whole-number branch.
    if (b == 0xca || b == 0xcb) {
      float v;
      if (!Float(v)) return false;
      out = v;
      return true;
    }
    if ((b & 0xe0) == 0xa0 || b == 0xd9 || b == 0xda || b == 0xdb) {
      std::string_view v;
      if (!Str(v, kMaxTextBytes)) return false;
      if (auto* s = std::get_if<std::string>(&out)) {
        s->assign(v);  // keeps the string's storage
      } else {
        out = std::string(v);
      }
      return true;
    }
    // Every other tag is tried as an integer, and Int refuses those that are not one, such as nil
    // or a map. 2147483648 is a valid integer but one too large for int32_t, so it fails as well.
    int32_t v;
    if (!IntIn(v, INT32_MIN, INT32_MAX)) return false;
    out = v;
    return true;
  }

 private:
  bool Byte(uint8_t& b) {
    if (p_ == end_) return false;
    b = *p_++;
    return true;
  }
  // Reads a big-endian number: 01 f4 becomes 1 * 256 + 244 = 500. The length is checked once up
  // front, so a short packet leaves p_ where it was. T must be at least as wide as the bytes asked
  // for.
  template <class T>
  bool Big(T& out, int bytes) {
    if (end_ - p_ < bytes) return false;
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
      v = (v << 8) | *p_++;
    out = static_cast<T>(v);
    return true;
  }

  // The next unread byte; it moves forward only and never passes end_.
  const uint8_t* p_;
  const uint8_t* end_;
};

// The number of fields (after the kind) each kind carries.
int FieldCount(Kind kind) {
  switch (kind) {
    case Kind::Hello:
      return 5;
    case Kind::JoinRandom:
      return 0;
    case Kind::CreateRoom:
      return 4;
    case Kind::JoinRoom:
      return 2;
    case Kind::LeaveRoom:
      return 1;
    case Kind::SetOpen:
      return 1;
    case Kind::Rpc:
      return 4;
    case Kind::Instantiate:
      return 11;
    case Kind::Destroy:
      return 1;
    case Kind::LoadScene:
      return 2;
    case Kind::Position:
      return 8;
    case Kind::Welcome:
      return 1;
    case Kind::Refused:
      return 2;
    case Kind::Joined:
      return 7;
    case Kind::RoomFailed:
      return 3;
    case Kind::PlayerEntered:
      return 1;
    case Kind::PlayerLeft:
      return 2;
    case Kind::MasterSwitched:
      return 1;
    case Kind::OpenChanged:
      return 1;
    case Kind::RpcEvent:
      return 4;
    case Kind::Instantiated:
      return 12;
    case Kind::Destroyed:
      return 1;
    case Kind::SceneLoaded:
      return 2;
    case Kind::PositionEvent:
      return 8;
    case Kind::Redirect:
      return 3;
    case Kind::LeftRoom:
      return 0;
  }
  return -1;
}

// Takes the wide integer so that the test comes before the cast to Kind, where 257 would wrap to 1
// and pass as Hello. The two ranges mirror the enum, so a new kind must widen one of them.
bool KnownKind(int64_t value) {
  return (value >= 1 && value <= 11) || (value >= 32 && value <= 46);
}

// Fills the scratch list and points out.args at its first count elements. Text arguments are
// copied into the scratch strings, unlike the message's other texts, which view the packet.
bool ReadArgs(Reader& r, Message& out, DecodeScratch& scratch) {
  uint32_t count;
  if (!r.ArrayHeader(count)) return false;
  if (count > kMaxArgs) return false;
  // The list grows but is not shrunk, so strings from earlier packets keep their storage for Arg
  // to reuse. It may therefore hold stale elements past count, which the span below leaves out.
  if (scratch.args.size() < count) scratch.args.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (!r.Arg(scratch.args[i])) return false;
  }
  scratch.argCount = count;
  out.args = std::span<const RpcArg>(scratch.args.data(), count);
  return true;
}

bool ReadPose(Reader& r, Message& out) {
  // Three position floats, then four rotation floats: the order PackPose writes.
  for (float& f : out.position)
    if (!r.Float(f)) return false;
  for (float& f : out.rotation)
    if (!r.Float(f)) return false;
  return true;
}

// Zero is refused, so the default viewId cannot arrive as a real one. The upper bound is the full
// unsigned range because the owner's actor number sits in the high bits: 3000 << 20 is 3145728000,
// more than an int32_t holds.
bool ReadView(Reader& r, uint32_t& id) {
  return r.IntIn(id, 1, UINT32_MAX);
}

// Reads the fields after the kind. The && chains fix the reading order and stop at the first
// failure, so their order is the wire order and must match Encode. Decode has already compared the
// element count, so no case checks it again.
bool ReadFields(Reader& r, Message& m, DecodeScratch& scratch) {
  switch (m.kind) {
    case Kind::Hello:
      return r.IntIn(m.version, 0, UINT32_MAX) && r.Str(m.appId, kMaxNameBytes) &&
             r.Str(m.appVersion, kMaxNameBytes) && r.Str(m.region, kMaxNameBytes) &&
             r.Str(m.token, kMaxTokenBytes);
    case Kind::JoinRandom:
    case Kind::LeftRoom:
      return true;
    case Kind::CreateRoom:
      return r.Str(m.name, kMaxNameBytes) && r.Bool(m.visible) && r.Bool(m.open) &&
             r.IntIn(m.maxPlayers, 0, 255);
    case Kind::JoinRoom:
      return r.Str(m.name, kMaxNameBytes) && r.Str(m.claim, kMaxClaimBytes);
    case Kind::LeaveRoom:
      return r.Bool(m.flag);
    case Kind::SetOpen:
    case Kind::OpenChanged:
      return r.Bool(m.open);
    case Kind::Rpc: {
      uint8_t target;
      // The target is range-checked as a number first, so the cast below yields one of the three
      // RpcTarget values.
      if (!(ReadView(r, m.viewId) && r.Str(m.method, kMaxNameBytes) && r.IntIn(target, 0, 2))) return false;
      m.target = static_cast<RpcTarget>(target);
      return ReadArgs(r, m, scratch);
    }
    case Kind::Instantiate:
      return ReadView(r, m.viewId) && r.Str(m.path, kMaxPathBytes) && ReadPose(r, m) &&
             r.IntIn(m.group, 0, 255) && ReadArgs(r, m, scratch);
    case Kind::Destroy:
    case Kind::Destroyed:
      return ReadView(r, m.viewId);
    case Kind::LoadScene:
    case Kind::SceneLoaded:
      // -1 is let through because it means that the scene is chosen by name.
      return r.IntIn(m.sceneIndex, -1, INT32_MAX) && r.Str(m.path, kMaxPathBytes);
    case Kind::Position:
    case Kind::PositionEvent:
      return ReadView(r, m.viewId) && ReadPose(r, m);
    case Kind::Welcome:
      return r.Str(m.region, kMaxNameBytes);
    case Kind::Refused:
      // The cause stays a plain number here; any byte is accepted, whether or not DisconnectCause
      // has a value for it.
      return r.IntIn(m.cause, 0, 255) && r.Str(m.text, kMaxTextBytes);
    case Kind::Joined: {
      if (!(r.Str(m.name, kMaxNameBytes) && r.Bool(m.visible) && r.Bool(m.open) &&
            r.IntIn(m.maxPlayers, 0, 255) && r.IntIn(m.actor, 1, INT32_MAX) &&
            r.IntIn(m.master, 0, INT32_MAX)))
        return false;
      uint32_t count;
      // The count is checked before the resize, so a header claiming millions of actors costs no
      // memory.
      if (!r.ArrayHeader(count) || count > kMaxActors) return false;
      // Grows only, like the argument list; the span takes just the first count entries.
      if (scratch.actors.size() < count) scratch.actors.resize(count);
      for (uint32_t i = 0; i < count; ++i)
        if (!r.IntIn(scratch.actors[i], 1, INT32_MAX)) return false;
      m.actors = std::span<const int32_t>(scratch.actors.data(), count);
      return true;
    }
    case Kind::RoomFailed: {
      uint8_t kind;
      if (!(r.IntIn(kind, 0, 255) && r.IntIn(m.code, INT16_MIN, INT16_MAX) && r.Str(m.text, kMaxTextBytes)))
        return false;
      // The failed request's kind passes the same test as a packet's own kind before it is cast.
      if (!KnownKind(kind)) return false;
      m.requestKind = static_cast<Kind>(kind);
      return true;
    }
    case Kind::PlayerEntered:
    case Kind::MasterSwitched:
      return r.IntIn(m.actor, 1, INT32_MAX);
    case Kind::PlayerLeft:
      return r.IntIn(m.actor, 1, INT32_MAX) && r.Bool(m.flag);
    case Kind::RpcEvent:
      return r.IntIn(m.actor, 0, INT32_MAX) && ReadView(r, m.viewId) && r.Str(m.method, kMaxNameBytes) &&
             ReadArgs(r, m, scratch);
    case Kind::Instantiated:
      return r.IntIn(m.actor, 1, INT32_MAX) && ReadView(r, m.viewId) && r.Str(m.path, kMaxPathBytes) &&
             ReadPose(r, m) && r.IntIn(m.group, 0, 255) && ReadArgs(r, m, scratch);
    case Kind::Redirect:
      return r.Str(m.text, kMaxPathBytes) && r.Str(m.name, kMaxNameBytes) && r.Str(m.claim, kMaxClaimBytes);
  }
  return false;
}

// ---- encoding ----

// A packer's buffer over the caller's vector.
struct VectorBuffer {
  // A reference, so the packer and PackFloat append to the same vector, which must outlive both.
  std::vector<uint8_t>& out;
  // The one call msgpack's packer makes on its stream; the bytes land in the vector at once.
  void write(const char* data, size_t size) { out.insert(out.end(), data, data + size); }
};

using Packer = msgpack::packer<VectorBuffer>;

// Always a float32: msgpack-c's pack_float writes whole-valued floats as integers, which would
// turn a float argument into an int on the other side.
void PackFloat(Packer& pk, VectorBuffer& buffer, float value) {
  (void)pk;
  // The bits are written high byte first, as Big reads them: 1.0f is 0x3f800000 and goes out as ca
  // 3f 80 00 00. Appending directly keeps the order right because the packer holds nothing back.
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const uint8_t bytes[5] = {0xca, static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                            static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
  buffer.out.insert(buffer.out.end(), bytes, bytes + sizeof bytes);
}

void PackStr(Packer& pk, std::string_view s) {
  // The header announces the length and the body must supply exactly that many bytes, or the
  // reader would take the rest of the text for the next field.
  pk.pack_str(static_cast<uint32_t>(s.size()));
  pk.pack_str_body(s.data(), static_cast<uint32_t>(s.size()));
}

// The variant's type picks the MessagePack form, and Arg recovers the type from the tag, so an
// int, float, bool or text arrives as the type it was sent with.
void PackArgs(Packer& pk, VectorBuffer& buffer, std::span<const RpcArg> args) {
  pk.pack_array(static_cast<uint32_t>(args.size()));
  for (const RpcArg& arg : args) {
    if (auto* i = std::get_if<int32_t>(&arg)) {
      pk.pack_int32(*i);
    } else if (auto* f = std::get_if<float>(&arg)) {
      PackFloat(pk, buffer, *f);
    } else if (auto* b = std::get_if<bool>(&arg)) {
      if (*b) {
        pk.pack_true();
      } else {
        pk.pack_false();
      }
    } else {
      PackStr(pk, std::get<std::string>(arg));
    }
  }
}

void PackPose(Packer& pk, VectorBuffer& buffer, const Message& m) {
  for (float f : m.position)
    PackFloat(pk, buffer, f);
  for (float f : m.rotation)
    PackFloat(pk, buffer, f);
}

void PackBool(Packer& pk, bool b) {
  if (b) {
    pk.pack_true();
  } else {
    pk.pack_false();
  }
}

// Tests every text and list whatever the kind, so an overlong value left in a field the kind does
// not use also makes Encode fail.
bool WithinLimits(const Message& m) {
  auto fits = [](std::string_view s, size_t limit) { return s.size() <= limit; };
  if (m.args.size() > kMaxArgs || m.actors.size() > kMaxActors) return false;
  for (const RpcArg& arg : m.args) {
    if (auto* s = std::get_if<std::string>(&arg); s && s->size() > kMaxTextBytes) return false;
  }
  return fits(m.appId, kMaxNameBytes) && fits(m.appVersion, kMaxNameBytes) && fits(m.region, kMaxNameBytes) &&
         fits(m.token, kMaxTokenBytes) && fits(m.name, kMaxNameBytes) && fits(m.method, kMaxNameBytes) &&
         fits(m.path, kMaxPathBytes) && fits(m.text, kMaxTextBytes) && fits(m.claim, kMaxClaimBytes);
}

}  // namespace

// The views point at string literals and stay valid for the whole run.
std::string_view ToString(Kind kind) {
  switch (kind) {
    case Kind::Hello:
      return "Hello";
    case Kind::JoinRandom:
      return "JoinRandom";
    case Kind::CreateRoom:
      return "CreateRoom";
    case Kind::JoinRoom:
      return "JoinRoom";
    case Kind::LeaveRoom:
      return "LeaveRoom";
    case Kind::SetOpen:
      return "SetOpen";
    case Kind::Rpc:
      return "Rpc";
    case Kind::Instantiate:
      return "Instantiate";
    case Kind::Destroy:
      return "Destroy";
    case Kind::LoadScene:
      return "LoadScene";
    case Kind::Position:
      return "Position";
    case Kind::Welcome:
      return "Welcome";
    case Kind::Refused:
      return "Refused";
    case Kind::Joined:
      return "Joined";
    case Kind::RoomFailed:
      return "RoomFailed";
    case Kind::PlayerEntered:
      return "PlayerEntered";
    case Kind::PlayerLeft:
      return "PlayerLeft";
    case Kind::MasterSwitched:
      return "MasterSwitched";
    case Kind::OpenChanged:
      return "OpenChanged";
    case Kind::RpcEvent:
      return "RpcEvent";
    case Kind::Instantiated:
      return "Instantiated";
    case Kind::Destroyed:
      return "Destroyed";
    case Kind::SceneLoaded:
      return "SceneLoaded";
    case Kind::PositionEvent:
      return "PositionEvent";
    case Kind::Redirect:
      return "Redirect";
    case Kind::LeftRoom:
      return "LeftRoom";
  }
  // Reached by a value outside the enumerators, for instance a Kind cast from 20.
  return "Unknown";
}

std::string_view ToString(DecodeError error) {
  switch (error) {
    case DecodeError::None:
      return "none";
    case DecodeError::TooLarge:
      return "too large";
    case DecodeError::Malformed:
      return "malformed";
    case DecodeError::UnknownKind:
      return "unknown kind";
    case DecodeError::OverLimit:
      return "over a limit";
  }
  return "unknown";
}

// The steps build on each other: size, array header, kind, field count, fields, end of packet. On
// an error out may hold the kind and the fields read so far, so use it only after None. A later
// Decode with the same scratch overwrites the lists an earlier message views.
DecodeError Decode(std::span<const uint8_t> bytes, Message& out, DecodeScratch& scratch) {
  if (bytes.size() > kMaxMessageBytes) return DecodeError::TooLarge;
  out = Message{};
  scratch.argCount = 0;
  Reader r(bytes);
  uint32_t size;
  if (!r.ArrayHeader(size) || size == 0) return DecodeError::Malformed;
  int64_t kind;
  if (!r.Int(kind)) return DecodeError::Malformed;
  if (!KnownKind(kind)) return DecodeError::UnknownKind;
  out.kind = static_cast<Kind>(kind);
  // The kind itself is an element too, so Hello with its five fields needs an array of six.
  if (size != static_cast<uint32_t>(FieldCount(out.kind) + 1)) return DecodeError::Malformed;
  if (!ReadFields(r, out, scratch) || !r.AtEnd()) return DecodeError::Malformed;
  return DecodeError::None;
}

// The texts and lists of m must not view out's own storage, which is overwritten as encoding
// proceeds. After false, out is either empty or holds an oversized packet that must not be sent.
bool Encode(const Message& m, std::vector<uint8_t>& out) {
  out.clear();
  if (!WithinLimits(m)) return false;
  VectorBuffer buffer{out};
  Packer pk(buffer);
  // The header goes first and promises the count, so each case below must write exactly FieldCount
  // values.
  pk.pack_array(static_cast<uint32_t>(FieldCount(m.kind) + 1));
  pk.pack_uint8(static_cast<uint8_t>(m.kind));
  switch (m.kind) {
    case Kind::Hello:
      pk.pack_uint32(m.version);
      PackStr(pk, m.appId);
      PackStr(pk, m.appVersion);
      PackStr(pk, m.region);
      PackStr(pk, m.token);
      break;
    case Kind::JoinRandom:
    case Kind::LeftRoom:
      break;
    case Kind::CreateRoom:
      PackStr(pk, m.name);
      PackBool(pk, m.visible);
      PackBool(pk, m.open);
      // The packer picks the shortest form for the value: 8 takes one byte and 200 takes two, cc
      // c8. Int on the other side accepts either.
      pk.pack_uint8(m.maxPlayers);
      break;
    case Kind::JoinRoom:
      PackStr(pk, m.name);
      PackStr(pk, m.claim);
      break;
    case Kind::LeaveRoom:
      PackBool(pk, m.flag);
      break;
    case Kind::SetOpen:
    case Kind::OpenChanged:
      PackBool(pk, m.open);
      break;
    case Kind::Rpc:
      pk.pack_uint32(m.viewId);
      PackStr(pk, m.method);
      pk.pack_uint8(static_cast<uint8_t>(m.target));
      PackArgs(pk, buffer, m.args);
      break;
    case Kind::Instantiate:
      pk.pack_uint32(m.viewId);
      PackStr(pk, m.path);
      PackPose(pk, buffer, m);
      pk.pack_uint8(m.group);
      PackArgs(pk, buffer, m.args);
      break;
    case Kind::Destroy:
    case Kind::Destroyed:
      pk.pack_uint32(m.viewId);
      break;
    case Kind::LoadScene:
    case Kind::SceneLoaded:
      pk.pack_int32(m.sceneIndex);
      PackStr(pk, m.path);
      break;
    case Kind::Position:
    case Kind::PositionEvent:
      pk.pack_uint32(m.viewId);
      PackPose(pk, buffer, m);
      break;
    case Kind::Welcome:
      PackStr(pk, m.region);
      break;
    case Kind::Refused:
      pk.pack_uint8(m.cause);
      PackStr(pk, m.text);
      break;
    case Kind::Joined:
      PackStr(pk, m.name);
      PackBool(pk, m.visible);
      PackBool(pk, m.open);
      pk.pack_uint8(m.maxPlayers);
      pk.pack_int32(m.actor);
      pk.pack_int32(m.master);
      pk.pack_array(static_cast<uint32_t>(m.actors.size()));
      for (int32_t a : m.actors)
        pk.pack_int32(a);
      break;
    case Kind::RoomFailed:
      pk.pack_uint8(static_cast<uint8_t>(m.requestKind));
      pk.pack_int16(m.code);
      PackStr(pk, m.text);
      break;
    case Kind::PlayerEntered:
    case Kind::MasterSwitched:
      pk.pack_int32(m.actor);
      break;
    case Kind::PlayerLeft:
      pk.pack_int32(m.actor);
      PackBool(pk, m.flag);
      break;
    // Has the sender where Rpc has a target, and in another position: actor comes first, while the
    // target follows the method.
    case Kind::RpcEvent:
      pk.pack_int32(m.actor);
      pk.pack_uint32(m.viewId);
      PackStr(pk, m.method);
      PackArgs(pk, buffer, m.args);
      break;
    case Kind::Instantiated:
      pk.pack_int32(m.actor);
      pk.pack_uint32(m.viewId);
      PackStr(pk, m.path);
      PackPose(pk, buffer, m);
      pk.pack_uint8(m.group);
      PackArgs(pk, buffer, m.args);
      break;
    case Kind::Redirect:
      PackStr(pk, m.text);
      PackStr(pk, m.name);
      PackStr(pk, m.claim);
      break;
  }
  // Fields within their own limits can still add up to too much: four text arguments of 1024 bytes
  // take 3 + 1024 each, 4108 in all, which is over 4096.
  return out.size() <= kMaxMessageBytes;
}

DisconnectCause CauseFromDisconnectData(uint32_t data) {
  // ProtocolError must stay the last enumerator for this bound to hold. It is 14, so 15 or more,
  // perhaps from a newer peer, reads as ConnectionLost.
  if (data > static_cast<uint32_t>(DisconnectCause::ProtocolError)) return DisconnectCause::ConnectionLost;
  return static_cast<DisconnectCause>(data);
}

// host and port are written only once everything has passed, so a false result leaves them
// unchanged.
bool ParseUrl(std::string_view url, std::string& host, uint16_t& port) {
  constexpr std::string_view kScheme = "udp://";
  if (url.substr(0, kScheme.size()) != kScheme) return false;
  url.remove_prefix(kScheme.size());
  const auto colon = url.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view portText = url.substr(colon + 1);
  unsigned value = 0;
  auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
  // Requiring end to reach the end of the text refuses 70x, which from_chars would read as 70. An
  // empty port, a sign or a space fails too, as do 0 and 65536.
  if (error != std::errc() || end != portText.data() + portText.size() || value == 0 || value > 65535)
    return false;
  host.assign(url.substr(0, colon));
  port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace engine::net::wire
