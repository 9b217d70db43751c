// Rooms on the real server: join random, create, join by name, the room master, leaving.
#include <gtest/gtest.h>

#include "support/room_test_client.h"
#include "support/rooms_process.h"

namespace {

using engine::net::ErrorCode::kNameTaken;
using engine::net::ErrorCode::kNoRoomAvailable;
using engine::net::ErrorCode::kRoomClosed;
using engine::net::ErrorCode::kRoomFull;
using engine::net::ErrorCode::kRoomNotFound;
using test_support::PollFor;
using test_support::PollUntil;
using test_support::RecordingClient;

// Drives real clients through the life of a room on a running server: creating, joining by name or
// at random, passing on the master role, leaving and coming back. Connect and Host give a test its
// players, and JoinRandomInto seats one more. Requests only start something; the outcome shows up
// in a client's recorded lists and counters while PollUntil polls, so a test waits for the record
// and then checks the room's state. The RoomClientOffline tests at the end cover addresses that
// cannot be used and a server that is gone.
class Matchmaking : public ::testing::Test {
 protected:
  // A connected client (welcomed by the server).
  RecordingClient& Connect(const std::string& token = "token") {
    // Held by pointer, so the references handed to tests survive the vector growing as more
    // players connect.
    players_.push_back(std::make_unique<RecordingClient>());
    RecordingClient& player = *players_.back();
    EXPECT_TRUE(player.client.Connect(player.Settings(server_.Url(), token)));
    EXPECT_TRUE(PollUntil(All(), [&] { return player.connected == 1; }));
    return player;
  }
  // Creates a room and waits until the client is in it.
  RecordingClient& Host(const std::string& name, uint8_t maxPlayers = 2) {
    RecordingClient& host = Connect();
    engine::net::RoomOptions options;
    options.maxPlayers = maxPlayers;
    EXPECT_TRUE(host.client.CreateRoom(name, options));
    // Waiting for the join fixes the order in which rooms come to exist, which the oldest-first
    // test relies on. The host is then actor 1 and the master.
    EXPECT_TRUE(PollUntil(All(), [&] { return host.joined == 1; }));
    return host;
  }
  // Stops waiting at a failure as well as at success, then tells the two apart by the counter. It
  // suits a player who has not joined before, since an old joined == 1 would end the wait at once.
  bool JoinRandomInto(RecordingClient& player) {
    player.client.JoinRandomRoom();
    return PollUntil(All(), [&] { return player.joined == 1 || !player.joinRandomFailures.empty(); }) &&
           player.joined == 1;
  }
  std::vector<engine::net::RoomClient*> All() {
    std::vector<engine::net::RoomClient*> all;
    for (auto& p : players_)
      all.push_back(&p->client);
    return all;
  }

  // Destroyed after players_, being declared first, so the server outlives its clients.
  test_support::RoomsProcess server_;
  std::vector<std::unique_ptr<RecordingClient>> players_;
};

TEST_F(Matchmaking, ConnectingReportsTheServersRegion) {
  RecordingClient& player = Connect();
  EXPECT_EQ(player.client.CloudRegion(), "test");
  EXPECT_TRUE(player.client.IsConnected());
  // Being connected and being in a room are separate states: a welcomed client is in no room until
  // it joins or creates one.
  EXPECT_FALSE(player.client.InRoom());
}

TEST_F(Matchmaking, JoinRandomWithNoRoomFailsAndCreatingSucceeds) {
  RecordingClient& first = Connect();
  ASSERT_TRUE(first.client.JoinRandomRoom());
  ASSERT_TRUE(PollUntil(All(), [&] { return !first.joinRandomFailures.empty(); }));
  // Comparing the whole list also checks that the failure was reported exactly once.
  EXPECT_EQ(first.joinRandomFailures, std::vector<int16_t>{kNoRoomAvailable});
  EXPECT_FALSE(first.client.InRoom());

  engine::net::RoomOptions options;
  options.maxPlayers = 2;
  ASSERT_TRUE(first.client.CreateRoom("Room42", options));
  ASSERT_TRUE(PollUntil(All(), [&] { return first.joined == 1; }));
  // The creator gets both reports, created and joined; a player who joins an existing room gets
  // only the second.
  EXPECT_EQ(first.created, 1);
  const auto* room = first.client.CurrentRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->Name(), "Room42");
  EXPECT_EQ(room->PlayerCount(), 1);
  EXPECT_EQ(room->MaxPlayers(), 2);
  EXPECT_TRUE(room->IsOpen());
  EXPECT_TRUE(first.client.IsMasterClient());
  EXPECT_EQ(first.client.LocalActorNumber(), 1);
}

