// The room server: its ENet hosts (one, or several sharing the port when one cannot hold the
// players), their connections, and the rooms of its directory, all on the one thread that calls Run(). It
// checks every request (sizes, rates, who may do what) and relays what the room's other players must see.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/net/room_protocol.h"
#include "services/rooms/cluster/cluster_directory.h"
#include "services/rooms/server/directory_worker.h"
#include "services/rooms/server/position_keys.h"
#include "services/rooms/server/room_directory.h"
#include "services/rooms/server/ticket_checker.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetEvent ENetEvent;

namespace rooms {

struct ServerOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 0;  // 0: a free port
  std::string region = "local";
  std::string appId;       // empty: any application identity
  std::string authUrl;     // empty: every token is accepted
  size_t maxPeers = 4095;  // connections the server holds at once
  // One ENet host holds at most 4,095 peers, and every pass over it walks its whole peer table:
  // beyond this many players, several hosts (sockets sharing the port) split them.
  size_t peersPerHost = 4095;
  // A pass over the hosts at most this often while traffic is heavy, so that one pass handles a
  // batch of datagrams instead of one: the cost of a pass is per peer, not per message. Adds up to
  // this much delay under load; a pass that found little does not make the next one wait.
  double tickMs = 1;
  // The server's datagrams read and sent in batches (one system call for many), where the program
  // provides ENet's socket calls (services/rooms/sockets).
  bool batchSockets = true;
  // Positions may skip ENet (plain datagrams on the same socket, keyed per connection; see the
  // room protocol): off, every client's positions stay on ENet's unreliable channel.
  bool fastPositions = true;
  int maxPerAddress = 64;       // connections from one address, half-open handshakes included
  double handshakeSeconds = 2;  // a transport handshake not finished by then is given up
  double maxRate = 100;         // messages a second per peer (sustained)
  double burst = 200;           // messages a peer may send at once
  double helloSeconds = 10;     // a connection must say Hello within this
  double idleSeconds = 300;     // a connection that sends nothing for this long is closed
  double inactiveSeconds = 60;  // how long a seat is kept for a player who left inactive
  // How long the seat (and the session) of a player whose link went silent is held, counted from
  // the last thing heard from it. The others are told it left only when this runs out, so a
  // short drop followed by a resume is not a departure.
  double seatTimeoutSeconds = 10;
  size_t maxCachedObjects = 1024;  // per room: the newest instantiations a late joiner replays
  size_t maxRooms = 100000;
  // Several nodes: the shared directory in Redis ("" runs this node alone), where clients reach
  // this node (default udp://HOST:PORT as bound) and this node's name in the directory (default:
  // random).
  std::string redisUrl;
  std::string publicUrl;
  std::string nodeId;
  // On a stop, how long running matches may go on (no new rooms meanwhile) before everyone is told
  // the server is stopping.
  double drainSeconds = 0;
};

struct ServerStats {
  uint64_t received = 0;
  uint64_t sent = 0;
  uint64_t dropped = 0;  // malformed, unknown kind, or refused (not owner, not master, ...)
  uint64_t disconnectedForLimits = 0;
  // Position datagrams outside ENet: taken, refused (unknown key, or not from the key's
  // connection), and sent.
  uint64_t fastReceived = 0;
  uint64_t fastRefused = 0;
  uint64_t fastSent = 0;
};

class RoomServer {
 public:
  explicit RoomServer(ServerOptions options);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Binds the port; false with `error` when it cannot.
  bool Start(std::string& error);
  uint16_t Port() const { return port_; }
  const std::string& Host() const { return options_.host; }
  // Serves until `stop` turns true, drains (see Drain), then tells every peer the server stops.
  void Run(const std::atomic<bool>& stop);
  // Takes no new rooms from now on (the shared directory shows this node's rooms closed, so other
  // nodes take new players) and serves until no room holds a running match or drainSeconds have
  // passed.
  void Drain();
  bool Draining() const { return draining_; }
  // One pass of the loop: waits up to `waitMs` for traffic and handles it.
  void Step(uint32_t waitMs);
  void Shutdown();

  const ServerStats& Stats() const { return stats_; }
  // UDP datagrams the hosts have sent and messages the server has queued, since start: how well
  // messages to one peer share a datagram.
  uint64_t DatagramsSent() const;
  size_t HostCount() const { return hosts_.size(); }
  size_t PeerCount() const { return peers_.size(); }
  size_t RoomCount() const { return directory_->Count(); }

