// The server faces the internet: sizes, rates, who may do what, bad bytes and strangers' handshakes.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include "engine/net/room_protocol.h"
#include "engine/net/transport_memory.h"
#include "support/connect_flood.h"
#include "support/room_test_client.h"
#include "support/rooms_process.h"

namespace {

using engine::net::DisconnectCause;
using engine::net::RpcArg;
using engine::net::RpcTarget;
using test_support::PollFor;
using test_support::PollUntil;
using test_support::RecordingClient;
namespace wire = engine::net::wire;

// Starts a rooms server for each test and pushes at its limits: message rate and size, rights over
// rooms and views, connections per address, idle time and the handshake. InRoom puts recording
// clients into a room, and PollUntil drives the clients from All together, so that answers arrive
// while a test waits. Messages a normal client would not send go out raw, and RawPeer talks bare
// ENet where the handshake itself is tested. Several tests send a marker call through CallReaches,
// then stop the server and look for its drop count in the log.
class Limits : public ::testing::Test {
 protected:
  // A subclass that passes its own flags replaces these defaults entirely; nothing is merged, so
  // TightLimits runs without the rate and burst given here.
  explicit Limits(std::vector<std::string> flags = {"--max-rate", "50", "--burst", "100"})
      : server_(test_support::RoomsOptions{"test", "", "", std::move(flags)}) {}

  // Tries to join first and creates the room only when that fails, so the first caller becomes the
  // master (actor 1) and later callers take the seats after it. The room has 4 seats. The
  // reference stays valid when more players are added, because the vector holds pointers and only
  // those move. Checks are EXPECT since ASSERT cannot be used in a function that returns a value.
  RecordingClient& InRoom(const std::string& room = "Limits") {
    players_.push_back(std::make_unique<RecordingClient>());
    RecordingClient& p = *players_.back();
    EXPECT_TRUE(p.client.Connect(p.Settings(server_.Url())));
    EXPECT_TRUE(PollUntil(All(), [&] { return p.connected == 1; }));
    p.client.JoinRoom(room);
    // Waiting for either outcome lets the first player go on to create the room as soon as the
    // join is refused, without running into the timeout.
    EXPECT_TRUE(PollUntil(All(), [&] { return p.joined == 1 || !p.joinFailures.empty(); }));
    if (p.joined == 0) {
      engine::net::RoomOptions options;
      options.maxPlayers = 4;
      p.client.CreateRoom(room, options);
      EXPECT_TRUE(PollUntil(All(), [&] { return p.joined == 1; }));
    }
    return p;
  }
  // Built anew at each use, so players added since the last wait are polled too. The pointers are
  // borrowed from players_.
  std::vector<engine::net::RoomClient*> All() {
    std::vector<engine::net::RoomClient*> all;
    for (auto& p : players_)
      all.push_back(&p->client);
    return all;
  }
  // A remote call from `from` reaches `to` (the room still works for them).
  bool CallReaches(RecordingClient& from, RecordingClient& to, const std::string& method) {
    // View 1 is only a carrier here; the call is recognised by its method name, so a test that
    // uses this twice for the same receiver needs different names.
    from.client.SendRpc(1, method, RpcTarget::Others, {});
    return PollUntil(All(), [&] {
      for (const auto& call : to.calls)
        if (call.method == method) return true;
      return false;
    });
  }

