// Two devices in one process, each a world on a virtual clock with its own room client, against
// the real room server: scene views and remote calls, network instantiation, late joiners,
// automatic scene synchronisation, position updates, and listener components.
#include <gtest/gtest.h>

#include "engine/core/assets.h"
#include "engine/core/template.h"
#include "engine/net/network_transform.h"
#include "support/room_test_client.h"
#include "support/rooms_process.h"

namespace {

using namespace engine;
using namespace engine::net;
using test_support::RecordingClient;
using test_support::RunUntil;

// SetUpTestSuite registers the template under this key, and Instantiate must be given the same
// string; the copy's ResourcePath() is checked against it too.
constexpr const char* kPlayerPath = "NetworkObjects/NetworkPlayer";
// Instantiated objects get the template's name plus " (copy)" on the maker's device and on the
// others, so the tests can look for them by this name in either world.
constexpr const char* kPlayerCopy = "NetworkPlayer (copy)";
constexpr int kLobby = 0;
constexpr int kRound = 7;

// Writes down the remote calls that reach its object, and what its view said on activation.
struct Probe : Component {
  struct Heard {
    // The method name followed by each argument after a space, e.g. "Note 3 true".
    std::string what;
    int sender;
  };
  std::vector<Heard> heard;
  // Both values are stored during activation because a later look at the view could not tell an
  // identity set in time from one set afterwards. An owner of -1 means there was no view.
  bool mineOnActivate = false;
  int ownerOnActivate = -1;

  void OnActivate() override {
    // The view is looked up once, here, so it has to be added to the object before the Probe. The
    // template, the round scene and WaitingRoom all add them in that order.
    auto* view = Object().GetComponent<NetworkView>();
    mineOnActivate = view && view->IsMine();
    ownerOnActivate = view ? view->OwnerActorNumber() : -1;
    if (!view) return;
    view->RegisterRpc(*this, "Note", [this](const RpcCall& call) {
      std::string what = "Note";
      for (const auto& arg : call.args) {
        what += " ";
        std::visit(
            [&](const auto& v) {
              using V = std::decay_t<decltype(v)>;
              // Strings need their own branch because std::to_string has no overload for them.
              // Bools need one because std::to_string(true) gives "1". A float falls through to
              // the last branch, so 9.5f reads "9.500000".
              if constexpr (std::is_same_v<V, std::string>) {
                what += v;
              } else if constexpr (std::is_same_v<V, bool>) {
                what += v ? "true" : "false";
              } else {
                what += std::to_string(v);
              }
            },
            arg);
      }
      heard.push_back({what, call.senderActor});
    });
  }
};

// One device: a world with a lobby (index 0) and a round scene (index 7, holding scene view 56).
struct Device {
  Device() {
    // Both devices register the same scenes under the same indices, so an index chosen on one
    // means the same scene on the other. Registration has to come before LoadSceneNow.
    world.Scenes().Register(
        "Lobby", [](World&) {}, kLobby);
    world.Scenes().Register(
        "Round",
        [](World& w) {
          SceneObject& controller = w.CreateObject("GameControllerMultiplayer");
          // The fixed number is what pairs this view with its counterpart: each device that loads
          // the scene builds its own controller, and both carry 56.
          controller.AddComponent<NetworkView>(56u);
          controller.AddComponent<Probe>();
        },
        kRound);
    world.LoadSceneNow("Lobby");
    player.client.PollEveryFrame();
    // Set before the device connects. The tests in which a guest reaches the round scene without
    // calling LoadLevel itself depend on it.
    player.client.SetAutomaticallySyncScene(true);
  }
  RoomClient& Client() { return player.client; }
  // Gives null both when the object is missing and when it has no Probe, so the scene must be
  // loaded before the result is used.
  Probe* ProbeOf(const char* objectName) {
    SceneObject* object = world.Find(objectName);
    return object ? object->GetComponent<Probe>() : nullptr;
  }

  // The order of these three matters: the world is built on the clock and the client is given the
  // world, and destruction runs in reverse, so the client goes first and the clock last.
  VirtualClock clock;
  World world{clock};
  RecordingClient player{&world};
};

class RoomScenes : public ::testing::Test {
 protected:
  // TEST_F needs a fixture that can be built without arguments, hence the default; a derived
  // fixture passes its extra server flags through here.
  explicit RoomScenes(std::vector<std::string> serverFlags = {})
      : server_(test_support::RoomsOptions{"test", "", "", std::move(serverFlags)}) {}

