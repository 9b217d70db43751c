// The wire schema: every kind survives a round trip, the bytes are plain MessagePack, and bad bytes
// are refused with a reason instead of read past.
#include <gtest/gtest.h>

#include <limits>
#include <msgpack.hpp>

#include "engine/net/room_protocol.h"

namespace {

using namespace engine::net;
using wire::DecodeError;
using wire::Kind;
using wire::Message;

// A refused encode is reported with EXPECT rather than ASSERT, since a function that returns a
// value can't use ASSERT. The caller then goes on with whatever bytes there are, and the kind's
// name in the output tells which message failed.
std::vector<uint8_t> Encoded(const Message& m) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(wire::Encode(m, bytes)) << wire::ToString(m.kind);
  return bytes;
}

// The message's args and actors are views (they accept plain arrays), so a decoded message doesn't
// own them. The caller passes in the bytes and the scratch and must keep both alive, and not
// decode into the scratch again, while it still reads the result.
Message Decoded(const std::vector<uint8_t>& bytes, wire::DecodeScratch& scratch) {
  Message m;
  EXPECT_EQ(wire::Decode(bytes, m, scratch), DecodeError::None);
  return m;
}

// One argument each of int32, float, bool and string. Both arrays stand at namespace scope because
// the messages from EveryKind only view them and are read after that function has returned.
const RpcArg kArgs[] = {int32_t{-7}, 2.5f, true, std::string("WaitingBackground")};
const int32_t kActors[] = {1, 2, 5};

// One message of every kind with every field set away from its default.
std::vector<Message> EveryKind() {
  std::vector<Message> all;
  // Returns a reference into the vector, which the next call may invalidate by growing it. Each
  // message is therefore filled in completely before the next add.
  auto add = [&](Kind kind) -> Message& {
    all.emplace_back();
    all.back().kind = kind;
    return all.back();
  };
  Message& hello = add(Kind::Hello);
  hello.version = 1, hello.appId = "switchback", hello.appVersion = "1.2", hello.region = "eu",
  hello.token = "tok", hello.session = "0123abcd";
  add(Kind::JoinRandom);
  Message& create = add(Kind::CreateRoom);
  create.name = "Room42", create.visible = false, create.open = false, create.maxPlayers = 2;
  add(Kind::JoinRoom).name = "Room7";
  add(Kind::LeaveRoom).flag = true;
  add(Kind::SetOpen).open = false;
  Message& rpc = add(Kind::Rpc);
  rpc.viewId = 55, rpc.method = "RPC_SendTimer", rpc.target = RpcTarget::MasterClient, rpc.args = kArgs;
  Message& inst = add(Kind::Instantiate);
  // The view id holds 2 in the bits from kActorShift up and 3 below them, so the round trip covers
  // an id that uses both parts.
  inst.viewId = (2u << kActorShift) | 3, inst.path = "NetworkObjects/Coin", inst.group = 4, inst.args = kArgs;
  inst.position[0] = 1.5f, inst.position[1] = 9, inst.rotation[1] = 1, inst.rotation[3] = 0;
  add(Kind::Destroy).viewId = 1234567;
  Message& load = add(Kind::LoadScene);
  load.sceneIndex = 7;
  // LoadScene is listed twice because it names its scene either by index or by path, and each form
  // has to survive with the other field left at its default.
  Message& loadByName = add(Kind::LoadScene);
  loadByName.path = "GameScene";
  Message& pos = add(Kind::Position);
  // 4000000000 is above the int32 maximum of 2147483647, so the stamp comes back intact only if it
  // is handled as unsigned all the way.
  pos.viewId = 99, pos.position[2] = -3, pos.stamp = 4000000000u;
  Message& welcome = add(Kind::Welcome);
  welcome.region = "local", welcome.session = "feedbeef";
  Message& refused = add(Kind::Refused);
  refused.cause = static_cast<uint8_t>(DisconnectCause::AuthRejected), refused.text = "no";
  Message& joined = add(Kind::Joined);
  joined.name = "R", joined.open = false, joined.maxPlayers = 3, joined.actor = 2, joined.master = 1;
  joined.actors = kActors;
  Message& failed = add(Kind::RoomFailed);
  failed.requestKind = Kind::CreateRoom, failed.code = ErrorCode::kNameTaken, failed.text = "taken";
  add(Kind::PlayerEntered).actor = 3;
  Message& left = add(Kind::PlayerLeft);
  left.actor = 3, left.flag = true;
  add(Kind::MasterSwitched).actor = 2;
  add(Kind::OpenChanged).open = false;
  Message& event = add(Kind::RpcEvent);
  event.actor = 2, event.viewId = 55, event.method = "PauseOn", event.args = kArgs;
  Message& made = add(Kind::Instantiated);
  made.actor = 1, made.viewId = (1u << kActorShift) | 9, made.path = "NetworkObjects/NetworkPlayer";
  made.position[1] = 9, made.group = 1;
  add(Kind::Destroyed).viewId = 77;
  Message& scene = add(Kind::SceneLoaded);
  scene.sceneIndex = 7;
  Message& moved = add(Kind::PositionEvent);
  moved.viewId = 5, moved.position[0] = 0.25f, moved.stamp = 17;
  Message& redirect = add(Kind::Redirect);
  redirect.text = "udp://127.0.0.1:7001", redirect.name = "Room1";
  add(Kind::LeftRoom);
  add(Kind::PositionKey).key = 0xdeadbeef;
  return all;
}