TEST_F(Matchmaking, ASecondPlayerJoinsTheSameRoomAtRandom) {
  RecordingClient& host = Host("Room7");
  RecordingClient& guest = Connect();
  ASSERT_TRUE(JoinRandomInto(guest));
  EXPECT_EQ(guest.created, 0);
  EXPECT_EQ(guest.client.CurrentRoom()->Name(), "Room7");
  EXPECT_EQ(guest.client.LocalActorNumber(), 2);
  EXPECT_FALSE(guest.client.IsMasterClient());
  // The host learns of the guest through a message of its own, which may arrive after the guest's
  // join is complete, so it needs its own wait.
  ASSERT_TRUE(PollUntil(All(), [&] { return host.entered.size() == 1; }));
  EXPECT_EQ(host.entered, std::vector<int>{2});
  EXPECT_EQ(host.client.CurrentRoom()->PlayerCount(), 2);
  EXPECT_EQ(guest.client.CurrentRoom()->PlayerCount(), 2);
  EXPECT_EQ(guest.client.CurrentRoom()->MasterClientActorNumber(), 1);
}

// A create that may join instead takes a seat in a waiting room of its size, and only there.
TEST(MatchmakingJoinOrCreate, ACreateThatMayJoinTakesAWaitingRoomOfItsSize) {
  // waitingMax and waitingOpen describe the room that is there first; joinOpen is what the late
  // player asks for. The late player always asks for 2 seats, so the row with 3 ends in a new room
  // although the waiting one has space.
  struct Case {
    const char* what;
    uint8_t waitingMax;
    bool waitingOpen;
    bool joinOpen;
    bool joinsTheWaitingRoom;
  };
  const Case cases[] = {
      {"same size, open, may join", 2, true, true, true},
      {"same size, open, asked for a new room", 2, true, false, false},
      {"another size", 3, true, true, false},
      {"closed", 2, false, true, false},
  };
  for (const Case& c : cases) {
    // A new server per row: the names Room1 and Room2 are used again, and a room left over from an
    // earlier row could be joined by mistake.
    test_support::RoomsProcess server;
    RecordingClient waiting, late;
    ASSERT_TRUE(waiting.client.Connect(waiting.Settings(server.Url(), "a")));
    ASSERT_TRUE(late.client.Connect(late.Settings(server.Url(), "b")));
    ASSERT_TRUE(
        PollUntil({&waiting.client, &late.client}, [&] { return waiting.connected && late.connected; }));
    ASSERT_TRUE(waiting.client.CreateRoom("Room1", {.isOpen = c.waitingOpen, .maxPlayers = c.waitingMax}));
    ASSERT_TRUE(PollUntil({&waiting.client}, [&] { return waiting.joined == 1; })) << c.what;
    ASSERT_TRUE(late.client.CreateRoom("Room2", {.maxPlayers = 2, .joinOpenRoomInstead = c.joinOpen}));
    ASSERT_TRUE(PollUntil({&waiting.client, &late.client}, [&] { return late.joined == 1; })) << c.what;
    EXPECT_EQ(late.client.CurrentRoom()->Name(), c.joinsTheWaitingRoom ? "Room1" : "Room2") << c.what;
    // A create that ended in a join must not be reported as a creation, or the player would take
    // itself for the host.
    EXPECT_EQ(late.created, c.joinsTheWaitingRoom ? 0 : 1) << c.what;
    if (c.joinsTheWaitingRoom) {
      EXPECT_EQ(late.client.LocalActorNumber(), 2) << c.what;
      // The waiting player has to hear of the newcomer just as it would after an ordinary join.
      EXPECT_TRUE(PollUntil({&waiting.client, &late.client}, [&] { return waiting.entered.size() == 1; }));
    }
  }
}

TEST_F(Matchmaking, JoinRandomSkipsFullClosedAndHiddenRoomsAndTakesTheOldestThatFits) {
  // One seat, taken by its host, makes the room full from the start.
  RecordingClient& full = Host("Full", 1);
  RecordingClient& closed = Host("Closed");
  closed.client.CurrentRoom()->SetIsOpen(false);
  RecordingClient& hidden = Connect();
  // Host has no way to ask for a hidden room, so this one is created by hand.
  engine::net::RoomOptions invisible;
  invisible.isVisible = false;
  hidden.client.CreateRoom("Hidden", invisible);
  ASSERT_TRUE(PollUntil(All(), [&] { return hidden.joined == 1; }));
  Host("Older");
  Host("Newer");
  RecordingClient& guest = Connect();
  ASSERT_TRUE(JoinRandomInto(guest));
  // In order of creation the rooms are Full, Closed, Hidden, Older and Newer. The first three are
  // passed over for three different reasons, and of the two that fit the earlier one wins.
  EXPECT_EQ(guest.client.CurrentRoom()->Name(), "Older");
  (void)full;
}

