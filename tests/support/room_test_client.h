// A room client that writes down what it hears, and waiting helpers for tests that talk to a real
// room server: they poll (or run frames) until a condition holds or a real-time limit passes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/world.h"
#include "engine/net/room_client.h"

namespace test_support {

struct HeardCall {
  uint32_t viewId = 0;
  std::string method;
  engine::net::RpcArgs args;
  int sender = 0;
};

class RecordingClient : public engine::net::RoomCallbacks {
 public:
  explicit RecordingClient(engine::World* world = nullptr) : client(world) {
    client.AddCallbackTarget(*this);
    client.SetRpcObserver([this](uint32_t viewId, const engine::net::RpcCall& call) {
      calls.push_back(
          {viewId, std::string(call.method), {call.args.begin(), call.args.end()}, call.senderActor});
    });
  }
  ~RecordingClient() override { client.RemoveCallbackTarget(*this); }

  engine::net::RoomSettings Settings(const std::string& url, const std::string& token = "token") const {
    engine::net::RoomSettings settings;
    settings.serverUrl = url;
    settings.appId = "switchback";
    settings.appVersion = "test";
    settings.accessToken = token;
    return settings;
  }

  void OnConnectedToMaster() override { ++connected; }
  void OnCreatedRoom() override { ++created; }
  void OnJoinedRoom() override { ++joined; }
  void OnJoinRandomFailed(int16_t code, const std::string&) override { joinRandomFailures.push_back(code); }
  void OnCreateRoomFailed(int16_t code, const std::string&) override { createFailures.push_back(code); }
  void OnJoinRoomFailed(int16_t code, const std::string&) override { joinFailures.push_back(code); }
  void OnLeftRoom() override { ++left; }
  void OnPlayerEnteredRoom(const engine::net::Player& p) override { entered.push_back(p.actorNumber); }
  void OnPlayerLeftRoom(const engine::net::Player& p) override { playersLeft.push_back(p.actorNumber); }
  void OnMasterClientSwitched(const engine::net::Player& p) override { masters.push_back(p.actorNumber); }
  void OnDisconnected(engine::net::DisconnectCause cause) override { disconnects.push_back(cause); }

  engine::net::RoomClient client;
  int connected = 0, created = 0, joined = 0, left = 0;
  std::vector<int16_t> joinRandomFailures, createFailures, joinFailures;
  std::vector<int> entered, playersLeft, masters;
  std::vector<engine::net::DisconnectCause> disconnects;
  std::vector<HeardCall> calls;
};

inline constexpr std::chrono::seconds kAnswerLimit{5};

// Polls the clients until `done` holds; false when the limit passed first.
inline bool PollUntil(const std::vector<engine::net::RoomClient*>& clients, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = kAnswerLimit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (auto* client : clients)
      client->Poll();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Polls for a while regardless (to show that something does NOT arrive).
inline void PollFor(const std::vector<engine::net::RoomClient*>& clients, std::chrono::milliseconds span) {
  PollUntil(
      clients, [] { return false; }, span);
}

// Runs one virtual-clock frame of each world (whose clients poll at frame start) until `done`.
inline bool RunUntil(const std::vector<engine::World*>& worlds, const std::function<bool()>& done,
                     std::chrono::milliseconds limit = kAnswerLimit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    for (auto* world : worlds)
      world->RunFrames(1);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace test_support