  // Declared before players_ and therefore destroyed after it: the clients go away while their
  // server still runs.
  test_support::RoomsProcess server_;
  std::vector<std::unique_ptr<RecordingClient>> players_;
};

TEST_F(Limits, AFloodGetsThePeerDisconnectedWhileTheOthersCarryOn) {
  RecordingClient& master = InRoom();
  RecordingClient& flooder = InRoom();
  RecordingClient& bystander = InRoom();
  // 400 calls are queued without a poll in between, four times the burst of 100, so the allowance
  // runs out however quickly the server reads them.
  for (int i = 0; i < 400; ++i)
    flooder.client.SendRpc(1, "Spam", RpcTarget::Others, {});
  ASSERT_TRUE(PollUntil(All(), [&] { return !flooder.disconnects.empty(); }));
  EXPECT_EQ(flooder.disconnects.front(), DisconnectCause::RateLimited);
  EXPECT_EQ(flooder.client.LastDisconnectCause(), DisconnectCause::RateLimited);
  EXPECT_FALSE(flooder.client.LastDisconnectMessage().empty());
  // The flooder must be gone from the room in the master's view before the marker is sent; the
  // call then shows that the room outlived the disconnect.
  ASSERT_TRUE(PollUntil(All(), [&] { return master.playersLeft.size() == 1; }));
  EXPECT_TRUE(CallReaches(master, bystander, "StillHere"));
  EXPECT_TRUE(master.client.InRoom());
  EXPECT_TRUE(bystander.client.InRoom());
}

TEST_F(Limits, AnOversizedMessageGetsThePeerDisconnectedWhileTheOthersCarryOn) {
  RecordingClient& master = InRoom();
  RecordingClient& sender = InRoom();
  // One byte over the limit is the smallest size that has to be refused, so this also catches a
  // comparison that is off by one.
  std::vector<uint8_t> big(wire::kMaxMessageBytes + 1, 0x90);
  ASSERT_TRUE(sender.client.SendRawForTesting(big));
  ASSERT_TRUE(PollUntil(All(), [&] { return !sender.disconnects.empty(); }));
  EXPECT_EQ(sender.disconnects.front(), DisconnectCause::MessageTooLarge);
  // A newcomer, rather than a player who was already there, shows that the server still takes
  // connections and still has the room.
  RecordingClient& late = InRoom();
  EXPECT_TRUE(CallReaches(master, late, "AfterTheBigOne"));
}

TEST_F(Limits, TheClientRefusesToSendWhatIsOverTheLimits) {
  RecordingClient& player = InRoom();
  // Each of the two calls breaks one limit by a single byte: here the text of an argument, below
  // the name of the method. SendRpc reports it by returning false, and nothing is polled, so the
  // verdict is the client's own.
  const RpcArg tooLong[] = {std::string(wire::kMaxTextBytes + 1, 'x')};
  EXPECT_FALSE(player.client.SendRpc(1, "Long", RpcTarget::Others, tooLong));
  EXPECT_FALSE(player.client.SendRpc(1, std::string(wire::kMaxNameBytes + 1, 'm'), RpcTarget::Others, {}));
  EXPECT_TRUE(player.client.InRoom());
}

TEST_F(Limits, MalformedAndUnknownMessagesAreDroppedAndCounted) {
  RecordingClient& master = InRoom();
  RecordingClient& other = InRoom();
  const std::vector<std::vector<uint8_t>> junk = {
      {},                       // empty
      {0xc1},                   // a byte MessagePack never uses
      {0x92, 0x07},             // an Rpc cut short
      {0x91, 0x7f},             // an unknown kind
      {0x93, 0x04, 0xa1, 'x'},  // JoinRoom with one field too many (cut)
      {0xa3, 'a', 'b', 'c'},    // not an array
      {0x92, 0x20, 0xa1, 'r'},  // a server's message (Welcome) from a client
  };
  // The raw send must succeed even for the empty message, or the count of drops expected below
  // would not match the list.
  for (const auto& bytes : junk)
    ASSERT_TRUE(other.client.SendRawForTesting(bytes));
  EXPECT_TRUE(CallReaches(other, master, "AfterJunk"));
  // Bad messages cost the sender nothing but the messages themselves; an oversized one or a flood
  // ends the connection instead.
  EXPECT_TRUE(other.disconnects.empty());
  // The server is stopped before its log is read, so the closing counts are there. With seven
  // entries the text sought is "dropped 7,": the comma keeps 70 from matching and the word before
  // it keeps out 17.
  EXPECT_EQ(server_.Stop(), 0);
  EXPECT_NE(server_.ServiceLog().find("dropped " + std::to_string(junk.size()) + ","), std::string::npos)
      << server_.ServiceLog();
}

TEST_F(Limits, OnlyTheRoomMasterMayCloseTheRoomOrLoadAScene) {
  RecordingClient& master = InRoom();
  RecordingClient& guest = InRoom();
  guest.client.CurrentRoom()->SetIsOpen(false);  // refused locally: not the master
  EXPECT_TRUE(guest.client.CurrentRoom()->IsOpen());
  // The same requests sent anyway are refused by the server.
  std::vector<uint8_t> bytes;
  wire::Message close;
  // Encoded by hand because the client's own SetIsOpen has just declined to send this for a guest;
  // only a raw message puts the server's check to the test.
  close.kind = wire::Kind::SetOpen;
  close.open = false;
  ASSERT_TRUE(wire::Encode(close, bytes));
  ASSERT_TRUE(guest.client.SendRawForTesting(bytes));
  wire::Message load;
  load.kind = wire::Kind::LoadScene;
  load.sceneIndex = 7;
  ASSERT_TRUE(wire::Encode(load, bytes));
  ASSERT_TRUE(guest.client.SendRawForTesting(bytes));
  EXPECT_TRUE(CallReaches(guest, master, "Marker"));
  // The room is still open: a third player gets in.
  RecordingClient& third = InRoom();
  EXPECT_EQ(third.joined, 1);
  EXPECT_TRUE(master.client.CurrentRoom()->IsOpen());

  // The master may: the room closes for newcomers.
  master.client.CurrentRoom()->SetIsOpen(false);
  // Once the guest sees the room closed, the server has handled the master's request, so the
  // newcomer's join below cannot overtake it.
  ASSERT_TRUE(PollUntil(All(), [&] { return !guest.client.CurrentRoom()->IsOpen(); }));
  // InRoom would answer the refused join by trying to create the room, so this player is connected
  // and sent to the door by hand.
  players_.push_back(std::make_unique<RecordingClient>());
  RecordingClient& late = *players_.back();
  late.client.Connect(late.Settings(server_.Url()));
  ASSERT_TRUE(PollUntil(All(), [&] { return late.connected == 1; }));
  late.client.JoinRoom("Limits");
  ASSERT_TRUE(PollUntil(All(), [&] { return !late.joinFailures.empty(); }));
  EXPECT_EQ(late.joinFailures.front(), engine::net::ErrorCode::kRoomClosed);
  // The guest's close and scene load were refused (and counted), nothing else was.
  EXPECT_EQ(server_.Stop(), 0);
  EXPECT_NE(server_.ServiceLog().find("dropped 2,"), std::string::npos) << server_.ServiceLog();
}

TEST_F(Limits, APeerMayMakeMoveOrDestroyOnlyViewsItOwns) {
  RecordingClient& master = InRoom();
  RecordingClient& guest = InRoom();
  std::vector<uint8_t> bytes;
  wire::Message destroy;
  destroy.kind = wire::Kind::Destroy;
  // A view id carries its owner's actor number above kActorShift and a number of its own below it.
  // Actor 1's first view is therefore (1 << kActorShift) | 1, while a small id such as 55 has no
  // actor part and is a scene view.
  destroy.viewId = (1u << engine::net::kActorShift) | 1;  // the master's (actor 1)
  ASSERT_TRUE(wire::Encode(destroy, bytes));
  ASSERT_TRUE(guest.client.SendRawForTesting(bytes));
  // Objects made under the master's actor number, or as a scene view, are not made for anyone.
  for (uint32_t viewId : {(1u << engine::net::kActorShift) | 2, 55u}) {
    wire::Message instantiate;
    instantiate.kind = wire::Kind::Instantiate;
    instantiate.viewId = viewId;
    instantiate.path = "NetworkObjects/Coin";
    ASSERT_TRUE(wire::Encode(instantiate, bytes));
    ASSERT_TRUE(guest.client.SendRawForTesting(bytes));
  }
  // Positions of a view of actor 1 and of a scene view from a non-master go nowhere.
  guest.client.SendPosition((1u << engine::net::kActorShift) | 1, {1, 2, 3}, {});
  guest.client.SendPosition(55, {1, 2, 3}, {});
  EXPECT_TRUE(CallReaches(guest, master, "Marker"));
  // Counted after the marker has arrived, so the 200 ms that follow would show anything still
  // trailing behind it. What might have come before the marker is covered by the drop count.
  const auto received = master.client.Stats().messagesReceived;
  PollFor(All(), std::chrono::milliseconds(200));
  EXPECT_EQ(master.client.Stats().messagesReceived, received);
  EXPECT_EQ(server_.Stop(), 0);
  // Five drops: one destroy, two instantiates and two positions. The marker call is not among
  // them.
  EXPECT_NE(server_.ServiceLog().find("dropped 5,"), std::string::npos) << server_.ServiceLog();
}

// A peer that speaks ENet but not our handshake.
class RawPeer {
 public:
  explicit RawPeer(int port) {
    engine::net::StartTransport();  // ENet's allocator is the pool's, as in the client
    // A null address makes a host that only connects out; it has one peer, and the zeros leave
    // bandwidth unlimited.
    host_ = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    // This only starts the connection. Nothing completes until the host is serviced, so
    // WaitConnected has to come before Send.
    peer_ = enet_host_connect(host_, &address, wire::kChannelCount, 0);
  }
  ~RawPeer() { enet_host_destroy(host_); }
  // Looks at a single event within 3 seconds, and that event has to be the connect.
  bool WaitConnected() {
    ENetEvent event;
    return enet_host_service(host_, &event, 3000) > 0 && event.type == ENET_EVENT_TYPE_CONNECT;
  }
  void Send(const wire::Message& m) {
    std::vector<uint8_t> bytes;
    wire::Encode(m, bytes);
    // ENet takes over the packet once it is queued. The flush puts it on the wire now, since no
    // loop is servicing this host in the background.
    enet_peer_send(peer_, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(host_);
  }
  // Waits for the disconnect; the cause it carried, and the Refused text when one came first.
  DisconnectCause WaitRefusal(std::string& text) {
    ENetEvent event;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Services the host in steps of up to 50 ms for at most 5 seconds. None comes back when no
    // disconnect arrived, which fails the callers' comparison with a real cause.
    while (std::chrono::steady_clock::now() < until) {
      if (enet_host_service(host_, &event, 50) <= 0) continue;
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        wire::Message m;
        wire::DecodeScratch scratch;
        if (wire::Decode({event.packet->data, event.packet->dataLength}, m, scratch) ==
                wire::DecodeError::None &&
            m.kind == wire::Kind::Refused)
          text.assign(m.text);
        enet_packet_destroy(event.packet);
      } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        // ENet carries one 32-bit number with a disconnect, and the server's cause travels in it.
        // It is there even when no Refused message was received.
        return wire::CauseFromDisconnectData(event.data);
      }
    }
    return DisconnectCause::None;
  }

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
};

