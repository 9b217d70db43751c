// Positions outside ENet, at the server: peers that speak the protocol by hand, so each side of
// the exchange is seen on the wire. A player gets positions outside ENet only once it has sent one
// so (an older client never does, and keeps getting them on ENet); a datagram with another
// connection's key, or from another address, or carrying anything but a position, goes nowhere.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/position_datagrams.h"
#include "engine/net/room_protocol.h"
#include "engine/net/transport_memory.h"
#include "support/rooms_process.h"

namespace {

namespace wire = engine::net::wire;
using wire::Kind;
using wire::Message;

// What a hand-made peer got, and how.
struct Got {
  Message message;
  bool outsideEnet = false;
  uint32_t key = 0;  // of a datagram outside ENet
};

class HandPeer;
thread_local HandPeer* polling = nullptr;  // ENet's hook has no user pointer

class HandPeer {
 public:
  explicit HandPeer(int port) {
    engine::net::StartTransport();
    host_ = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
    host_->intercept = &HandPeer::Intercept;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    peer_ = enet_host_connect(host_, &address, wire::kChannelCount, 0);
  }
  ~HandPeer() { enet_host_destroy(host_); }
  HandPeer(const HandPeer&) = delete;
  HandPeer& operator=(const HandPeer&) = delete;

  // Connects, says Hello, and creates or joins `room`; the key the server gave (0: none).
  bool Enter(const std::string& room, bool create) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!connected_ && std::chrono::steady_clock::now() < until)
      Next(std::chrono::milliseconds(10));
    if (!connected_) return false;
    Message hello;
    hello.kind = Kind::Hello;
    hello.version = wire::kProtocolVersion;
    hello.appId = "switchback";
    Send(hello, true);
    if (!Expect(Kind::Welcome)) return false;
    Message enter;
    enter.name = room;
    enter.kind = create ? Kind::CreateRoom : Kind::JoinRoom;
    enter.maxPlayers = 2;
    Send(enter, true);
    for (auto got = Next(); got; got = Next()) {
      if (got->message.kind == Kind::PositionKey) key_ = got->message.key;
      if (got->message.kind == Kind::Joined) return true;
    }
    return false;
  }
  uint32_t Key() const { return key_; }

  void Send(const Message& m, bool reliable) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(wire::Encode(m, bytes));
    enet_peer_send(peer_, reliable ? wire::kReliableChannel : wire::kPositionChannel,
                   enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
    enet_host_flush(host_);
  }
  void SendBytes(const std::vector<uint8_t>& bytes) {
    enet_peer_send(peer_, wire::kPositionChannel, enet_packet_create(bytes.data(), bytes.size(), 0));
    enet_host_flush(host_);
  }
  // A datagram outside ENet from this peer's own socket.
  void SendOutsideEnet(const Message& m, uint32_t key) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(wire::Encode(m, bytes));
    engine::net::SendPositionDatagram(host_->socket, peer_->address, key, bytes);
  }
  static std::vector<uint8_t> Datagram(const Message& m, uint32_t key) {
    uint8_t header[wire::kFastHeaderBytes];
    wire::WriteFastHeader(key, header);
    std::vector<uint8_t> bytes;
    wire::Encode(m, bytes);
    bytes.insert(bytes.begin(), std::begin(header), std::end(header));
    return bytes;
  }

  // The next message, whichever way it came, within `wait`.
  std::optional<Got> Next(std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (inbox_.empty() && std::chrono::steady_clock::now() < until) {
      polling = this;
      ENetEvent event;
      const int got = enet_host_service(host_, &event, 10);
      polling = nullptr;
      if (got <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
      if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      Got g;
      wire::DecodeScratch scratch;
      if (wire::Decode({event.packet->data, event.packet->dataLength}, g.message, scratch) ==
          wire::DecodeError::None)
        inbox_.push_back(Copy(g));
      enet_packet_destroy(event.packet);
    }
    if (inbox_.empty()) return std::nullopt;
    Got front = inbox_.front();
    inbox_.erase(inbox_.begin());
    return front;
  }
  // The next position to arrive, skipping anything else.
  std::optional<Got> NextPosition(std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
      auto got = Next(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()));
      if (got && got->message.kind == Kind::PositionEvent) return got;
    }
    return std::nullopt;
  }

 private:
  // Positions carry no views into the packet: a copy holds only numbers.
  static Got Copy(const Got& g) {
    Got c;
    c.message.kind = g.message.kind;
    c.message.viewId = g.message.viewId;
    c.message.stamp = g.message.stamp;
    c.message.key = g.message.key;
    c.message.actor = g.message.actor;
    c.outsideEnet = g.outsideEnet;
    c.key = g.key;
    return c;
  }
  bool Expect(Kind kind) {
    for (auto got = Next(); got; got = Next())
      if (got->message.kind == kind) return true;
    return false;
  }
  static int Intercept(ENetHost* host, ENetEvent*) {
    uint32_t key = 0;
    std::span<const uint8_t> body;
    if (!engine::net::ReceivedPositionDatagram(*host, key, body)) return 0;
    if (!polling) return 1;
    Got g;
    wire::DecodeScratch scratch;
    if (wire::Decode(body, g.message, scratch) != wire::DecodeError::None) return 1;
    g.outsideEnet = true;
    g.key = key;
    polling->inbox_.push_back(Copy(g));
    return 1;
  }

  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  uint32_t key_ = 0;
  std::vector<Got> inbox_;
};