// Compares every field whatever the kind, not just those the kind carries. A field that is not
// sent must therefore come back at its default, which also catches a decoder that writes a value
// into the wrong field.
void ExpectSame(const Message& a, const Message& b) {
  const std::string kind(wire::ToString(a.kind));
  EXPECT_EQ(a.kind, b.kind) << kind;
  EXPECT_EQ(a.version, b.version) << kind;
  EXPECT_EQ(a.appId, b.appId) << kind;
  EXPECT_EQ(a.appVersion, b.appVersion) << kind;
  EXPECT_EQ(a.region, b.region) << kind;
  EXPECT_EQ(a.token, b.token) << kind;
  EXPECT_EQ(a.session, b.session) << kind;
  EXPECT_EQ(a.stamp, b.stamp) << kind;
  EXPECT_EQ(a.key, b.key) << kind;
  EXPECT_EQ(a.name, b.name) << kind;
  EXPECT_EQ(a.visible, b.visible) << kind;
  EXPECT_EQ(a.open, b.open) << kind;
  EXPECT_EQ(a.flag, b.flag) << kind;
  EXPECT_EQ(a.maxPlayers, b.maxPlayers) << kind;
  EXPECT_EQ(a.actor, b.actor) << kind;
  EXPECT_EQ(a.master, b.master) << kind;
  // The form of std::equal that takes both ends also compares the lengths, so a shorter or longer
  // list fails instead of being read past its end. The args below are compared the same way.
  EXPECT_TRUE(std::equal(a.actors.begin(), a.actors.end(), b.actors.begin(), b.actors.end())) << kind;
  EXPECT_EQ(a.code, b.code) << kind;
  EXPECT_EQ(a.cause, b.cause) << kind;
  EXPECT_EQ(a.text, b.text) << kind;
  EXPECT_EQ(a.viewId, b.viewId) << kind;
  EXPECT_EQ(a.method, b.method) << kind;
  EXPECT_EQ(a.target, b.target) << kind;
  EXPECT_TRUE(std::equal(a.args.begin(), a.args.end(), b.args.begin(), b.args.end())) << kind;
  EXPECT_EQ(a.path, b.path) << kind;
  // Exact comparison is right here: the values travel as floats and no arithmetic is done on them.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(a.position[i], b.position[i]) << kind;
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(a.rotation[i], b.rotation[i]) << kind;
  EXPECT_EQ(a.group, b.group) << kind;
  EXPECT_EQ(a.sceneIndex, b.sceneIndex) << kind;
  // requestKind is the one field compared conditionally, as it is only meaningful in a RoomFailed
  // message.
  if (a.kind == Kind::RoomFailed) {
    EXPECT_EQ(a.requestKind, b.requestKind);
  }
}