 private:
  struct Peer;
  // A welcomed player's session: who it is, and its current connection (0 while it is away).
  struct Session {
    std::string identity;
    PeerId peer = 0;
    double endsAt = 0;  // while away: when the session (and its held seat) is given up
  };

  double Now() const;
  bool CreateHosts(std::string& error);
  // Until a host's socket has datagrams or `waitMs` pass.
  void WaitForTraffic(uint32_t waitMs);
  void ServiceHost(ENetHost* host);
  void Dispatch(ENetEvent& event);
  void FlushHosts();
  void OnConnect(ENetPeer* enetPeer);
  void OnReceive(Peer& peer, const uint8_t* data, size_t size, uint8_t channel);
  void OnDisconnect(Peer& peer, uint32_t data);
  // The player's link went silent: its seat is held quietly for seatTimeoutSeconds.
  void HoldSeat(Peer& peer);
  // A Hello that names a session welcomed before: the same player again.
  void Resume(Peer& peer, std::string_view secret);
  void Kick(Peer& peer, engine::net::DisconnectCause cause, std::string_view text);
  void Forget(Peer& peer);
  void Welcome(Peer& peer);
  // Positions outside ENet (room_fast_positions.cpp): the connection's key, told after the
  // Welcome; what ENet's hook set aside during a service call, handled after it; and the send.
  void GiveFastKey(Peer& peer);
  static int InterceptDatagram(ENetHost* host, ENetEvent* event);
  // While a host of this server is serviced on this thread: whose hook it is.
  struct ServicingScope {
    explicit ServicingScope(RoomServer* server);
    ~ServicingScope();
  };
  void TakeFastPositions(ENetHost* host);
  bool SendOutsideEnet(const FastRoute& route, const std::vector<uint8_t>& bytes);
  // The player's seat learns its route, once it sends positions outside ENet and is in a room.
  void NoteFastRoute(Peer& peer);
  void Housekeeping();
  // Room metrics (room_drain.cpp): the loop's population, and a match's start and end.
  void CountForMetrics();
  void NoteMatchStart(Room& room);
  // Counts the room's match as ended (once: it is then no longer a match).
  void NoteMatchEnd(Room& room);
  // Whether the shared directory shows the room open: never while this node drains.
  bool AdvertisedOpen(const Room& room) const { return room.open && !draining_; }
  // While draining: refuses a request for a new room (true when it did).
  bool RefusedWhileDraining(Peer& peer, engine::net::wire::Kind request);

  void HandleHello(Peer& peer, const engine::net::wire::Message& m);
  void HandleJoinRandom(Peer& peer);
  void HandleCreate(Peer& peer, const engine::net::wire::Message& m);
  void HandleJoin(Peer& peer, const engine::net::wire::Message& m);
  void HandleLeave(Peer& peer, bool keepInactive);
  void HandleSetOpen(Peer& peer, const engine::net::wire::Message& m);
  void HandleRpc(Peer& peer, const engine::net::wire::Message& m);
  void HandleInstantiate(Peer& peer, const engine::net::wire::Message& m);
  void HandleDestroy(Peer& peer, const engine::net::wire::Message& m);
  void HandleLoadScene(Peer& peer, const engine::net::wire::Message& m);
  void HandlePosition(Peer& peer, const engine::net::wire::Message& m, std::span<const uint8_t> bytes);

