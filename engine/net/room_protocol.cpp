// The wire schema as data: each message kind is one row of kSchema, a list of the fields it carries
// in order. Encoding, decoding and the limits all walk that one row, so a field is described once:
// the field's reader and writer below share its type, its range and its limit.
//
// Decoding reads only the MessagePack forms the schema uses, in place and without allocating (the
// client decodes every packet of every frame, and the server every packet of every peer); bad
// input makes a step return false instead of throwing, since the bytes come from strangers.
#include "engine/net/room_protocol.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace engine::net::wire {
namespace {

// ---- the fields a message can carry ----

enum class Field : uint8_t {
  Version,      // uint32
  AppId,        // str, kMaxNameBytes
  AppVersion,   // str, kMaxNameBytes
  Region,       // str, kMaxNameBytes
  Token,        // str, kMaxTokenBytes
  Name,         // str, kMaxNameBytes: a room's name
  Visible,      // bool
  Open,         // bool
  Flag,         // bool: LeaveRoom keepInactive, PlayerLeft inactive, CreateRoom joinOpen
  MaxPlayers,   // 0..255
  Actor,        // 1..INT32_MAX: a player
  Sender,       // 0..INT32_MAX: a remote call's sender (stored in `actor`)
  Master,       // 0..INT32_MAX
  Actors,       // array of players, kMaxActors
  RequestKind,  // a known kind
  Code,         // int16
  Cause,        // 0..255
  Text,         // str, kMaxTextBytes
  Url,          // str, kMaxPathBytes (stored in `text`)
  Claim,        // str, kMaxClaimBytes
  ViewId,       // 1..UINT32_MAX
  Method,       // str, kMaxNameBytes
  Target,       // an RpcTarget
  Args,         // array of arguments, kMaxArgs
  Path,         // str, kMaxPathBytes
  Pose,         // seven floats: position x y z, rotation x y z w
  Group,        // 0..255
  SceneIndex,   // -1..INT32_MAX
  Session,      // str, kMaxSessionBytes
  Stamp,        // uint32: the sender's clock in ms (positions); a room stream's count (joins)
  Received,     // uint32: how much of the player's own stream the server has (Joined)
  Key,          // uint32: a connection's key for positions outside ENet (PositionKey)
};

constexpr uint32_t Width(Field field) {
  return field == Field::Pose ? 7 : 1;
}

template <Field... F>
inline constexpr std::array<Field, sizeof...(F)> kFields{F...};

struct KindSchema {
  Kind kind;
  std::string_view name;
  std::span<const Field> fields;
};

using enum Field;
// clang-format off
constexpr KindSchema kSchema[] = {
    {Kind::Hello,          "Hello",          kFields<Version, AppId, AppVersion, Region, Token, Session>},
    {Kind::JoinRandom,     "JoinRandom",     kFields<>},
    {Kind::CreateRoom,     "CreateRoom",     kFields<Name, Visible, Open, MaxPlayers, Flag>},
    {Kind::JoinRoom,       "JoinRoom",       kFields<Name, Claim, Stamp>},
    {Kind::LeaveRoom,      "LeaveRoom",      kFields<Flag>},
    {Kind::SetOpen,        "SetOpen",        kFields<Open>},
    {Kind::Rpc,            "Rpc",            kFields<ViewId, Method, Target, Args>},
    {Kind::Instantiate,    "Instantiate",    kFields<ViewId, Path, Pose, Group, Args>},
    {Kind::Destroy,        "Destroy",        kFields<ViewId>},
    {Kind::LoadScene,      "LoadScene",      kFields<SceneIndex, Path>},
    {Kind::Position,       "Position",       kFields<ViewId, Stamp, Pose>},
    {Kind::Welcome,        "Welcome",        kFields<Region, Session>},
    {Kind::Refused,        "Refused",        kFields<Cause, Text>},
    {Kind::Joined,         "Joined",         kFields<Name, Visible, Open, MaxPlayers, Actor, Master, Actors, Stamp, Received>},
    {Kind::RoomFailed,     "RoomFailed",     kFields<RequestKind, Code, Text>},
    {Kind::PlayerEntered,  "PlayerEntered",  kFields<Actor>},
    {Kind::PlayerLeft,     "PlayerLeft",     kFields<Actor, Flag>},
    {Kind::MasterSwitched, "MasterSwitched", kFields<Actor>},
    {Kind::OpenChanged,    "OpenChanged",    kFields<Open>},
    {Kind::RpcEvent,       "RpcEvent",       kFields<Sender, ViewId, Method, Args>},
    {Kind::Instantiated,   "Instantiated",   kFields<Actor, ViewId, Path, Pose, Group, Args>},
    {Kind::Destroyed,      "Destroyed",      kFields<ViewId>},
    {Kind::SceneLoaded,    "SceneLoaded",    kFields<SceneIndex, Path>},
    {Kind::PositionEvent,  "PositionEvent",  kFields<ViewId, Stamp, Pose>},
    {Kind::Redirect,       "Redirect",       kFields<Url, Name, Claim>},
    {Kind::LeftRoom,       "LeftRoom",       kFields<>},
    {Kind::PositionKey,    "PositionKey",    kFields<Key>},
};
// clang-format on

const KindSchema* SchemaOf(int64_t kind) {
  for (const KindSchema& schema : kSchema)
    if (static_cast<int64_t>(schema.kind) == kind) return &schema;
  return nullptr;
}

uint32_t ElementCount(const KindSchema& schema) {
  uint32_t count = 1;  // the kind
  for (Field field : schema.fields)
    count += Width(field);
  return count;
}

// ---- decoding ----

class Reader {
 public:
  // The reader borrows the packet, so the packet must outlive it and every view Str returns. A
  // failed read may already have moved the cursor past the tag, so the caller has to give up at
  // the first false, as Decode does.
  explicit Reader(std::span<const uint8_t> bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  bool AtEnd() const { return p_ == end_; }
  // A text or list was longer than its limit (rather than malformed).
  bool overLimit = false;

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
    const uint8_t b = *p_;
    if (b == 0xca) {
      ++p_;
      uint32_t bits;
      if (!Big(bits, 4)) return false;
      std::memcpy(&out, &bits, 4);
      return std::isfinite(out);
    }
    if (b == 0xcb) {
      ++p_;
      uint64_t bits;
      if (!Big(bits, 8)) return false;
      double d;
      std::memcpy(&d, &bits, 8);
      out = static_cast<float>(d);  // a double beyond a float's range becomes infinite: refused too
      return std::isfinite(out);
    }
    int64_t i;  // a whole number is a fine float
    if (!Int(i)) return false;
    out = static_cast<float>(i);
    return true;
  }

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
    if (size > static_cast<size_t>(end_ - p_)) return false;
    if (size > limit) return overLimit = true, false;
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

// ---- encoding ----

// Writes the smallest MessagePack form of each value, with the same checks as the reader, so
// nothing leaves that the other side would refuse.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