TEST(RoomProtocol, EveryKindSurvivesARoundTrip) {
  // One scratch serves all the kinds in turn, so anything left over from an earlier message, such
  // as the Rpc's arguments, would show up as a difference in a later one.
  wire::DecodeScratch scratch;
  for (const Message& m : EveryKind()) {
    // Kept in a named variable so that the bytes outlive the comparison on the next line.
    const auto bytes = Encoded(m);
    ExpectSame(m, Decoded(bytes, scratch));
    // Position and PositionEvent are the only kinds expected on the position channel; every other
    // kind must map to the reliable one.
    EXPECT_EQ(wire::ChannelOf(m.kind), m.kind == Kind::Position || m.kind == Kind::PositionEvent
                                           ? wire::kPositionChannel
                                           : wire::kReliableChannel);
  }
}

TEST(RoomProtocol, WholeValuedFloatsStayFloats) {
  // 10.0f and int32 10 have the same value but different types, and the receiver must be able to
  // tell them apart. 5.7e11f is whole-valued too, yet far outside the int32 range.
  const RpcArg args[] = {10.0f, 5.7e11f, 0.0f, int32_t{10}};
  Message rpc;
  rpc.kind = Kind::Rpc;
  rpc.viewId = 55;
  rpc.method = "RPC_SendTimer";
  rpc.args = args;
  wire::DecodeScratch scratch;
  const auto bytes = Encoded(rpc);
  const Message back = Decoded(bytes, scratch);
  ASSERT_EQ(back.args.size(), 4u);
  // std::get throws if the argument holds another type, so a 10.0f that came back as an integer
  // fails the test even though the numbers are equal.
  EXPECT_EQ(std::get<float>(back.args[0]), 10.0f);
  EXPECT_EQ(std::get<float>(back.args[1]), 5.7e11f);
  EXPECT_EQ(std::get<float>(back.args[2]), 0.0f);
  EXPECT_EQ(std::get<int32_t>(back.args[3]), 10);
}

TEST(RoomProtocol, TheBytesArePlainMessagePackArraysLedByTheKind) {
  for (const Message& m : EveryKind()) {
    const auto bytes = Encoded(m);
    // Unpacked with msgpack-c instead of wire::Decode, so a mistake shared by our encoder and
    // decoder can't hide here.
    const auto handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const msgpack::object& root = handle.get();
    ASSERT_EQ(root.type, msgpack::type::ARRAY) << wire::ToString(m.kind);
    // ASSERT, because the next line reads element 0 and an empty array has none.
    ASSERT_GE(root.via.array.size, 1u);
    EXPECT_EQ(root.via.array.ptr[0].as<int>(), static_cast<int>(m.kind));
  }
}

TEST(RoomProtocol, OtherEncodersIntegerAndFloatWidthsAreRead) {
  // An Rpc packed by msgpack-c with a 64-bit view id, a double and a negative int argument.
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> pk(buffer);
  // Five elements: the kind (7, Rpc), the view id, the method, the target and the nested array of
  // arguments.
  pk.pack_array(5);
  pk.pack_uint64(7);
  pk.pack_uint64(55);
  pk.pack(std::string("Note"));
  pk.pack_int64(0);
  pk.pack_array(3);
  // 0.5 is exact in both float64 and float32, so the comparison below can ask for equality after
  // the narrowing.
  pk.pack_double(0.5);
  // -300 doesn't fit in one signed byte (the least is -128), so this covers a negative integer of
  // more than one byte.
  pk.pack_int64(-300);
  pk.pack(std::string("x"));
  Message m;
  wire::DecodeScratch scratch;
  ASSERT_EQ(wire::Decode({reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size()}, m, scratch),
            DecodeError::None);
  EXPECT_EQ(m.viewId, 55u);
  ASSERT_EQ(m.args.size(), 3u);
  EXPECT_EQ(std::get<float>(m.args[0]), 0.5f);
  EXPECT_EQ(std::get<int32_t>(m.args[1]), -300);
  EXPECT_EQ(std::get<std::string>(m.args[2]), "x");
}