  void Fail(Peer& peer, engine::net::wire::Kind request, int16_t code, std::string_view text);
  // Several nodes (room_cluster.cpp): seats and names go through the directory, whose calls run
  // on its worker; each request is answered from the job's completion, back on this thread.
  bool StartCluster(std::string& error);
  void ClusterJoinRandom(Peer& peer);
  void ClusterReserve(Peer& peer, const RoomRequest& request);
  // A create that takes a seat in an open room of the same size when one has space, else reserves
  // the name: one step in the directory, so two nodes never both make a room for a waiting pair.
  void ClusterJoinOrCreate(Peer& peer, const RoomRequest& request);
  void CreateReserved(Peer& peer, const RoomRequest& request);
  void ClusterJoin(Peer& peer, const engine::net::wire::Message& m);
  // Takes a claimed seat in a room of this node, or sends the player to the node that holds it;
  // `peer` is null when the player left meanwhile (the seat goes back).
  void TakeClaim(Peer* peer, engine::net::wire::Kind request, const cluster::SeatClaim& claim, bool redeemed);
  // On the worker: a claim in a room of this node is redeemed in the job that made it.
  static bool RedeemIfHere(cluster::ClusterDirectory& directory, const cluster::SeatClaim& claim);
  // One directory request per player at a time; false (and the request refused) while one runs.
  bool StartDirectoryRequest(Peer& peer, engine::net::wire::Kind request);
  // The player a completion answers: still connected and still outside a room, else null.
  Peer* Waiting(PeerId id);
  void AnswerUnavailable(PeerId id, engine::net::wire::Kind request);
  void Publish(const Room& room);
  void Unpublish(const std::string& name);
  void ClusterHeartbeat();
  // An older room on another node holds this room's name: its players are sent out, told why.
  void GiveUpLostRoom(const std::string& name);
  void LeaveCluster();
  // Logs when the directory goes away or comes back.
  void NoteDirectory(bool available);
  // `received`: on a rejoin, how much of the seat's room stream the player had (JoinRoom's count).
  void EnterRoom(Peer& peer, Room& room, int actor, bool rejoined, uint32_t received = 0);
  // The player leaves its room: kept inactive (seat and objects) or for good.
  void LeaveRoom(Peer& peer, bool keepInactive);
  void GiveUpSeat(Room& room, int actor, bool tellLeft);
  void PassMasterIfNeeded(Room& room);
  void CloseIfEmpty(Room& room);
  Room* RoomOf(const Peer& peer);

  bool Send(Peer& peer, const engine::net::wire::Message& m);
  bool SendBytes(Peer& peer, const std::vector<uint8_t>& bytes, uint8_t channel);
  // A room message to one seat: counted and kept in its stream, sent when its player is connected.
  void SendToSeat(Seat& seat, const std::vector<uint8_t>& bytes);
  // To every active player of the room but `except` (0: to all).
  void Broadcast(Room& room, const engine::net::wire::Message& m, PeerId except);
  // What encoded_ holds, on `channel`, the same way.
  void BroadcastEncoded(Room& room, uint8_t channel, PeerId except);
  // A checked Position (decoded, and its bytes), as the others' PositionEvent.
  void RelayPosition(Room& room, const engine::net::wire::Message& m, std::span<const uint8_t> position,
                     PeerId except);

  ServerOptions options_;
  std::vector<ENetHost*> hosts_;
  bool queued_ = false;             // something was queued for a peer since the hosts were last flushed
  double lastPass_ = 0;             // when the hosts were last serviced
  uint64_t lastPassDatagrams_ = 0;  // and how many datagrams that pass took
  uint16_t port_ = 0;
  std::unique_ptr<RoomDirectory> directory_;
  std::unique_ptr<DirectoryWorker> cluster_;
  double lastHeartbeat_ = 0;
  bool clusterWasAvailable_ = true;
  std::unique_ptr<TicketChecker> tokens_;
  std::unordered_map<PeerId, std::unique_ptr<Peer>> peers_;
  std::unordered_map<std::string, Session> sessions_;  // by secret
  uint64_t nextGuest_ = 0;
  std::unordered_map<uint32_t, int> perAddress_;
  PeerId nextPeer_ = 1;
  ServerStats stats_;
  bool draining_ = false;
  bool stopping_ = false;  // Shutdown() has begun
  double lastHousekeeping_ = 0;
  engine::net::wire::Message message_;
  engine::net::wire::DecodeScratch scratch_;
  std::vector<uint8_t> encoded_;
  std::vector<TokenCheckResult> verdicts_;
  PositionKeys<Peer> fastKeys_;  // position key -> its connection
  // Datagrams outside ENet set aside during a host's service call: their messages' bytes one after
  // another.
  struct FastDatagram {
    uint32_t host = 0;
    uint16_t port = 0;
    size_t offset = 0, size = 0;
    uint32_t key = 0;
    Peer* peer = nullptr;  // once looked up
  };
  std::vector<FastDatagram> fastInbox_;
  std::vector<uint8_t> fastBytes_;
};

}  // namespace rooms