TEST_F(Matchmaking, ANameClashIsACreateFailureWithACode) {
  Host("Room5");
  RecordingClient& second = Connect();
  ASSERT_TRUE(second.client.CreateRoom("Room5"));
  ASSERT_TRUE(PollUntil(All(), [&] { return !second.createFailures.empty(); }));
  EXPECT_EQ(second.createFailures, std::vector<int16_t>{kNameTaken});
  EXPECT_FALSE(second.client.InRoom());
  // The client may try again at once with another name.
  ASSERT_TRUE(second.client.CreateRoom("Room6"));
  // The failed create has left the client free for another request on the same connection, with no
  // need to reconnect.
  ASSERT_TRUE(PollUntil(All(), [&] { return second.joined == 1; }));
}

TEST_F(Matchmaking, JoiningByNameFailsWithTheReason) {
  Host("Small", 1);
  RecordingClient& closedHost = Host("Shut");
  closedHost.client.CurrentRoom()->SetIsOpen(false);
  RecordingClient& guest = Connect();
  struct Case {
    const char* room;
    int16_t code;
  };
  // One row for each reason: no such room, its only seat taken by the host, and closed by its
  // master although a seat is free.
  const Case cases[] = {{"Nowhere", kRoomNotFound}, {"Small", kRoomFull}, {"Shut", kRoomClosed}};
  for (const auto& c : cases) {
    // Without this the failure from the previous row would satisfy the wait at once, and the old
    // code would be compared with the new expectation.
    guest.joinFailures.clear();
    ASSERT_TRUE(guest.client.JoinRoom(c.room)) << c.room;
    ASSERT_TRUE(PollUntil(All(), [&] { return !guest.joinFailures.empty(); })) << c.room;
    EXPECT_EQ(guest.joinFailures.front(), c.code) << c.room;
  }
}

TEST_F(Matchmaking, TheRoomMasterPassesToTheLowestRemainingActorWhenItLeaves) {
  RecordingClient& master = Host("Trio", 3);
  RecordingClient& second = Connect();
  ASSERT_TRUE(JoinRandomInto(second));
  RecordingClient& third = Connect();
  ASSERT_TRUE(JoinRandomInto(third));

  // Giving up the seat for good, so actor 1 is not held and the role goes to the lowest number
  // left: 2 out of 2 and 3.
  ASSERT_TRUE(master.client.LeaveRoom(/*keepInactive=*/false));
  // The three clients are told separately; waiting for all of them keeps the checks below from
  // reading a state that is only partly up to date.
  ASSERT_TRUE(PollUntil(
      All(), [&] { return second.masters.size() == 1 && third.masters.size() == 1 && master.left == 1; }));
  EXPECT_EQ(second.masters, std::vector<int>{2});
  EXPECT_EQ(third.masters, std::vector<int>{2});
  EXPECT_TRUE(second.client.IsMasterClient());
  EXPECT_FALSE(third.client.IsMasterClient());
  EXPECT_EQ(second.playersLeft, std::vector<int>{1});
  EXPECT_EQ(second.client.CurrentRoom()->PlayerCount(), 2);
  EXPECT_FALSE(master.client.InRoom());
  // Leaving a room keeps the connection, so the old master could ask for another room straight
  // away.
  EXPECT_TRUE(master.client.IsConnectedAndReady());

  // A lost connection counts as leaving too.
  second.client.Disconnect();
  // The third player has now seen two changes of master: first 2, then itself, 3.
  ASSERT_TRUE(PollUntil(All(), [&] { return third.masters.size() == 2; }));
  EXPECT_EQ(third.masters.back(), 3);
  EXPECT_TRUE(third.client.IsMasterClient());
}

TEST_F(Matchmaking, AnEmptyRoomClosesAndItsNameIsFreeAgain) {
  RecordingClient& host = Host("Solo");
  // Even a seat kept inactive does not hold a room open once nobody active is left in it.
  host.client.LeaveRoom(/*keepInactive=*/true);
  ASSERT_TRUE(PollUntil(All(), [&] { return host.left == 1; }));
  RecordingClient& next = Connect();
  next.client.CreateRoom("Solo");
  // Either result ends the wait, so a name still in use shows up as a failed check and not as a
  // timeout.
  ASSERT_TRUE(PollUntil(All(), [&] { return next.joined == 1 || !next.createFailures.empty(); }));
  EXPECT_EQ(next.joined, 1);
}