TEST(RoomProtocol, BadBytesAreRefusedWithAReason) {
  Message join;
  join.kind = Kind::JoinRoom;
  join.name = "Room1";
  // The next two cases each differ from this valid message by a single byte, one removed and one
  // added at the end, so the length is their only fault.
  auto good = Encoded(join);
  auto cut = good;
  cut.pop_back();
  auto extra = good;
  extra.push_back(0x00);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    DecodeError error;
  };
  // In the two "length past the end" cases the header announces 0xffffffff, or 4294967295, bytes
  // or elements that the packet doesn't hold, so the length has to be checked against what is
  // left. The max players case carries 0x01 0x00 as a 16-bit number, 1 * 256 + 0 = 256, one more
  // than a byte can hold. The last case starts like "empty array" but must report TooLarge, so the
  // size check comes before any complaint about the content.
  const std::vector<Case> cases = {
      {"empty", {}, DecodeError::Malformed},
      {"not an array", {0xa1, 'x'}, DecodeError::Malformed},
      {"empty array", {0x90}, DecodeError::Malformed},
      {"unknown kind", {0x91, 0x0c}, DecodeError::UnknownKind},
      {"kind not a number", {0x91, 0xa1, 'x'}, DecodeError::Malformed},
      {"a field short", {0x91, 0x04}, DecodeError::Malformed},
      {"cut inside a text", cut, DecodeError::Malformed},
      {"bytes after the array", extra, DecodeError::Malformed},
      {"wrong field type", {0x92, 0x05, 0x01}, DecodeError::Malformed},
      {"text length past the end", {0x93, 0x04, 0xdb, 0xff, 0xff, 0xff, 0xff}, DecodeError::Malformed},
      {"array length past the end", {0xdd, 0xff, 0xff, 0xff, 0xff}, DecodeError::Malformed},
      {"view id 0", {0x92, 0x09, 0x00}, DecodeError::Malformed},
      {"view id negative", {0x92, 0x09, 0xff}, DecodeError::Malformed},
      {"rpc target 3", {0x95, 0x07, 0x01, 0xa1, 'm', 0x03, 0x90}, DecodeError::Malformed},
      {"max players 256", {0x95, 0x03, 0xa1, 'r', 0xc3, 0xc3, 0xcd, 0x01, 0x00}, DecodeError::Malformed},
      {"too large", std::vector<uint8_t>(wire::kMaxMessageBytes + 1, 0x90), DecodeError::TooLarge},
  };
  // Shared by all cases, so a refused message must not leave the scratch in a state that changes
  // the next answer.
  wire::DecodeScratch scratch;
  for (const auto& c : cases) {
    Message m;
    EXPECT_EQ(wire::Decode(c.bytes, m, scratch), c.error) << c.what;
  }
}

