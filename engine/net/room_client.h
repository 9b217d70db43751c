// The room service client: one connection to a `switchback-rooms` server over ENet, the room it is
// in, and the networked side of its world (network views, remote calls, network instantiation,
// position updates, automatic scene synchronisation).
//
//   RoomClient client(&world);         // one per world; several may live in one process (tests, bots)
//   client.Connect(settings);          // OnConnectedToMaster once the server welcomed us
//   client.JoinRandomRoom();           // OnJoinedRoom or OnJoinRandomFailed
//   ... once per frame: client.Poll(); // all callbacks and remote calls run inside Poll()
//
// Poll() never blocks and reads no clock: it moves the transport along and delivers what came, so
// it runs the same under the real clock and under a virtual one. Everything runs on the main
// thread. The client knows nothing of the game: scenes, templates and components are the engine's.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/net/network_view.h"
#include "engine/net/room_callbacks.h"
#include "engine/net/room_protocol.h"
#include "engine/net/room_types.h"

namespace engine {
class World;
class SceneObject;
class Template;
}  // namespace engine

namespace engine::net {

class RoomClient;

// The room this client is in, as the server last reported it.
class Room {
 public:
  const std::string& Name() const { return name_; }
  int PlayerCount() const { return static_cast<int>(players_.size()); }
  uint8_t MaxPlayers() const { return maxPlayers_; }
  bool IsVisible() const { return visible_; }
  bool IsOpen() const { return open_; }
  // Only the room master may change it; otherwise a warning and nothing. The local value changes
  // at once; the server tells the others.
  void SetIsOpen(bool open);
  // Active players by actor number (players who left, kept inactive, are not listed).
  const std::vector<Player>& Players() const { return players_; }
  const Player* GetPlayer(int actorNumber) const;
  int MasterClientActorNumber() const { return masterActor_; }

 private:
  friend class RoomClient;
  RoomClient* client_ = nullptr;
  std::string name_;
  uint8_t maxPlayers_ = 0;
  bool visible_ = true;
  bool open_ = true;
  int masterActor_ = 0;
  std::vector<Player> players_;
};

// Counters for tools and tests (never reset).
struct RoomClientStats {
  uint64_t messagesSent = 0;      // positions outside ENet included
  uint64_t messagesReceived = 0;  // positions outside ENet that were taken included
  uint64_t messagesDropped = 0;   // malformed, unknown kind, or for an unknown view
  // Position datagrams outside ENet (see RoomSettings::positionsOutsideEnet): sent, taken, and
  // refused (not from the server's address, not this connection's key, or not a position).
  uint64_t fastPositionsSent = 0;
  uint64_t fastPositionsTaken = 0;
  uint64_t fastPositionsRefused = 0;
  uint64_t rpcsReceived = 0;
  uint64_t redirectsFollowed = 0;  // rooms found on another node of a shared directory
};

class RoomClient {
 public:
  // `world` null: a client without a scene side (load bots, server tests): room operations and raw
  // remote calls only. With a world, the client is the world's (RoomClient::For finds it).
  explicit RoomClient(World* world = nullptr);
  ~RoomClient();  // disconnects at once
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  // The client of a world (the most recent one made for it), or nullptr.
  static RoomClient* For(const World& world);

  // ---- connection ----
  // The project's stored connection settings (the app sets them from its deployment settings;
  // nothing is built in). The credential in them is ignored: it comes from the ticket source.
  static void SetProjectSettings(RoomSettings settings);
  static const RoomSettings& ProjectSettings();
  // Where ConnectUsingSettings gets the room ticket it shows the server (and a redirect to another
  // node the fresh one it shows there, as a ticket is redeemed once): the source asks for one
  // (the app: the backend, with the player's access token, which never travels to the room
  // server) and hands it to `deliver` on the main thread, at once or later ("" when none came),
  // with the application identity it was issued for when the settings name none (the Hello must
  // name the same one for the server to redeem it).
  using TicketSource =
      std::function<void(std::function<void(std::string ticket, std::string appId)> deliver)>;
  void SetTicketSource(TicketSource source) { ticketSource_ = std::move(source); }
  // Connect() with the project's settings and a fresh ticket from the source (the state is
  // Connecting while the ticket is on its way; Disconnect() then drops it).
  bool ConnectUsingSettings();
  // Starts connecting with these settings; false (and OnDisconnected(InvalidSettings) at the next
  // Poll) when the address cannot be used. Connecting while connected does nothing and is false.
  bool Connect(const RoomSettings& settings);
  // Closes the connection (after sending what is queued); OnDisconnected(ClientRequest) follows.
  void Disconnect();
  ConnectionState State() const { return state_; }
  // Connected to the server at all (welcomed, joining, in a room or leaving).
  bool IsConnected() const;
  // Welcomed and no room request on its way (in a room or not).
  bool IsConnectedAndReady() const;
  bool InRoom() const { return state_ == ConnectionState::Joined; }
  // The link dropped while in a room and the client is reconnecting to take its seat back (for up
  // to about 10 s after the server last answered: silence cannot tell a cut link from a server
  // that is gone). The game sees no callback for it: the room stays, reliable sends wait and go
  // out once back, positions are dropped meanwhile. When the seat cannot be had back,
  // OnDisconnected(ConnectionLost) ends it as a loss would; a server that is plainly gone ends it
  // at once: its machine refuses our datagrams (nothing listens on its port), or it answers the
  // resume without knowing the session (it restarted).
  bool IsResuming() const { return resuming_; }
  // The region code the server reported (empty before the welcome).
  const std::string& CloudRegion() const { return region_; }
  DisconnectCause LastDisconnectCause() const { return lastCause_; }
  // The server's words for the last refusal or disconnect (empty when it gave none).
  const std::string& LastDisconnectMessage() const { return lastCauseMessage_; }