TEST_F(Limits, AnotherProtocolVersionIsRefusedWithAReason) {
  RawPeer raw(server_.Port());
  ASSERT_TRUE(raw.WaitConnected());
  wire::Message hello;
  hello.kind = wire::Kind::Hello;
  // Only the number differs from a valid Hello: it is well formed and can be decoded, so the
  // refusal is about the version and not about bad bytes.
  hello.version = wire::kProtocolVersion + 1;
  hello.appId = "switchback";
  raw.Send(hello);
  std::string text;
  EXPECT_EQ(raw.WaitRefusal(text), DisconnectCause::ProtocolMismatch);
  EXPECT_NE(text.find("protocol version"), std::string::npos);
}

TEST_F(Limits, AnythingButHelloFirstEndsTheConnection) {
  RawPeer raw(server_.Port());
  ASSERT_TRUE(raw.WaitConnected());
  wire::Message join;
  // A valid request that an ordinary client may make, but sent before Hello; the order alone is
  // what ends the connection.
  join.kind = wire::Kind::JoinRandom;
  raw.Send(join);
  std::string text;
  EXPECT_EQ(raw.WaitRefusal(text), DisconnectCause::ProtocolError);
}

class TightLimits : public Limits {
 protected:
  TightLimits() : Limits({"--max-per-address", "2", "--idle-seconds", "1"}) {}
};