  // ShortKeptSeats inherits this, so it runs once for each of the two suites, and a process
  // running both registers the same path twice.
  static void SetUpTestSuite() {
    Resources::Register<Template>(kPlayerPath, Template("NetworkPlayer", [](SceneObject& root) {
                                    root.AddComponent<NetworkView>();
                                    root.AddComponent<NetworkTransform>();
                                    root.AddComponent<Probe>();
                                  }));
  }

  // Adds a device and returns only once it is in the room. Since each call finishes before the
  // next begins, the creator is actor 1 and the next to join is actor 2, numbers the tests compare
  // against.
  Device& Join(bool create) {
    // Devices are held by pointer so that the references handed out stay valid when the vector
    // grows. Adding the device first also puts its world among those RunUntil drives.
    devices_.push_back(std::make_unique<Device>());
    Device& d = *devices_.back();
    EXPECT_TRUE(
        d.Client().Connect(d.player.Settings(server_.Url(), "device-" + std::to_string(devices_.size()))));
    EXPECT_TRUE(RunUntil(Worlds(), [&] { return d.player.connected == 1; }));
    if (create) {
      RoomOptions options;
      // With two seats, a third device can get in only after one of the first two has given up its
      // place.
      options.maxPlayers = 2;
      d.Client().CreateRoom("Room1", options);
    } else {
      d.Client().JoinRandomRoom();
    }
    EXPECT_TRUE(RunUntil(Worlds(), [&] { return d.player.joined == 1; }));
    return d;
  }
  // Built afresh on each call, so a device added since the last call is included.
  std::vector<World*> Worlds() {
    std::vector<World*> worlds;
    for (auto& d : devices_)
      worlds.push_back(&d->world);
    return worlds;
  }
  // The waiting room's object: a scene view numbered 55 made the same way on every device.
  static Probe& WaitingRoom(Device& d) {
    SceneObject& object = d.world.CreateObject("WaitingRoom");
    object.AddComponent<NetworkView>(55u);
    return object.AddComponent<Probe>();
  }

  // Declared before the devices, so it is destroyed after them and the server outlives its
  // clients.
  test_support::RoomsProcess server_;
  std::vector<std::unique_ptr<Device>> devices_;
};

TEST_F(RoomScenes, RemoteCallsReachAllOthersAndTheMasterWithTheirArguments) {
  Device& master = Join(true);
  Device& guest = Join(false);
  Probe& atMaster = WaitingRoom(master);
  Probe& atGuest = WaitingRoom(guest);
  NetworkView& masterView = *atMaster.Object().GetComponent<NetworkView>();
  NetworkView& guestView = *atGuest.Object().GetComponent<NetworkView>();

  EXPECT_TRUE(masterView.Rpc("Note", RpcTarget::All, std::string("WaitingBackground")));
  EXPECT_TRUE(guestView.Rpc("Note", RpcTarget::Others, 9.5f));
  EXPECT_TRUE(guestView.Rpc("Note", RpcTarget::MasterClient, 3, true));
  // Issued last but expected second at the master: nothing runs the worlds between these four
  // calls, so the guest's two can arrive only during the RunUntil below.
  EXPECT_TRUE(masterView.Rpc("Note", RpcTarget::MasterClient, std::string("self")));
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return atMaster.heard.size() == 4 && atGuest.heard.size() == 1; }));
  // The sender's own copy runs "All" at once; the rest arrives in order.
  ASSERT_EQ(atMaster.heard.size(), 4u);
  EXPECT_EQ(atMaster.heard[0].what, "Note WaitingBackground");
  EXPECT_EQ(atMaster.heard[1].what, "Note self");
  EXPECT_EQ(atMaster.heard[2].what, "Note 9.500000");
  EXPECT_EQ(atMaster.heard[2].sender, 2);
  EXPECT_EQ(atMaster.heard[3].what, "Note 3 true");
  ASSERT_EQ(atGuest.heard.size(), 1u);
  EXPECT_EQ(atGuest.heard[0].what, "Note WaitingBackground");
  EXPECT_EQ(atGuest.heard[0].sender, 1);
  // Nothing more comes (no echo of "Others" or "MasterClient" to the sender).
  RunUntil(
      Worlds(), [] { return false; }, std::chrono::milliseconds(200));
  // The predicate above never holds, so RunUntil uses its whole 200 ms and a stray call has time
  // to show up in these counts.
  EXPECT_EQ(atMaster.heard.size(), 4u);
  EXPECT_EQ(atGuest.heard.size(), 1u);
}