TEST(RoomProtocol, LimitsHoldOnBothSides) {
  std::vector<uint8_t> bytes;
  const std::string longName(wire::kMaxNameBytes + 1, 'n');
  Message create;
  create.kind = Kind::CreateRoom;
  create.name = longName;
  EXPECT_FALSE(wire::Encode(create, bytes));
  // Parentheses, not braces: this makes kMaxArgs + 1 copies of the argument, one more than a call
  // may carry.
  RpcArgs many(wire::kMaxArgs + 1, RpcArg(int32_t{1}));
  Message rpc;
  rpc.kind = Kind::Rpc;
  rpc.viewId = 1;
  rpc.method = "m";
  rpc.args = many;
  EXPECT_FALSE(wire::Encode(rpc, bytes));
  // A decoder refuses the same when another encoder sent it, and takes a text exactly at its limit:
  // each case is a whole, well-formed message whose only fault can be one text's length.
  struct Case {
    const char* what;
    uint8_t kind;
    size_t limit;
    // Counted from 0 and without the leading kind, so field 0 is array element 1.
    int textField;   // which of the kind's fields carries the text under test
    int fieldCount;  // the kind's fields
  };
  const Case cases[] = {
      {"room name (JoinRoom)", 4, wire::kMaxNameBytes, 0, 3},
      {"seat claim (JoinRoom)", 4, wire::kMaxClaimBytes, 1, 3},
      {"room ticket (Hello)", 1, wire::kMaxTokenBytes, 4, 6},
      {"session to resume (Hello)", 1, wire::kMaxSessionBytes, 5, 6},
      {"failure text (RoomFailed)", 35, wire::kMaxTextBytes, 2, 3},
  };
  for (const auto& c : cases) {
    // The limit itself must be taken and one byte more refused, which pins the boundary exactly.
    for (size_t length : {c.limit, c.limit + 1}) {
      msgpack::sbuffer buffer;
      msgpack::packer<msgpack::sbuffer> pk(buffer);
      // One more than the field count, for the kind in front. The ticket case, for example, packs
      // 7 elements: kind 1, the protocol version, three empty texts, the ticket as field 4 and an
      // empty session.
      pk.pack_array(static_cast<uint32_t>(c.fieldCount + 1));
      pk.pack_uint8(c.kind);
      // Every field other than the one under test gets a valid value of its own type. Otherwise
      // the decoder could refuse the message for another reason and the length would go untested.
      for (int field = 0; field < c.fieldCount; ++field) {
        if (field == c.textField) {
          pk.pack(std::string(length, 'n'));
        } else if (c.kind == 1 && field == 0) {
          pk.pack_uint32(wire::kProtocolVersion);
        } else if (c.kind == 35 && field == 0) {
          pk.pack_uint8(static_cast<uint8_t>(Kind::JoinRoom));
        } else if (c.kind == 4 && field == 2) {
          pk.pack_uint32(0);  // the stream count
        } else if (c.kind == 35 && field == 1) {
          pk.pack_int16(ErrorCode::kRoomFull);
        } else {
          pk.pack(std::string());
        }
      }
      Message m;
      wire::DecodeScratch scratch;
      // An overlong text has an error of its own, OverLimit, apart from the Malformed given for
      // broken bytes.
      const DecodeError expected = length > c.limit ? DecodeError::OverLimit : DecodeError::None;
      EXPECT_EQ(wire::Decode({reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size()}, m, scratch),
                expected)
          << c.what << " of " << length << " bytes";
    }
  }
}