TEST_F(TightLimits, ConnectionsFromOneAddressAreCapped) {
  InRoom("A");
  InRoom("A");
  // Not InRoom, which expects the connection to succeed. The two players above stay connected and
  // fill the cap of 2.
  players_.push_back(std::make_unique<RecordingClient>());
  RecordingClient& third = *players_.back();
  third.client.Connect(third.Settings(server_.Url()));
  ASSERT_TRUE(PollUntil(All(), [&] { return !third.disconnects.empty(); }));
  EXPECT_EQ(third.disconnects.front(), DisconnectCause::TooManyConnections);
}

TEST_F(TightLimits, IdlePeersTimeOut) {
  RecordingClient& idle = InRoom("B");
  // The client is polled all along, so ENet's own traffic goes on; what is missing is any request
  // from the player. The wait of 5 seconds leaves room above the limit of 1.
  ASSERT_TRUE(PollUntil(
      All(), [&] { return !idle.disconnects.empty(); }, std::chrono::seconds(5)));
  EXPECT_EQ(idle.disconnects.front(), DisconnectCause::IdleTimeout);
}

TEST(ConnectFlood, AFloodOfHandshakesFromOneSocketDoesNotKeepARealPlayerOut) {
  // Fewer slots than the flood has connects, and a cap per address well under both.
  test_support::RoomsProcess server(test_support::RoomsOptions{
      "test", "", "", {"--max-players", "32", "--max-per-address", "8", "--handshake-seconds", "1"}});
  // 500 connects against 32 slots, with at most 8 per address and 1 second to finish a handshake.
  test_support::SendForgedConnects(server.Port(), 500);
  const auto floodedAt = std::chrono::steady_clock::now();
  RecordingClient player;
  // A connect that finds no slot is not answered; the player tries again, as the lobby does.
  while (player.connected == 0 && std::chrono::steady_clock::now() - floodedAt < std::chrono::seconds(6)) {
    // A new attempt starts only after the last one has been given up, so one still in progress is
    // left to finish.
    if (player.client.State() == engine::net::ConnectionState::Disconnected)
      player.client.Connect(player.Settings(server.Url()));
    player.client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(player.connected, 1) << server.ServiceLog();
  // The forged handshakes were given up within their deadline, not after the transport's 30 s.
  EXPECT_LT(std::chrono::steady_clock::now() - floodedAt, std::chrono::seconds(4));
}

TEST(ServerApp, AnotherApplicationIsRefused) {
  test_support::RoomsProcess server(test_support::RoomsOptions{"test", "switchback", "", {}});
  RecordingClient player;
  auto settings = player.Settings(server.Url());
  settings.appId = "someone-else";
  // Connect succeeds because the application id is judged by the server; the refusal arrives later
  // as a disconnect, and the player never counts as connected.
  ASSERT_TRUE(player.client.Connect(settings));
  ASSERT_TRUE(PollUntil({&player.client}, [&] { return !player.disconnects.empty(); }));
  EXPECT_EQ(player.disconnects.front(), DisconnectCause::AppRejected);
  EXPECT_EQ(player.connected, 0);
}

}  // namespace