TEST_F(Matchmaking, AKeptInactiveSeatComesBackWithTheSameActorNumber) {
  RecordingClient& host = Host("Keep", 2);
  RecordingClient& guest = Connect("guest-token");
  ASSERT_TRUE(JoinRandomInto(guest));
  guest.client.LeaveRoom(/*keepInactive=*/true);
  ASSERT_TRUE(PollUntil(All(), [&] { return host.playersLeft.size() == 1 && guest.left == 1; }));
  // The count covers active players only: the host is 1, while the guest's held seat still fills
  // the room of 2 for anyone else.
  EXPECT_EQ(host.client.CurrentRoom()->PlayerCount(), 1);
  // The seat is still held: a stranger finds the room full.
  RecordingClient& stranger = Connect("stranger-token");
  stranger.client.JoinRoom("Keep");
  ASSERT_TRUE(PollUntil(All(), [&] { return !stranger.joinFailures.empty(); }));
  EXPECT_EQ(stranger.joinFailures.front(), kRoomFull);
  // Seats belong to players, not to the text a client sends: the guest's own token, or none, is
  // nobody's key to it.
  for (const char* copied : {"guest-token", ""}) {
    RecordingClient& copy = Connect(copied);
    copy.client.JoinRoom("Keep");
    // Waiting for a join as well lets a copy that wrongly got the seat be caught by the next check
    // instead of running out the time.
    ASSERT_TRUE(PollUntil(All(), [&] { return !copy.joinFailures.empty() || copy.joined > 0; })) << copied;
    EXPECT_EQ(copy.joined, 0) << "token '" << copied << "'";
    EXPECT_EQ(copy.joinFailures.front(), kRoomFull) << "token '" << copied << "'";
  }

  // The counter is still 1 from the first join, so it is reset; otherwise the wait below could
  // pass before the guest is back.
  guest.joined = 0;
  // The same client object on the connection it never closed, which sets it apart from the copies
  // that merely sent the same token.
  ASSERT_TRUE(guest.client.JoinRoom("Keep"));
  ASSERT_TRUE(PollUntil(All(), [&] { return guest.joined == 1 && host.entered.size() == 2; }));
  EXPECT_EQ(guest.client.LocalActorNumber(), 2);
  // Actor 2 entered twice, first as a new player and then on its return; the refused strangers
  // left no trace here.
  EXPECT_EQ(host.entered, (std::vector<int>{2, 2}));
}

TEST_F(Matchmaking, RequestsOutOfTurnAreRefusedLocally) {
  RecordingClient& player = Connect();
  // Nothing is polled after this, so its answer cannot be taken in and the request is still open
  // when the next three are tried.
  ASSERT_TRUE(player.client.JoinRandomRoom());
  EXPECT_FALSE(player.client.JoinRandomRoom());  // one request at a time
  EXPECT_FALSE(player.client.CreateRoom("Busy"));
  EXPECT_FALSE(player.client.LeaveRoom());
}

TEST_F(Matchmaking, DisconnectIsReportedWithItsCause) {
  RecordingClient& player = Connect();
  player.client.Disconnect();
  // The client counts itself as disconnected at once, while the report with the cause is waited
  // for by polling.
  EXPECT_FALSE(player.client.IsConnected());
  ASSERT_TRUE(PollUntil(All(), [&] { return !player.disconnects.empty(); }));
  EXPECT_EQ(player.disconnects.front(), engine::net::DisconnectCause::ClientRequest);
  EXPECT_EQ(player.client.State(), engine::net::ConnectionState::Disconnected);
}

TEST(RoomClientOffline, AnUnusableAddressIsReportedAsInvalidSettings) {
  RecordingClient player;
  const char* urls[] = {"", "http://127.0.0.1:1", "udp://127.0.0.1", "udp://127.0.0.1:0",
                        "udp://127.0.0.1:99999"};
  for (const char* url : urls) {
    // Emptied for each address, so that exactly one report per failed Connect can be required
    // after a single Poll.
    player.disconnects.clear();
    EXPECT_FALSE(player.client.Connect(player.Settings(url))) << url;
    player.client.Poll();
    ASSERT_EQ(player.disconnects.size(), 1u) << url;
    EXPECT_EQ(player.disconnects.front(), engine::net::DisconnectCause::InvalidSettings) << url;
  }
  // With no connection there is nobody to ask, so the request is turned down on the spot.
  EXPECT_FALSE(player.client.JoinRandomRoom());
}

TEST(RoomClientOffline, NoServerIsReportedAsUnreachable) {
  RecordingClient player;
  // A port nobody listens on (the fixture's server is stopped first to free it).
  int port = 0;
  {
    // The inner scope ends the server before the client tries; only the port number is kept.
    test_support::RoomsProcess gone;
    port = gone.Port();
  }
  // The address is well formed, so Connect returns true; that nobody answers becomes known only
  // when the attempt runs out, hence the longer wait of 15 seconds.
  ASSERT_TRUE(player.client.Connect(player.Settings("udp://127.0.0.1:" + std::to_string(port))));
  ASSERT_TRUE(PollUntil(
      {&player.client}, [&] { return !player.disconnects.empty(); }, std::chrono::seconds(15)));
  EXPECT_EQ(player.disconnects.front(), engine::net::DisconnectCause::ServerUnreachable);
}

}  // namespace