  // ---- matchmaking ----
  // Each is false (and nothing is sent) when not ready; otherwise the answer is a callback.
  bool JoinRandomRoom();
  bool CreateRoom(std::string_view name, const RoomOptions& options = {});
  bool JoinRoom(std::string_view name);
  // keepInactive: the server keeps this player's seat and objects for a while (see docs/TWO_PLAYERS.md),
  // so a JoinRoom of the same room with the same token gets them back.
  bool LeaveRoom(bool keepInactive = true);

  // The room, while in one (nullptr otherwise).
  Room* CurrentRoom() { return InRoom() ? &room_ : nullptr; }
  const Room* CurrentRoom() const { return InRoom() ? &room_ : nullptr; }
  // The local player while in a room (nullptr otherwise).
  const Player* LocalPlayer() const;
  int LocalActorNumber() const { return InRoom() ? localActor_ : 0; }
  bool IsMasterClient() const { return InRoom() && localActor_ == room_.masterActor_; }

  // ---- listeners ----
  void AddCallbackTarget(RoomCallbacks& target);
  void RemoveCallbackTarget(RoomCallbacks& target);

  // ---- scenes ----
  // When on, the room master's LoadLevel loads the same scene on every client of the room, late
  // joiners included (the server keeps the room's current scene).
  void SetAutomaticallySyncScene(bool on) { autoSyncScene_ = on; }
  bool AutomaticallySyncScene() const { return autoSyncScene_; }
  // Loads a scene through the world's loader (end of this frame); as room master with automatic
  // scene synchronisation on, every client of the room loads it too. Others only load locally.
  void LoadLevel(int buildIndex);
  void LoadLevel(std::string_view sceneName);

  // ---- networked objects ----
  // A copy of the template registered under `resourcePath` (Resources::Register<Template>), here
  // and on every device of the room (and late joiners), named "<template> (copy)", owned by this
  // player. nullptr (with a log line) when not in a room or the template is unknown.
  SceneObject* Instantiate(std::string_view resourcePath, Vec3 position, Quat rotation, uint8_t group = 0,
                           std::span<const RpcArg> data = {});
  // Destroys an object made by Instantiate on every device. Only the owner may; false otherwise.
  bool Destroy(SceneObject& object);
  bool Destroy(NetworkView& view);
  // The live view with this id in this world, or nullptr.
  NetworkView* FindView(uint32_t viewId) const;

  // ---- low level (views use these; bots and tests may too) ----
  bool SendRpc(uint32_t viewId, std::string_view method, RpcTarget target, std::span<const RpcArg> args);
  // `stamp`: the sender's clock in milliseconds (the receiver orders and spaces snapshots by it).
  // Unreliable: outside ENet once the server gave this connection a key (and the settings allow
  // it), on ENet's position channel before that; dropped while the link is being taken back.
  bool SendPosition(uint32_t viewId, Vec3 position, Quat rotation, uint32_t stamp = 0);
  // Sees every remote call that arrives (before it is dispatched to a view), with its view id.
  // For tools and tests; transient spans.
  using RpcObserver = std::function<void(uint32_t viewId, const RpcCall& call)>;
  void SetRpcObserver(RpcObserver observer) { rpcObserver_ = std::move(observer); }
  // Sends raw bytes on the reliable channel (tests of the server's limits only).
  bool SendRawForTesting(std::span<const uint8_t> bytes, bool reliable = true);

  // ---- the loop ----
  // Moves the transport along and delivers what arrived. Call once per frame (the app does it at
  // frame start); a nested call from a callback does nothing.
  void Poll();
  // Registers Poll() as a frame-start hook of the world (what the app and scene tests use).
  void PollEveryFrame();

  const RoomClientStats& Stats() const { return stats_; }
  World* GetWorld() const { return world_; }

 private:
  friend class NetworkView;
  friend class Room;
  struct Transport;
  struct PendingIdentity;

  // A room on another node: where it is and the seat claimed there, until the join is answered.
  struct Redirect {
    std::string room;
    std::string claim;
    wire::Kind request = wire::Kind::JoinRandom;
    std::string url;  // the node's address
  };