TEST(RoomProtocol, NonFiniteFloatsAreRefusedEitherWay) {
  const float kinds[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (float bad : kinds) {
    // In a position, and as a remote-call argument, from our encoder...
    Message pos;
    pos.kind = Kind::Position;
    pos.viewId = 7;
    pos.position[1] = bad;
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(wire::Encode(pos, bytes)) << bad;
    const RpcArg args[] = {bad};
    Message rpc;
    rpc.kind = Kind::Rpc;
    rpc.viewId = 55;
    rpc.method = "m";
    rpc.args = args;
    EXPECT_FALSE(wire::Encode(rpc, bytes)) << bad;
    // ...and from another one, as float32 and as float64.
    for (bool wide : {false, true}) {
      msgpack::sbuffer buffer;
      msgpack::packer<msgpack::sbuffer> pk(buffer);
      // Ten elements: the kind, the view id, the stamp and seven floats, three of position
      // followed by four of rotation.
      pk.pack_array(10);
      pk.pack_uint8(static_cast<uint8_t>(Kind::Position));
      pk.pack_uint32(7);
      pk.pack_uint32(0);
      for (int i = 0; i < 7; ++i) {
        // Index 1 is position[1], the same component the encoder was given above; the other six
        // are zero so that only this one can be at fault.
        const float value = i == 1 ? bad : 0.0f;
        if (wide) {
          pk.pack_double(value);
        } else {
          pk.pack_float(value);
        }
      }
      Message m;
      wire::DecodeScratch scratch;
      EXPECT_EQ(wire::Decode({reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size()}, m, scratch),
                DecodeError::Malformed)
          << bad << (wide ? " as float64" : " as float32");
    }
  }
  // A double too large for a float is not a float either.
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> pk(buffer);
  pk.pack_array(5);
  pk.pack_uint8(static_cast<uint8_t>(Kind::Rpc));
  pk.pack_uint32(55);
  pk.pack(std::string("m"));
  pk.pack_uint8(0);
  pk.pack_array(1);
  // The largest float is about 3.4e38, so 1e300 is finite as a double but has no float value. It
  // must be refused like an infinity, not narrowed into one.
  pk.pack_double(1e300);
  Message m;
  wire::DecodeScratch scratch;
  EXPECT_EQ(wire::Decode({reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size()}, m, scratch),
            DecodeError::Malformed);
}

TEST(RoomProtocol, ServerAddresses) {
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    uint16_t port;
  };
  // Both a host and a port are required, and the port must be a number from 1 to 65535 with
  // nothing after it: 0, 65536 and "70x" each break one part of that. A host name is handed back
  // as written.
  const Case cases[] = {
      {"udp://127.0.0.1:7000", true, "127.0.0.1", 7000},
      {"udp://rooms.example:1", true, "rooms.example", 1},
      {"udp://127.0.0.1", false, "", 0},
      {"udp://:7000", false, "", 0},
      {"tcp://127.0.0.1:7000", false, "", 0},
      {"udp://127.0.0.1:0", false, "", 0},
      {"udp://127.0.0.1:65536", false, "", 0},
      {"udp://127.0.0.1:70x", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string host;
    uint16_t port = 0;
    EXPECT_EQ(wire::ParseUrl(c.url, host, port), c.ok) << c.url;
    // Host and port are only checked after a success; what a refused address leaves in them is not
    // part of the contract tested here.
    if (c.ok) {
      EXPECT_EQ(host, c.host);
      EXPECT_EQ(port, c.port);
    }
  }
}

TEST(RoomProtocol, DisconnectDataCarriesTheCause) {
  EXPECT_EQ(wire::CauseFromDisconnectData(wire::DisconnectData(DisconnectCause::RateLimited)),
            DisconnectCause::RateLimited);
  // A number that stands for no known cause reads as a lost connection instead of being cast to an
  // invalid enum value.
  EXPECT_EQ(wire::CauseFromDisconnectData(9999), DisconnectCause::ConnectionLost);
}

// A position outside ENet carries its connection's key before the message; nothing else, an ENet
// datagram above all, reads as one.
TEST(RoomProtocol, PositionDatagramsOutsideEnet) {
  Message pos;
  pos.kind = Kind::Position, pos.viewId = 7, pos.stamp = 12;
  uint8_t header[wire::kFastHeaderBytes];
  // Four different bytes, so a writer and a reader that disagree on the byte order can't agree on
  // the key by chance.
  wire::WriteFastHeader(0x01020304u, header);
  std::vector<uint8_t> datagram(std::begin(header), std::end(header));
  const auto message = Encoded(pos);
  datagram.insert(datagram.end(), message.begin(), message.end());
  uint32_t key = 0;
  // A view into the datagram, which must therefore outlive it.
  std::span<const uint8_t> body;
  ASSERT_TRUE(wire::ReadFastDatagram(datagram, key, body));
  EXPECT_EQ(key, 0x01020304u);
  wire::DecodeScratch scratch;
  // The temporary vector lives until the end of the whole statement, so the decoded message may
  // still refer to it while ExpectSame runs.
  ExpectSame(pos, Decoded(std::vector<uint8_t>(body.begin(), body.end()), scratch));

  const std::vector<uint8_t> enetConnect{0x8f, 0xff, 0x12, 0x34, 0x82, 0xff};  // peer 0xfff, sent time
  // The right header with no message behind it is refused as well, so a successful read promises
  // more than a key.
  const std::vector<uint8_t> headerOnly(std::begin(header), std::end(header));
  for (const auto& other : {enetConnect, headerOnly, std::vector<uint8_t>{}})
    EXPECT_FALSE(wire::ReadFastDatagram(other, key, body));
}

}  // namespace
