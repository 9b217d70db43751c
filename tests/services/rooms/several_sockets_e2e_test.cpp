// A server whose players do not fit one ENet host splits them over several sockets on one port:
// every player still reaches the port, players on different sockets meet in one room and hear each
// other's calls, and the server's own count of players holds beyond the sockets' spare slots. The
// datagrams go through the server program's batched socket calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/room_test_client.h"
#include "support/rooms_process.h"

namespace {

using engine::net::DisconnectCause;
using test_support::PollUntil;
using test_support::RecordingClient;

// UDP sockets of this machine bound to 127.0.0.1:port, from the kernel's table.
int SocketsOnPort(int port) {
  std::ifstream table("/proc/net/udp");
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  std::string line;
  int count = 0;
  while (std::getline(table, line))
    if (line.find(local) != std::string::npos) ++count;
  return count;
}

struct Case {
  const char* name;
  std::vector<std::string> flags;
  int players;  // --max-players: all of them connect, one more is refused
  int sockets;
};

class SeveralSockets : public ::testing::TestWithParam<Case> {};

TEST_P(SeveralSockets, EveryPlayerGetsInAndRoomsSpanTheSockets) {
  const Case& c = GetParam();
  std::vector<std::string> flags = c.flags;
  flags.insert(flags.end(), {"--max-players", std::to_string(c.players)});
  test_support::RoomsProcess server(test_support::RoomsOptions{"test", "", "", flags});
  EXPECT_EQ(SocketsOnPort(server.Port()), c.sockets);

  std::vector<std::unique_ptr<RecordingClient>> players;
  std::vector<engine::net::RoomClient*> clients;
  for (int i = 0; i < c.players; ++i) {
    players.push_back(std::make_unique<RecordingClient>());
    clients.push_back(&players.back()->client);
    ASSERT_TRUE(players.back()->client.Connect(players.back()->Settings(server.Url())));
  }
  ASSERT_TRUE(PollUntil(clients, [&] {
    for (auto& p : players)
      if (p->connected != 1) return false;
    return true;
  })) << server.ServiceLog();

  // Rooms of two by name; each player calls its partner.
  for (int i = 0; i + 1 < c.players; i += 2) {
    ASSERT_TRUE(players[i]->client.CreateRoom("Pair" + std::to_string(i), {.maxPlayers = 2}));
    ASSERT_TRUE(PollUntil(clients, [&] { return players[i]->joined == 1; }));
    ASSERT_TRUE(players[i + 1]->client.JoinRoom("Pair" + std::to_string(i)));
    ASSERT_TRUE(PollUntil(clients, [&] { return players[i + 1]->joined == 1; }));
  }
  for (int i = 0; i < c.players; ++i) {
    const engine::net::RpcArg args[] = {int32_t{i}};
    players[i]->client.SendRpc(55, "RPC_SendTimer", engine::net::RpcTarget::Others, args);
  }
  ASSERT_TRUE(PollUntil(clients, [&] {
    for (auto& p : players)
      if (p->calls.empty()) return false;
    return true;
  }));
  for (int i = 0; i < c.players; ++i) {
    ASSERT_EQ(players[i]->calls.size(), 1u) << i;
    EXPECT_EQ(std::get<int32_t>(players[i]->calls[0].args.at(0)), i ^ 1) << "player " << i;
  }

  // The sockets have slots to spare; the server does not.
  RecordingClient late;
  ASSERT_TRUE(late.client.Connect(late.Settings(server.Url())));
  clients.push_back(&late.client);
  ASSERT_TRUE(PollUntil(clients, [&] { return !late.disconnects.empty(); }));
  EXPECT_EQ(late.disconnects.front(), DisconnectCause::TooManyConnections);
  EXPECT_EQ(late.connected, 0);

  // All of that went through the batched socket calls.
  EXPECT_EQ(server.Stop(), 0);
  EXPECT_NE(server.ServiceLog().find("socket batches on"), std::string::npos) << server.ServiceLog();
}

INSTANTIATE_TEST_SUITE_P(
    Sockets, SeveralSockets,
    ::testing::Values(Case{"OneSocket", {}, 8, 1}, Case{"FourSockets", {"--players-per-socket", "2"}, 8, 4},
                      Case{"NoTick", {"--players-per-socket", "3", "--tick-ms", "0"}, 6, 2}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