TEST_F(RoomScenes, AnInstantiatedObjectIsCopiedToEveryDeviceAndOwnedByItsMaker) {
  Device& master = Join(true);
  Device& guest = Join(false);
  // The integer is spelled int32_t to match the std::get<int32_t> that reads it back from the
  // copy.
  const RpcArg data[] = {int32_t{5}, std::string("skin")};
  SceneObject* mine =
      master.Client().Instantiate(kPlayerPath, {0, 9, 0}, Quat::AxisAngle({0, 1, 0}, 180), 0, data);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->Name(), kPlayerCopy);
  auto* myView = mine->GetComponent<NetworkView>();
  EXPECT_TRUE(myView->IsMine());
  EXPECT_TRUE(
      mine->GetComponent<Probe>()->mineOnActivate);  // the identity is there before the components wake
  EXPECT_EQ(myView->OwnerActorNumber(), 1);

  ASSERT_TRUE(RunUntil(Worlds(), [&] { return guest.world.Find(kPlayerCopy) != nullptr; }));
  SceneObject* copy = guest.world.Find(kPlayerCopy);
  auto* copyView = copy->GetComponent<NetworkView>();
  EXPECT_EQ(copyView->ViewId(), myView->ViewId());
  EXPECT_FALSE(copyView->IsMine());
  EXPECT_EQ(copy->GetComponent<Probe>()->ownerOnActivate, 1);
  EXPECT_EQ(copyView->ResourcePath(), kPlayerPath);
  ASSERT_EQ(copyView->InstantiationData().size(), 2u);
  EXPECT_EQ(std::get<int32_t>(copyView->InstantiationData()[0]), 5);
  EXPECT_FLOAT_EQ(copy->transform.Position().y, 9.0f);
  // A half turn about y is the quaternion (0, 1, 0, 0). The absolute value is taken because q and
  // -q are the same rotation.
  EXPECT_NEAR(std::abs(copy->transform.Rotation().y), 1.0f, 1e-4f);

  // Remote calls through an instantiated view reach the copy.
  myView->Rpc("Note", RpcTarget::Others, std::string("hit"));
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return !copy->GetComponent<Probe>()->heard.empty(); }));

  // Only the owner may destroy it, and then it goes everywhere.
  EXPECT_FALSE(guest.Client().Destroy(*copy));
  EXPECT_TRUE(master.Client().Destroy(*mine));
  // From here the objects are looked up by name, because mine and copy may point at destroyed
  // objects.
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return guest.world.Find(kPlayerCopy) == nullptr; }));
  EXPECT_EQ(master.world.Find(kPlayerCopy), nullptr);
}

TEST_F(RoomScenes, ALateJoinerSeesTheMastersSceneAndInstantiatedObjects) {
  Device& master = Join(true);
  master.Client().LoadLevel(kRound);
  // The level has to be active before anything is instantiated, so that the two players are made
  // in the round scene and not in the lobby.
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return master.world.ActiveScene().BuildIndex() == kRound; }));
  ASSERT_NE(master.Client().Instantiate(kPlayerPath, {1, 2, 0}, Quat::Identity()), nullptr);
  ASSERT_NE(master.Client().Instantiate(kPlayerPath, {3, 4, 0}, Quat::Identity()), nullptr);

  Device& late = Join(false);
  ASSERT_TRUE(RunUntil(Worlds(), [&] {
    std::vector<SceneObject*> copies;
    return late.world.ActiveScene().BuildIndex() == kRound && late.world.Find(kPlayerCopy) != nullptr;
  }));
  int copies = 0;
  // Both players share one name and Find returns a single object, so the scene's roots are counted
  // instead.
  for (size_t i = 0; i < late.world.ActiveScene().RootCount(); ++i)
    copies += late.world.ActiveScene().Root(i).Name() == kPlayerCopy ? 1 : 0;
  EXPECT_EQ(copies, 2);  // built in the master's scene, not wiped by its load
  // The round scene's own view (56) is the same object on both devices.
  auto* controller = late.ProbeOf("GameControllerMultiplayer");
  ASSERT_NE(controller, nullptr);
  master.ProbeOf("GameControllerMultiplayer")
      ->Object()
      .GetComponent<NetworkView>()
      ->Rpc("Note", RpcTarget::Others, 1);
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return !controller->heard.empty(); }));
}

TEST_F(RoomScenes, TheMastersSceneLoadIsFollowedAndOthersLoadOnlyForThemselves) {
  Device& master = Join(true);
  Device& guest = Join(false);
  guest.Client().LoadLevel("Round");  // not the master: only here
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return guest.world.ActiveScene().BuildIndex() == kRound; }));
  RunUntil(
      Worlds(), [] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(master.world.ActiveScene().BuildIndex(), kLobby);

  // The guest goes back to the lobby first; otherwise the wait below would be satisfied at once by
  // its own earlier load.
  guest.world.LoadSceneNow("Lobby");
  master.Client().LoadLevel("Round");
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return guest.world.ActiveScene().BuildIndex() == kRound; }));
  EXPECT_EQ(master.world.ActiveScene().BuildIndex(), kRound);
}