  void ArrayHeader(uint32_t size) {
    if (size <= 15) {
      Put(0x90 | size);
    } else if (size <= 0xffff) {
      Put(0xdc), Big(size, 2);
    } else {
      Put(0xdd), Big(size, 4);
    }
  }

  void Int(int64_t v) {
    if (v >= 0) {
      const auto u = static_cast<uint64_t>(v);
      if (u <= 0x7f) return Put(static_cast<uint8_t>(u));
      if (u <= 0xff) return Put(0xcc), Big(u, 1);
      if (u <= 0xffff) return Put(0xcd), Big(u, 2);
      if (u <= 0xffffffff) return Put(0xce), Big(u, 4);
      return Put(0xcf), Big(u, 8);
    }
    if (v >= -32) return Put(static_cast<uint8_t>(static_cast<int8_t>(v)));
    if (v >= INT8_MIN) return Put(0xd0), Big(static_cast<uint8_t>(v), 1);
    if (v >= INT16_MIN) return Put(0xd1), Big(static_cast<uint16_t>(v), 2);
    if (v >= INT32_MIN) return Put(0xd2), Big(static_cast<uint32_t>(v), 4);
    Put(0xd3), Big(static_cast<uint64_t>(v), 8);
  }

  template <class T>
  bool IntIn(const T& value, int64_t low, int64_t high) {
    const auto v = static_cast<int64_t>(value);
    if (v < low || v > high) return false;
    Int(v);
    return true;
  }

  bool Bool(const bool& b) {
    Put(b ? 0xc3 : 0xc2);
    return true;
  }

  // Always a float32, also for whole values, so a float stays a float on the other side. NaN and
  // the infinities are refused both ways: a position or argument that is not a number is nobody's.
  bool Float(const float& value) {
    if (!std::isfinite(value)) return false;
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Put(0xca), Big(bits, 4);
    return true;
  }