Message PositionOf(int actor, uint32_t stamp) {
  Message m;
  m.kind = Kind::Position;
  m.viewId = (static_cast<uint32_t>(actor) << engine::net::kActorShift) | 1;
  m.stamp = stamp;
  return m;
}

TEST(PositionsOutsideEnet, TheyFlowBothWaysAndOnlyToPlayersThatSendThemSo) {
  test_support::RoomsProcess server;
  HandPeer fast(server.Port()), older(server.Port());
  ASSERT_TRUE(fast.Enter("Fast", true));
  ASSERT_TRUE(older.Enter("Fast", false));
  ASSERT_NE(fast.Key(), 0u);
  ASSERT_NE(older.Key(), fast.Key());

  // Until it has sent one outside ENet, a player gets positions on ENet.
  older.Send(PositionOf(2, 1), false);
  auto got = fast.NextPosition();
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->outsideEnet);

  // Outside ENet in; on ENet out to the player that never sends so.
  fast.SendOutsideEnet(PositionOf(1, 2), fast.Key());
  got = older.NextPosition();
  ASSERT_TRUE(got);
  EXPECT_FALSE(got->outsideEnet);
  EXPECT_EQ(got->message.stamp, 2u);

  // From now on, the others' positions reach it outside ENet, with its own key.
  older.Send(PositionOf(2, 3), false);
  got = fast.NextPosition();
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->outsideEnet);
  EXPECT_EQ(got->key, fast.Key());
  EXPECT_EQ(got->message.stamp, 3u);

  EXPECT_EQ(server.Stop(), 0);
  EXPECT_NE(server.ServiceLog().find("positions outside ENet: 1 in, 1 out, 0 refused"), std::string::npos)
      << server.ServiceLog();
}

TEST(PositionsOutsideEnet, ForeignKeysAddressesAndKindsGoNowhere) {
  test_support::RoomsProcess server;
  HandPeer a(server.Port()), b(server.Port());
  ASSERT_TRUE(a.Enter("Forged", true));
  ASSERT_TRUE(b.Enter("Forged", false));

  // Another socket (another address) with a's key; a's socket with a key nobody was given; b's
  // key from a's socket; and a remote call outside ENet with a's own key.
  const int stranger = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(stranger, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(server.Port()));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const auto forged = HandPeer::Datagram(PositionOf(1, 10), a.Key());
  sendto(stranger, forged.data(), forged.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  close(stranger);
  a.SendOutsideEnet(PositionOf(1, 11), a.Key() ^ 0x5a5a5a5au);
  a.SendOutsideEnet(PositionOf(1, 12), b.Key());
  Message call;
  call.kind = Kind::Rpc;
  call.viewId = 1;
  call.method = "Sneaky";
  call.target = engine::net::RpcTarget::Others;
  a.SendOutsideEnet(call, a.Key());
  // Then a real one: it is the only thing b gets.
  a.SendOutsideEnet(PositionOf(1, 13), a.Key());
  std::vector<uint32_t> stamps;
  for (auto got = b.Next(); got; got = b.Next(std::chrono::milliseconds(300))) {
    EXPECT_NE(got->message.kind, Kind::RpcEvent);
    if (got->message.kind == Kind::PositionEvent) stamps.push_back(got->message.stamp);
  }
  EXPECT_EQ(stamps, std::vector<uint32_t>{13});
  EXPECT_EQ(server.Stop(), 0);
  const std::string log = server.ServiceLog();
  EXPECT_NE(log.find("positions outside ENet: 2 in, 0 out, 3 refused"), std::string::npos) << log;
}

// Another encoder may write the kind wider than one byte: the position still reaches the others,
// as this server writes it.
TEST(PositionsOutsideEnet, APositionWithItsKindWrittenWideIsRelayedToo) {
  test_support::RoomsProcess server;
  HandPeer a(server.Port()), b(server.Port());
  ASSERT_TRUE(a.Enter("Wide", true));
  ASSERT_TRUE(b.Enter("Wide", false));
  const uint32_t view = (1u << engine::net::kActorShift) | 1;
  std::vector<uint8_t> wide{0x9a, 0xcc, static_cast<uint8_t>(Kind::Position), 0xce};
  for (int shift = 24; shift >= 0; shift -= 8)
    wide.push_back(static_cast<uint8_t>(view >> shift));
  wide.push_back(0x07);  // the stamp
  for (int i = 0; i < 7; ++i)
    wide.insert(wide.end(), {0xca, 0, 0, 0, 0});
  a.SendBytes(wide);
  const auto got = b.NextPosition();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->message.viewId, view);
  EXPECT_EQ(got->message.stamp, 7u);
}

TEST(PositionsOutsideEnet, TurnedOffNoKeyIsGiven) {
  test_support::RoomsProcess server(test_support::RoomsOptions{"test", "", "", {"--no-fast-positions"}});
  HandPeer peer(server.Port());
  ASSERT_TRUE(peer.Enter("Plain", true));
  EXPECT_EQ(peer.Key(), 0u);
}

}  // namespace
