// Remote calls arriving at a view run the components that registered the method, with typed
// arguments; calls that do not fit are dropped; registrations end with their component.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/room_callbacks.h"
#include "engine/net/room_client.h"

#include <memory>

namespace {

using namespace engine;
using namespace engine::net;

// Writes each call down as text, so a test can check which method ran and with which values.
struct Panel : Component {
  std::vector<std::string> heard;
  void ShowPanel(std::string panel) { heard.push_back("show " + panel); }
  // Tenths are kept as a whole number, so 7.5 reads "timer 75" and a lost fraction would show as
  // "timer 70".
  void SendTimer(float time) { heard.push_back("timer " + std::to_string(static_cast<int>(time * 10))); }
  void Mixed(int i, float f, bool b, const std::string& s) {
    heard.push_back("mixed " + std::to_string(i) + " " + std::to_string(static_cast<int>(f)) + " " +
                    (b ? "true" : "false") + " " + s);
  }
  void PauseOn() { heard.push_back("pause"); }
};

// The client belongs to the world before the constructor body creates the view, so the view is
// found from the start. Members are built in declaration order and destroyed in reverse, so the
// client goes before the world.
class NetworkViewTest : public ::testing::Test {
 protected:
  NetworkViewTest() {
    SceneObject& object = world.CreateObject("Waiting");
    view = &object.AddComponent<NetworkView>(55u);
    panel = &object.AddComponent<Panel>();
    view->RegisterRpc(*panel, "RPC_ShowPanel", &Panel::ShowPanel);
    view->RegisterRpc(*panel, "RPC_SendTimer", &Panel::SendTimer);
    view->RegisterRpc(*panel, "Mixed", &Panel::Mixed);
    view->RegisterRpc(*panel, "PauseOn", &Panel::PauseOn);
  }
  bool Call(std::string_view method, std::vector<RpcArg> args) {
    // Hands the call straight to the view, as if it had arrived, so no room or connection is
    // needed.
    return view->Dispatch(RpcCall{method, args, 2});
  }