TEST_F(RoomScenes, APlayersObjectsGoForTheOthersWhenItLeavesForGood) {
  Device& master = Join(true);
  Device& guest = Join(false);
  ASSERT_NE(guest.Client().Instantiate(kPlayerPath, {}, Quat::Identity()), nullptr);
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return master.world.Find(kPlayerCopy) != nullptr; }));
  guest.Client().LeaveRoom(/*keepInactive=*/false);
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return master.world.Find(kPlayerCopy) == nullptr; }));
  // Comparing the whole list checks both that the guest, actor 2, was reported and that it was
  // reported once.
  EXPECT_EQ(master.player.playersLeft, std::vector<int>{2});
}

TEST_F(RoomScenes, PositionsOfOwnedObjectsReachTheOtherDevice) {
  Device& master = Join(true);
  Device& guest = Join(false);
  SceneObject* mine = master.Client().Instantiate(kPlayerPath, {0, 0, 0}, Quat::Identity());
  ASSERT_NE(mine, nullptr);
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return guest.world.Find(kPlayerCopy) != nullptr; }));
  // Moved only after the copy exists, so the new position cannot have come with the instantiation,
  // which carried (0, 0, 0).
  mine->transform.SetPosition({3, -4, 0});
  SceneObject* copy = guest.world.Find(kPlayerCopy);
  ASSERT_TRUE(RunUntil(Worlds(), [&] {
    const Vec3 p = copy->transform.Position();
    return std::abs(p.x - 3) < 1e-3f && std::abs(p.y + 4) < 1e-3f;
  }));
  // The copy does not send: moving it on the guest changes nothing at the master.
  copy->GetComponent<NetworkTransform>()->SetEnabled(false);
  copy->transform.SetPosition({9, 9, 0});
  RunUntil(
      Worlds(), [] { return false; }, std::chrono::milliseconds(200));
  EXPECT_FLOAT_EQ(mine->transform.Position().x, 3.0f);
}

class ShortKeptSeats : public RoomScenes {
 protected:
  // Long enough to find the object still there just after the player leaves, short enough for the
  // same test to see it go.
  ShortKeptSeats() : RoomScenes({"--inactive-seconds", "0.3"}) {}
};

TEST_F(ShortKeptSeats, AnInactivePlayersObjectsStayUntilItsSeatIsGivenUp) {
  Device& master = Join(true);
  Device& guest = Join(false);
  ASSERT_NE(guest.Client().Instantiate(kPlayerPath, {}, Quat::Identity()), nullptr);
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return master.world.Find(kPlayerCopy) != nullptr; }));
  guest.Client().LeaveRoom(/*keepInactive=*/true);
  // The leave is reported while the seat is still held, so the check that follows must come before
  // the 0.3 seconds run out; a pause between them would break it.
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return master.player.playersLeft.size() == 1; }));
  EXPECT_NE(master.world.Find(kPlayerCopy), nullptr);  // kept with the seat
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return master.world.Find(kPlayerCopy) == nullptr; }));
  EXPECT_EQ(master.player.playersLeft.size(), 1u);  // told once, when the player went
}

// Hears the client while active.
struct Listener : RoomCallbacksComponent {
  int entered = 0;
  void OnPlayerEnteredRoom(const Player&) override { ++entered; }
};

TEST_F(RoomScenes, ListenerComponentsHearWhileActiveOnly) {
  Device& master = Join(true);
  SceneObject& object = master.world.CreateObject("Listener");
  Listener& listener = object.AddComponent<Listener>();
  Join(false);
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return listener.entered == 1; }));
  object.SetActive(false);
  // Leaving for good frees the second of the room's two seats, which the third device needs. The
  // old device stays in devices_, so its world keeps running.
  devices_.back()->Client().LeaveRoom(false);
  RunUntil(Worlds(), [&] { return master.player.playersLeft.size() == 1; });
  Device& third = *devices_.emplace_back(std::make_unique<Device>());
  third.Client().Connect(third.player.Settings(server_.Url(), "third"));
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return third.player.connected == 1; }));
  third.Client().JoinRandomRoom();
  // The master's own client is the yardstick: once it has heard of both arrivals, a listener count
  // of 1 means the second was withheld, not merely late.
  ASSERT_TRUE(RunUntil(Worlds(), [&] { return master.player.entered.size() == 2; }));
  EXPECT_EQ(listener.entered, 1);
}

}  // namespace