  bool Ready(std::string_view what);
  std::unique_ptr<Transport> OpenTransport(std::string_view url, DisconnectCause& failure);
  void ClearRoom();
  void RegisterView(NetworkView& view);
  void UnregisterView(NetworkView& view);
  void OnViewIdChanged(NetworkView& view, uint32_t oldId);
  void TakeIdentity(NetworkView& view);
  SceneObject* Build(const Template& tmpl, uint32_t viewId, int owner, std::string_view path, Vec3 position,
                     Quat rotation, uint8_t group, std::span<const RpcArg> data);
  void LoadLevelImpl(int buildIndex, std::string_view sceneName);
  // `queue`: while resuming, a reliable message waits for the rejoin (the resume's own handshake
  // goes at once).
  bool SendMessage(const wire::Message& m, bool queue = true);
  bool SendFastPosition(const wire::Message& m);
  bool Send(std::span<const uint8_t> bytes, bool reliable, bool queue = true);
  void BeginResume();
  void TryResume();
  void Handle(std::span<const uint8_t> bytes);
  void HandleWelcome(const wire::Message& m);
  void HandleRedirect(const wire::Message& m);
  // Over to the node a redirect named, showing it this credential (a fresh ticket, when tickets
  // come from a source); FailRedirect answers the game's request with kRedirectFailed instead.
  void MoveToRedirect(std::string credential);
  void FailRedirect(std::string_view why);
  void HandleJoined(const wire::Message& m);
  void HandleRoomFailed(const wire::Message& m);
  void HandleRejoined(const wire::Message& m);
  void HandlePlayerEntered(const wire::Message& m);
  void HandlePlayerLeft(const wire::Message& m);
  void HandleMasterSwitched(const wire::Message& m);
  void HandleRpc(const wire::Message& m);
  void HandleInstantiated(const wire::Message& m);
  void HandleSceneLoaded(const wire::Message& m);
  void HandlePositionEvent(const wire::Message& m);
  // The positions that came outside ENet during the last service call of the transport.
  void TakeFastPositions();
  void HandleTransportDisconnect(uint32_t data);
  void HandleRefusal();
  void EndConnection(DisconnectCause cause);
  template <class F>
  void Notify(F&& call);

  World* world_;
  std::unique_ptr<Transport> transport_;
  std::unique_ptr<Transport> retired_;  // a closed transport, freed at the end of Poll
  std::unique_ptr<PendingIdentity> pending_;
  ConnectionState state_ = ConnectionState::Disconnected;
  RoomSettings settings_;
  std::string region_;
  DisconnectCause lastCause_ = DisconnectCause::None;
  std::string lastCauseMessage_;
  DisconnectCause refusedCause_ = DisconnectCause::None;  // what the server's Refused said
  std::string refusedText_;
  Room room_;
  int localActor_ = 0;
  std::string session_;  // the server's secret for this session (never logged or stored)
  std::string url_;      // the node this client talks to now
  bool resuming_ = false;
  uint32_t streamCount_ = 0;  // room messages received from the seat's stream (see room_protocol.h)
  // This player's own room requests since it took its seat: how many, and the newest of them,
  // sent again after a drop from where the server's count ends.
  uint32_t requestsSent_ = 0;
  std::deque<std::vector<uint8_t>> recentRequests_;
  uint32_t resumeUntil_ = 0;  // the transport's clock, ms
  uint32_t lastHeard_ = 0;    // when the server was last heard (the transport's clock, ms)
  std::vector<std::vector<uint8_t>> resumeQueue_;
  bool creatingRequested_ = false;
  std::string creatingName_;
  wire::Kind lastRequest_ = wire::Kind::JoinRandom;
  std::optional<Redirect> redirect_;
  bool autoSyncScene_ = false;
  bool polling_ = false;
  int notifying_ = 0;
  uint32_t nextViewSerial_ = 1;
  std::vector<RoomCallbacks*> targets_;
  std::vector<NetworkView*> views_;
  std::unordered_map<uint32_t, NetworkView*> viewsById_;
  RpcObserver rpcObserver_;
  TicketSource ticketSource_;
  uint64_t ticketWait_ = 0;  // the ticket request being waited for (older deliveries are dropped)
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // deliveries after destruction see false
  RoomClientStats stats_;
  // Room content that came while a synchronised scene load was pending waits for the new scene.
  std::vector<std::vector<uint8_t>> held_;
  bool sceneLoadPending_ = false;
  int64_t sceneLoadFrame_ = 0;
  uint32_t frameHook_ = 0;
  bool hooked_ = false;
  std::vector<DisconnectCause> pendingLocalDisconnect_;
  std::vector<uint8_t> sendBuffer_;
  wire::Message message_;
  wire::DecodeScratch scratch_;
  wire::Message fastMessage_;  // decoding inside ENet's receive, apart from Handle's
  wire::DecodeScratch fastScratch_;
};

}  // namespace engine::net