  VirtualClock clock;
  World world{clock};
  RoomClient client{&world};
  NetworkView* view = nullptr;
  Panel* panel = nullptr;
};

TEST_F(NetworkViewTest, ASceneViewKeepsItsFixedIdAndIsFoundByIt) {
  EXPECT_EQ(view->ViewId(), 55u);
  EXPECT_TRUE(view->IsSceneView());
  EXPECT_EQ(view->OwnerActorNumber(), 0);
  EXPECT_EQ(client.FindView(55), view);
  EXPECT_FALSE(view->IsMine());  // not in a room
  // Changing the id also moves the entry the client searches by: the old id must stop finding the
  // view.
  view->SetViewId(56);
  EXPECT_EQ(client.FindView(55), nullptr);
  EXPECT_EQ(client.FindView(56), view);
}

TEST_F(NetworkViewTest, CallsRunTheRegisteredMethodWithTheirArguments) {
  struct Case {
    const char* method;
    std::vector<RpcArg> args;
    // Handled tells whether the method name is registered, not whether it ran: calls dropped for
    // wrong arguments still give true, and only "Unknown" gives false.
    bool handled;
    const char* heard;  // nullptr: nothing
  };
  const std::vector<Case> cases = {
      {"RPC_ShowPanel", {std::string("WaitingBackground")}, true, "show WaitingBackground"},
      {"RPC_SendTimer", {7.5f}, true, "timer 75"},
      {"RPC_SendTimer", {int32_t{3}}, true, "timer 30"},  // a whole number is a fine float
      {"Mixed", {int32_t{4}, 2.0f, true, std::string("x")}, true, "mixed 4 2 true x"},
      {"PauseOn", {}, true, "pause"},
      {"RPC_SendTimer", {std::string("ten")}, true, nullptr},  // wrong type: dropped
      {"RPC_SendTimer", {}, true, nullptr},                    // missing argument: dropped
      {"PauseOn", {true}, true, nullptr},                      // one too many: dropped
      {"Unknown", {}, false, nullptr},
  };
  for (const auto& c : cases) {
    // The panel is shared by all cases, so what earlier ones left behind must go first.
    panel->heard.clear();
    EXPECT_EQ(Call(c.method, c.args), c.handled) << c.method;
    if (c.heard) {
      EXPECT_EQ(panel->heard, std::vector<std::string>{c.heard}) << c.method;
    } else {
      EXPECT_TRUE(panel->heard.empty()) << c.method;
    }
  }
}

TEST_F(NetworkViewTest, EveryRegisteredComponentHearsTheCall) {
  Panel& second = view->Object().AddComponent<Panel>();
  // The same name is now registered twice on one view, and a single call must reach both panels
  // once.
  view->RegisterRpc(second, "PauseOn", &Panel::PauseOn);
  Call("PauseOn", {});
  EXPECT_EQ(panel->heard.size(), 1u);
  EXPECT_EQ(second.heard.size(), 1u);
}

TEST_F(NetworkViewTest, ARegistrationEndsWithItsComponent) {
  world.Destroy(panel);
  // The frame lets the destruction complete. The name then has no receiver left, so the call is
  // unhandled and the dead panel is not touched.
  world.RunFrames(1);
  EXPECT_FALSE(Call("PauseOn", {}));
  SceneObject& other = world.CreateObject("Other");
  Panel& listener = other.AddComponent<Panel>();
  // This listener sits on another object than the view, so the registration follows the component
  // and not the view's own object.
  view->RegisterRpc(listener, "PauseOn", &Panel::PauseOn);
  view->UnregisterRpcs(listener);
  EXPECT_FALSE(Call("PauseOn", {}));
}

TEST_F(NetworkViewTest, SendingOutsideARoomIsRefused) {
  EXPECT_FALSE(view->Rpc("PauseOn", RpcTarget::All));
  // The refusal also covers the local run: the target is All, yet the panel hears nothing.
  EXPECT_TRUE(panel->heard.empty());
  EXPECT_EQ(client.Instantiate("NetworkObjects/Nothing", {}, {}), nullptr);
}

TEST_F(NetworkViewTest, ADestroyedViewIsForgotten) {
  // Destroys the whole object, with the view as one of its components; its id must not lead to a
  // dead view.
  world.Destroy(&view->Object());
  world.RunFrames(1);
  EXPECT_EQ(client.FindView(55), nullptr);
}

TEST(RoomClientWorlds, ViewsMadeBeforeTheClientJoinIt) {
  VirtualClock clock;
  World world{clock};
  // This is the reverse of the fixture's order: the view exists first, and the client has to pick
  // it up when it is created.
  world.CreateObject("Early").AddComponent<NetworkView>(55u);
  RoomClient client{&world};
  ASSERT_NE(client.FindView(55), nullptr);
  EXPECT_EQ(client.FindView(55)->Client(), &client);
}

TEST(RoomClientWorlds, EachWorldFindsItsOwnClient) {
  VirtualClock clockA, clockB;
  World a{clockA};
  RoomClient clientA{&a};
  World b{clockB};
  RoomClient clientB{&b};
  EXPECT_EQ(RoomClient::For(a), &clientA);
  EXPECT_EQ(RoomClient::For(b), &clientB);
  SceneObject& inB = b.CreateObject("View");
  // Id 55 exists only in the second world, so finding it through the first client would mean that
  // the two share their views.
  inB.AddComponent<NetworkView>(55u);
  EXPECT_NE(clientB.FindView(55), nullptr);
  EXPECT_EQ(clientA.FindView(55), nullptr);
}

}  // namespace

namespace {

// Adds nothing of its own, so any registering and unregistering is done by the base class.
struct QuietListener : engine::net::RoomCallbacksComponent {};

// The app tears its room client down before the world's scenes: a listener that deactivates
// afterwards must not reach back into the gone client (AddressSanitizer would see it).
TEST(RoomListeners, OutliveTheirClientSafely) {
  engine::VirtualClock clock;
  engine::World world{clock};
  // Held by pointer so that it can be destroyed while the world and the listener live on.
  auto client = std::make_unique<engine::net::RoomClient>(&world);
  engine::SceneObject& object = world.CreateObject("Listener");
  object.AddComponent<QuietListener>();
  // The listener must have run in an active state while the client was there, otherwise there
  // would be nothing to undo later.
  world.RunFrames(1);
  client.reset();
  object.SetActive(false);  // would unregister from the destroyed client
  world.RunFrames(1);
}

}  // namespace
