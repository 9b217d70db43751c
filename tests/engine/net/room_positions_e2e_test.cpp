// Positions outside ENet against the real room server: two devices in a room exchange them as plain
// datagrams once the server gave each connection its key, a device set to stay on ENet's position
// channel still sees and is seen by one that does not, a drop and resume starts over with the new
// connection's key, and a datagram forged by someone else on the network is refused and counted.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/assets.h"
#include "engine/core/template.h"
#include "engine/net/network_transform.h"
#include "engine/net/room_protocol.h"
#include "support/room_test_client.h"
#include "support/rooms_process.h"
#include "support/udp_fault_relay.h"

namespace {

using namespace std::chrono_literals;
using namespace engine;
using namespace engine::net;
using test_support::RecordingClient;
using test_support::RunUntil;

constexpr const char* kRunnerPath = "NetworkObjects/PositionRunner";

struct Device {
  Device() {
    world.Scenes().Register(
        "Lobby", [](World&) {}, 0);
    world.LoadSceneNow("Lobby");
    player.client.PollEveryFrame();
  }
  RoomClient& Client() { return player.client; }
  const RoomClientStats& Stats() { return player.client.Stats(); }

  VirtualClock clock;
  World world{clock};
  RecordingClient player{&world};
  SceneObject* mine = nullptr;  // this device's runner
};

bool At(const SceneObject* object, Vec3 where) {
  if (!object) return false;
  const Vec3 p = object->transform.Position();
  return std::abs(p.x - where.x) < 1e-3f && std::abs(p.y - where.y) < 1e-3f;
}

class PositionsOutsideEnet : public ::testing::Test {
 protected:
  // The worlds run frames of a virtual clock as fast as they can, so their runners send many
  // times the positions a second a real device does: the server's message limit is raised to fit.
  PositionsOutsideEnet()
      : server_(test_support::RoomsOptions{"test", "", "", {"--max-rate", "100000", "--burst", "100000"}}) {}

  static void SetUpTestSuite() {
    Resources::Register<Template>(kRunnerPath, Template("PositionRunner", [](SceneObject& root) {
                                    root.AddComponent<NetworkView>();
                                    root.AddComponent<NetworkTransform>();
                                  }));
  }

  // A device in room `room` (the first one there makes it), with a runner of its own at `start`.
  Device& Seat(const std::string& room, bool outsideEnet, Vec3 start, const std::string& url = "") {
    const bool first = rooms_.insert(room).second;
    auto& d = *devices_.emplace_back(std::make_unique<Device>());
    RoomSettings settings =
        d.player.Settings(url.empty() ? server_.Url() : url, "device-" + std::to_string(devices_.size()));
    settings.positionsOutsideEnet = outsideEnet;
    EXPECT_TRUE(d.Client().Connect(settings));
    EXPECT_TRUE(RunUntil(Worlds(), [&] { return d.player.connected == 1; }));
    RoomOptions options;
    options.maxPlayers = 2;
    if (first) {
      d.Client().CreateRoom(room, options);
    } else {
      d.Client().JoinRoom(room);
    }
    EXPECT_TRUE(RunUntil(Worlds(), [&] { return d.player.joined == 1; }));
    d.mine = d.Client().Instantiate(kRunnerPath, start, Quat::Identity());
    EXPECT_NE(d.mine, nullptr);
    return d;
  }
  // The copy on `at` of the runner `of` owns.
  static SceneObject* CopyOn(Device& at, Device& of) {
    NetworkView* view = at.Client().FindView(of.mine->GetComponent<NetworkView>()->ViewId());
    return view ? &view->Object() : nullptr;
  }
  std::vector<World*> Worlds() {
    std::vector<World*> worlds;
    for (auto& d : devices_)
      worlds.push_back(&d->world);
    return worlds;
  }
  void RunFor(std::chrono::milliseconds span) {
    RunUntil(
        Worlds(), [] { return false; }, span);
  }