  bool Str(const std::string_view& s, size_t limit) {
    if (s.size() > limit) return false;
    const auto size = static_cast<uint32_t>(s.size());
    if (size <= 31) {
      Put(0xa0 | size);
    } else if (size <= 0xff) {
      Put(0xd9), Big(size, 1);
    } else if (size <= 0xffff) {
      Put(0xda), Big(size, 2);
    } else {
      Put(0xdb), Big(size, 4);
    }
    out_.insert(out_.end(), s.begin(), s.end());
    return true;
  }

  bool Arg(const RpcArg& arg) {
    if (auto* i = std::get_if<int32_t>(&arg)) return IntIn(*i, INT32_MIN, INT32_MAX);
    if (auto* f = std::get_if<float>(&arg)) return Float(*f);
    if (auto* b = std::get_if<bool>(&arg)) return Bool(*b);
    return Str(std::get<std::string>(arg), kMaxTextBytes);
  }

 private:
  void Put(uint32_t byte) { out_.push_back(static_cast<uint8_t>(byte)); }
  void Big(uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
      out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }

  std::vector<uint8_t>& out_;
};

// ---- one field, both ways ----
// `M` is Message for a reader and const Message for a writer; the stream's methods take the
// member by reference and either fill or write it.

bool ListArgs(Reader& r, Message& m, DecodeScratch& scratch) {
  uint32_t count;
  if (!r.ArrayHeader(count)) return false;
  if (count > kMaxArgs) return r.overLimit = true, false;
  if (scratch.args.size() < count) scratch.args.resize(count);
  for (uint32_t i = 0; i < count; ++i)
    if (!r.Arg(scratch.args[i])) return false;
  scratch.argCount = count;
  m.args = std::span<const RpcArg>(scratch.args.data(), count);
  return true;
}
bool ListArgs(Writer& w, const Message& m, DecodeScratch&) {
  if (m.args.size() > kMaxArgs) return false;
  w.ArrayHeader(static_cast<uint32_t>(m.args.size()));
  for (const RpcArg& arg : m.args)
    if (!w.Arg(arg)) return false;
  return true;
}

bool ListActors(Reader& r, Message& m, DecodeScratch& scratch) {
  uint32_t count;
  if (!r.ArrayHeader(count)) return false;
  if (count > kMaxActors) return r.overLimit = true, false;
  if (scratch.actors.size() < count) scratch.actors.resize(count);
  for (uint32_t i = 0; i < count; ++i)
    if (!r.IntIn(scratch.actors[i], 1, INT32_MAX)) return false;
  m.actors = std::span<const int32_t>(scratch.actors.data(), count);
  return true;
}
bool ListActors(Writer& w, const Message& m, DecodeScratch&) {
  if (m.actors.size() > kMaxActors) return false;
  w.ArrayHeader(static_cast<uint32_t>(m.actors.size()));
  for (const int32_t& actor : m.actors)
    if (!w.IntIn(actor, 1, INT32_MAX)) return false;
  return true;
}

// Enumerations travel as their number; a reader checks the number before it becomes the enum.
bool EnumTarget(Reader& r, Message& m) {
  uint8_t target;
  if (!r.IntIn(target, 0, 2)) return false;
  m.target = static_cast<RpcTarget>(target);
  return true;
}
bool EnumTarget(Writer& w, const Message& m) {
  return w.IntIn(static_cast<uint8_t>(m.target), 0, 2);
}
bool EnumKind(Reader& r, Message& m) {
  uint8_t kind;
  if (!r.IntIn(kind, 0, 255) || !SchemaOf(kind)) return false;
  m.requestKind = static_cast<Kind>(kind);
  return true;
}
bool EnumKind(Writer& w, const Message& m) {
  return SchemaOf(static_cast<int64_t>(m.requestKind)) &&
         w.IntIn(static_cast<uint8_t>(m.requestKind), 0, 255);
}

template <class Stream, class M>
bool Serialize(Stream& s, M& m, Field field, DecodeScratch& scratch) {
  switch (field) {
    case Version:
      return s.IntIn(m.version, 0, UINT32_MAX);
    case AppId:
      return s.Str(m.appId, kMaxNameBytes);
    case AppVersion:
      return s.Str(m.appVersion, kMaxNameBytes);
    case Region:
      return s.Str(m.region, kMaxNameBytes);
    case Token:
      return s.Str(m.token, kMaxTokenBytes);
    case Name:
      return s.Str(m.name, kMaxNameBytes);
    case Visible:
      return s.Bool(m.visible);
    case Open:
      return s.Bool(m.open);
    case Flag:
      return s.Bool(m.flag);
    case MaxPlayers:
      return s.IntIn(m.maxPlayers, 0, 255);
    case Actor:
      return s.IntIn(m.actor, 1, INT32_MAX);
    case Sender:
      return s.IntIn(m.actor, 0, INT32_MAX);
    case Master:
      return s.IntIn(m.master, 0, INT32_MAX);
    case Actors:
      return ListActors(s, m, scratch);
    case RequestKind:
      return EnumKind(s, m);
    case Code:
      return s.IntIn(m.code, INT16_MIN, INT16_MAX);
    case Cause:
      return s.IntIn(m.cause, 0, 255);
    case Text:
      return s.Str(m.text, kMaxTextBytes);
    case Url:
      return s.Str(m.text, kMaxPathBytes);
    case Claim:
      return s.Str(m.claim, kMaxClaimBytes);
    case ViewId:
      return s.IntIn(m.viewId, 1, UINT32_MAX);
    case Method:
      return s.Str(m.method, kMaxNameBytes);
    case Target:
      return EnumTarget(s, m);
    case Args:
      return ListArgs(s, m, scratch);
    case Path:
      return s.Str(m.path, kMaxPathBytes);
    case Pose:
      for (auto& f : m.position)
        if (!s.Float(f)) return false;
      for (auto& f : m.rotation)
        if (!s.Float(f)) return false;
      return true;
    case Group:
      return s.IntIn(m.group, 0, 255);
    case SceneIndex:
      return s.IntIn(m.sceneIndex, -1, INT32_MAX);
    case Session:
      return s.Str(m.session, kMaxSessionBytes);
    case Stamp:
      return s.IntIn(m.stamp, 0, UINT32_MAX);
    case Received:
      return s.IntIn(m.received, 0, UINT32_MAX);
    case Key:
      return s.IntIn(m.key, 0, UINT32_MAX);
  }
  return false;
}

}  // namespace