  test_support::RoomsProcess server_;
  std::vector<std::unique_ptr<Device>> devices_;
  std::set<std::string> rooms_;
};

TEST_F(PositionsOutsideEnet, EachSideSeesTheOthersRunnerWhicheverWayItsPositionsGo) {
  struct Case {
    const char* room;
    bool firstOutside, secondOutside;
  };
  const Case cases[] = {
      {"both outside ENet", true, true},
      {"one stays on ENet", true, false},
      {"both on ENet", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    Device& first = Seat(c.room, c.firstOutside, {1, 1, 0});
    Device& second = Seat(c.room, c.secondOutside, {2, 2, 0});
    ASSERT_TRUE(RunUntil(Worlds(), [&] { return first.Client().CurrentRoom()->PlayerCount() == 2; }));
    first.mine->transform.SetPosition({3, -4, 0});
    second.mine->transform.SetPosition({-5, 6, 0});
    EXPECT_TRUE(RunUntil(Worlds(), [&] {
      return At(CopyOn(second, first), {3, -4, 0}) && At(CopyOn(first, second), {-5, 6, 0});
    }));
    // Moving on, both copies follow, whichever way each side's positions travel.
    first.mine->transform.SetPosition({7, 7, 0});
    second.mine->transform.SetPosition({8, 8, 0});
    EXPECT_TRUE(RunUntil(Worlds(), [&] {
      return At(CopyOn(second, first), {7, 7, 0}) && At(CopyOn(first, second), {8, 8, 0});
    }));
    for (Device* d : {&first, &second}) {
      const bool outside = d == &first ? c.firstOutside : c.secondOutside;
      // Outside ENet both ways once it sends so; on ENet both ways while it never does.
      EXPECT_EQ(d->Stats().fastPositionsSent > 0, outside);
      EXPECT_EQ(d->Stats().fastPositionsTaken > 0, outside);
      EXPECT_EQ(d->Stats().fastPositionsRefused, 0u);
    }
    first.Client().Disconnect();
    second.Client().Disconnect();
    RunFor(100ms);
  }
}

// A drop and resume is a new connection: its positions outside ENet start over with that one's key,
// and the resumed device goes on seeing and being seen.
TEST_F(PositionsOutsideEnet, PositionsGoOnBesideEnetAfterAResume) {
  test_support::UdpFaultRelay relay(server_.Port());
  Device& master = Seat("Resume", true, {1, 1, 0});
  Device& guest = Seat("Resume", true, {2, 2, 0}, relay.Url());
  master.mine->transform.SetPosition({3, -4, 0});
  // Until the guest has sent one outside ENet its positions come on ENet, which can move the copy
  // there first: wait for one that came outside it.
  ASSERT_TRUE(RunUntil(Worlds(), [&] {
    return At(CopyOn(guest, master), {3, -4, 0}) && guest.Stats().fastPositionsTaken > 0;
  }));
  const std::vector<uint8_t> before = relay.NewestToFirstClient(wire::kFastPositionMarker);
  ASSERT_GT(before.size(), wire::kFastHeaderBytes);  // the relay passed them like any datagram

  relay.CutFor(4s);
  ASSERT_TRUE(RunUntil(
      Worlds(), [&] { return guest.Client().IsResuming(); }, 10s));
  ASSERT_TRUE(RunUntil(
      Worlds(), [&] { return !guest.Client().IsResuming(); }, 15s));
  ASSERT_TRUE(guest.Client().InRoom());
  const uint64_t takenBack = guest.Stats().fastPositionsTaken;
  const uint64_t sentBack = guest.Stats().fastPositionsSent;
  master.mine->transform.SetPosition({9, -9, 0});
  guest.mine->transform.SetPosition({-9, 9, 0});
  EXPECT_TRUE(RunUntil(Worlds(), [&] {
    return At(CopyOn(guest, master), {9, -9, 0}) && At(CopyOn(master, guest), {-9, 9, 0});
  }));
  RunFor(300ms);
  EXPECT_GT(guest.Stats().fastPositionsTaken, takenBack);
  EXPECT_GT(guest.Stats().fastPositionsSent, sentBack);
  EXPECT_EQ(guest.Stats().fastPositionsRefused, 0u);
  EXPECT_EQ(master.Stats().fastPositionsRefused, 0u);
}

// Sends `bytes` to 127.0.0.1:`port` from a socket of its own (an address that is not the server's).
bool SendFromElsewhere(int port, const std::vector<uint8_t>& bytes) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  const bool sent = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                    static_cast<ssize_t>(bytes.size());
  close(fd);
  return sent;
}

std::vector<uint8_t> FastDatagram(uint32_t key, const wire::Message& m) {
  uint8_t header[wire::kFastHeaderBytes];
  wire::WriteFastHeader(key, header);
  std::vector<uint8_t> body;
  EXPECT_TRUE(wire::Encode(m, body));
  std::vector<uint8_t> datagram(std::begin(header), std::end(header));
  datagram.insert(datagram.end(), body.begin(), body.end());
  return datagram;
}

// The guest reaches the server through a relay, which stands for whoever else is on the network:
// it learns the guest's key from the wire, and sends from the server's address (the relay's port,
// as the guest sees it) or from an address of its own.
TEST_F(PositionsOutsideEnet, ForgedDatagramsAreRefusedAndCounted) {
  test_support::UdpFaultRelay relay(server_.Port());
  Device& master = Seat("Forged", true, {1, 1, 0});
  Device& guest = Seat("Forged", true, {2, 2, 0}, relay.Url());
  master.mine->transform.SetPosition({3, -4, 0});
  ASSERT_TRUE(RunUntil(Worlds(), [&] {
    return At(CopyOn(guest, master), {3, -4, 0}) && guest.Stats().fastPositionsTaken > 0;
  }));
  const std::vector<uint8_t> seen = relay.NewestToFirstClient(wire::kFastPositionMarker);
  uint32_t key = 0;
  std::span<const uint8_t> message;
  ASSERT_TRUE(wire::ReadFastDatagram(seen, key, message));
  const uint32_t viewId = master.mine->GetComponent<NetworkView>()->ViewId();

  // Far ahead of the master's clock: taken, it would be the newest and the copy would stand there.
  wire::Message jump;
  jump.kind = wire::Kind::PositionEvent;
  jump.viewId = viewId;
  jump.stamp = static_cast<uint32_t>(master.world.Time().unscaledTime * 1000) + 60'000;
  jump.position[0] = 100, jump.position[1] = 100;
  wire::Message destroy;  // what the room stream would carry: never taken from outside ENet
  destroy.kind = wire::Kind::Destroyed;
  destroy.viewId = viewId;
  wire::Message own;  // a client's kind, not a PositionEvent
  own.kind = wire::Kind::Position;
  own.viewId = viewId;
  own.stamp = jump.stamp;
  own.position[0] = 100, own.position[1] = 100;
  std::vector<uint8_t> truncated = FastDatagram(key, jump);
  truncated.resize(truncated.size() - 3);

  struct Forgery {
    const char* what;
    std::vector<uint8_t> datagram;
    bool fromServersAddress;
  };
  const Forgery forgeries[] = {
      {"the right key from another address", FastDatagram(key, jump), false},
      {"another key from the server's address", FastDatagram(key ^ 0x5a5a5a5au, jump), true},
      {"a room message with the right key", FastDatagram(key, destroy), true},
      {"a client's position with the right key", FastDatagram(key, own), true},
      {"a cut-off position with the right key", truncated, true},
  };
  const int guestPort = relay.FirstClientPort();
  ASSERT_NE(guestPort, 0);
  for (const Forgery& f : forgeries) {
    SCOPED_TRACE(f.what);
    const uint64_t refused = guest.Stats().fastPositionsRefused;
    ASSERT_TRUE(f.fromServersAddress ? relay.SendToFirstClient(f.datagram)
                                     : SendFromElsewhere(guestPort, f.datagram));
    EXPECT_TRUE(RunUntil(Worlds(), [&] { return guest.Stats().fastPositionsRefused == refused + 1; }));
    RunFor(200ms);
    EXPECT_EQ(guest.Stats().fastPositionsRefused, refused + 1);
    ASSERT_NE(CopyOn(guest, master), nullptr);
    EXPECT_TRUE(At(CopyOn(guest, master), {3, -4, 0}));
    EXPECT_TRUE(guest.Client().InRoom());
  }
  // The same position with the key from the server's address is taken: the forgeries above were
  // refused for what was wrong with them, not for their content.
  const uint64_t refused = guest.Stats().fastPositionsRefused;
  ASSERT_TRUE(relay.SendToFirstClient(FastDatagram(key, jump)));
  EXPECT_TRUE(RunUntil(Worlds(), [&] { return At(CopyOn(guest, master), {100, 100, 0}); }));
  EXPECT_EQ(guest.Stats().fastPositionsRefused, refused);
  EXPECT_EQ(master.Stats().fastPositionsRefused, 0u);
}

}  // namespace