std::string_view ToString(Kind kind) {
  const KindSchema* schema = SchemaOf(static_cast<int64_t>(kind));
  return schema ? schema->name : "Unknown";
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

DecodeError Decode(std::span<const uint8_t> bytes, Message& out, DecodeScratch& scratch) {
  if (bytes.size() > kMaxMessageBytes) return DecodeError::TooLarge;
  out = Message{};
  scratch.argCount = 0;
  Reader r(bytes);
  uint32_t size;
  if (!r.ArrayHeader(size) || size == 0) return DecodeError::Malformed;
  int64_t kind;
  if (!r.Int(kind)) return DecodeError::Malformed;
  const KindSchema* schema = SchemaOf(kind);
  if (!schema) return DecodeError::UnknownKind;
  out.kind = schema->kind;
  if (size != ElementCount(*schema)) return DecodeError::Malformed;
  for (Field field : schema->fields) {
    if (!Serialize(r, out, field, scratch))
      return r.overLimit ? DecodeError::OverLimit : DecodeError::Malformed;
  }
  return r.AtEnd() ? DecodeError::None : DecodeError::Malformed;
}

bool Encode(const Message& m, std::vector<uint8_t>& out) {
  out.clear();
  const KindSchema* schema = SchemaOf(static_cast<int64_t>(m.kind));
  if (!schema) return false;
  Writer w(out);
  w.ArrayHeader(ElementCount(*schema));
  w.Int(static_cast<int64_t>(m.kind));
  DecodeScratch unused;
  for (Field field : schema->fields) {
    if (!Serialize(w, m, field, unused)) {
      out.clear();
      return false;
    }
  }
  return out.size() <= kMaxMessageBytes;
}

DisconnectCause CauseFromDisconnectData(uint32_t data) {
  // ProtocolError must stay the last enumerator for this bound to hold. It is 14, so 15 or more,
  // perhaps from a newer peer, reads as ConnectionLost.
  if (data > static_cast<uint32_t>(DisconnectCause::ProtocolError)) return DisconnectCause::ConnectionLost;
  return static_cast<DisconnectCause>(data);
}

void WriteFastHeader(uint32_t key, uint8_t (&out)[kFastHeaderBytes]) {
  out[0] = kFastPositionMarker;
  for (size_t i = 0; i < 4; ++i)
    out[1 + i] = static_cast<uint8_t>(key >> (8 * i));
}

bool ReadFastDatagram(std::span<const uint8_t> datagram, uint32_t& key, std::span<const uint8_t>& message) {
  if (datagram.size() <= kFastHeaderBytes || datagram[0] != kFastPositionMarker) return false;
  key = 0;
  for (size_t i = 0; i < 4; ++i)
    key |= static_cast<uint32_t>(datagram[1 + i]) << (8 * i);
  message = datagram.subspan(kFastHeaderBytes);
  return true;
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
