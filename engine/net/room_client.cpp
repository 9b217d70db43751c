#include "engine/net/room_client.h"

#include <enet/enet.h>

#ifdef __linux__
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/core/template.h"
#include "engine/core/world.h"
#include "engine/net/network_transform.h"
#include "engine/net/network_view.h"
#include "engine/net/position_datagrams.h"
#include "engine/net/room_protocol.h"
#include "engine/net/transport_memory.h"

namespace engine::net {

using wire::Kind;
using wire::Message;

namespace {

// How long the transport waits for the server before it counts the connection as lost, ms
// (shorter while connecting: nobody answering at all is worth saying soon).
constexpr enet_uint32 kTimeoutMinimumMs = 2500;
constexpr enet_uint32 kTimeoutMaximumMs = 3000;
// After a drop is noticed, the client keeps reconnecting to take its seat back until 10 s after the
// server was last heard (how long the server holds the seat, counted the same way), and for at
// least 3 s however long ago that was.
constexpr enet_uint32 kResumeWindowMs = 10000;
constexpr enet_uint32 kLeastResumeMs = 3000;
// Reliable messages that wait for the rejoin (beyond it the oldest go).
constexpr size_t kMaxResumeQueue = 256;
constexpr enet_uint32 kConnectTimeoutMinimumMs = 1000;
constexpr enet_uint32 kConnectTimeoutMaximumMs = 3000;
// Room content held while a synchronised scene loads (beyond it the oldest is dropped).
constexpr size_t kMaxHeldMessages = 4096;
// Positions outside ENet taken in one service call of the transport (one pass reads at most 256
// datagrams; this only bounds a flood).
constexpr size_t kMaxFastInbox = 1024;

// Clients that have a world, in the order they were made. The function-local static is built on
// first use, so it is ready whenever the first client is constructed.
std::vector<std::pair<const World*, RoomClient*>>& Clients() {
  static std::vector<std::pair<const World*, RoomClient*>> clients;
  return clients;
}

bool NetworkStarted() {
  return StartTransport();
}

// Messages about the room's objects and calls, which must see the scene they were made in.
bool IsRoomContent(Kind kind) {
  return kind == Kind::RpcEvent || kind == Kind::Instantiated || kind == Kind::Destroyed ||
         kind == Kind::PositionEvent;
}

// The client whose transport is being serviced on this thread. ENet hands each datagram its socket
// receives to the host's intercept first, and that callback carries no user pointer; a host is
// only ever serviced from its client's Poll, so the client being polled is the one the datagram
// is for. Thread-local rather than a registry of hosts: nothing to keep in step when transports
// come and go, and clients polled on other threads (load bots) stay apart without a lock.
thread_local RoomClient* polledClient = nullptr;

class PollingScope {
 public:
  explicit PollingScope(RoomClient* client) : previous_(polledClient) { polledClient = client; }
  ~PollingScope() { polledClient = previous_; }
  PollingScope(const PollingScope&) = delete;
  PollingScope& operator=(const PollingScope&) = delete;

 private:
  RoomClient* previous_;
};

// Looks in the resource cache and loads nothing: a path with no cached template gives nullptr. The
// cast is sound because the key is made for Template.
const Template* FindTemplate(std::string_view resourcePath) {
  auto& cache = Resources::detail::Cache();
  auto it = cache.find(Resources::detail::Key<Template>(resourcePath));
  return it == cache.end() ? nullptr : static_cast<const Template*>(it->second.get());
}

}  // namespace

struct RoomClient::Transport {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  ENetAddress server{};
  bool connected = false;  // the transport's handshake completed
  // The key the server gave this connection for positions outside ENet (PositionKey). It belongs to
  // the connection: a new transport (redirect, resume, reconnect) starts without one.
  std::optional<uint32_t> positionKey;
  // Positions outside ENet taken during the current service call, handled once it returned (no game
  // code runs inside ENet's receive).
  std::vector<Message> fastInbox;
  ~Transport() {
    if (peer && connected)
      enet_peer_disconnect_now(peer, wire::DisconnectData(DisconnectCause::ClientRequest));
    if (host) enet_host_destroy(host);
  }
  // Asks the system to keep the network's error reports for this socket (read by Refused()).
  void ListenForRefusals() {
#ifdef __linux__
    const int on = 1;
    setsockopt(host->socket, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
#endif
  }
  // The server's machine answered that nothing listens on the server's port (the room server is
  // gone; a port-unreachable report came back for one of our datagrams). Silence is not this: a
  // cut link, a machine switched off or a lost route say nothing, and neither do our own network's
  // troubles (no route, interface down), which a phone has for a moment when it changes networks.
  bool Refused() {
#ifdef __linux__
    for (;;) {
      alignas(cmsghdr) char control[512];
      sockaddr_in from{};
      char data[64];
      iovec io{data, sizeof data};
      msghdr message{};
      message.msg_name = &from;
      message.msg_namelen = sizeof from;
      message.msg_iov = &io;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      if (recvmsg(host->socket, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) return false;
      // The report names the address our datagram went to: only the server's counts.
      const bool toServer = from.sin_addr.s_addr == server.host && ntohs(from.sin_port) == server.port;
      for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
        sock_extended_err report{};
        std::memcpy(&report, CMSG_DATA(c), sizeof report);
        if (toServer && report.ee_origin == SO_EE_ORIGIN_ICMP && report.ee_errno == ECONNREFUSED) return true;
      }
    }
#else
    return false;
#endif
  }
  // ENet's intercept: a position datagram outside ENet is never ENet's to parse (1: consumed),
  // whoever sent it; it is taken only from the server's address, with this connection's key, and
  // when it holds a PositionEvent. Anything else goes on to ENet (0).
  static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* /*event*/) {
    uint32_t key = 0;
    std::span<const uint8_t> message;
    if (!ReceivedPositionDatagram(*host, key, message)) return 0;
    RoomClient* client = polledClient;
    if (!client || !client->transport_ || client->transport_->host != host) return 1;
    client->transport_->TakeFast(*client, key, message);
    return 1;
  }
  void TakeFast(RoomClient& client, uint32_t key, std::span<const uint8_t> message) {
    const ENetAddress& from = host->receivedAddress;
    Message& m = client.fastMessage_;
    const bool taken = from.host == peer->address.host && from.port == peer->address.port && positionKey &&
                       key == *positionKey && fastInbox.size() < kMaxFastInbox &&
                       wire::Decode(message, m, client.fastScratch_) == wire::DecodeError::None &&
                       m.kind == Kind::PositionEvent;
    if (!taken) {
      ++client.stats_.fastPositionsRefused;
      return;
    }
    ++client.stats_.fastPositionsTaken;
    ++client.stats_.messagesReceived;
    // A copy of the numbers only: the decoded views point into ENet's receive buffer.
    Message& copy = fastInbox.emplace_back();
    copy.kind = Kind::PositionEvent;
    copy.viewId = m.viewId;
    copy.stamp = m.stamp;
    std::copy(std::begin(m.position), std::end(m.position), copy.position);
    std::copy(std::begin(m.rotation), std::end(m.rotation), copy.rotation);
    // ENet pings a peer it has not heard from for 500 ms, and the resume logic reads when the
    // server was last heard from this field: a link busy with positions outside ENet is heard.
    peer->lastReceiveTime = host->serviceTime;
  }
};

// What the view being created by an instantiation takes as its identity.
struct RoomClient::PendingIdentity {
  bool active = false;
  uint32_t viewId = 0;
  int owner = 0;
  uint8_t group = 0;
  // The path and data are borrowed from Build's caller and may be read only while active is true;
  // TakeIdentity copies them into the view.
  std::string_view path;
  std::span<const RpcArg> data;
};

// ---- Room ----

void Room::SetIsOpen(bool open) {
  if (!client_ || !client_->IsMasterClient()) {
    log::Warning("only the room master may open or close the room");
    return;
  }
  // The local value changes without waiting for the server; an OpenChanged message that comes
  // later overwrites it.
  open_ = open;
  Message m;
  m.kind = Kind::SetOpen;
  m.open = open;
  client_->SendMessage(m);
}

// The pointer reaches into the player list, so it must not be kept across a join, a leave or
// ClearRoom. An unknown actor number gives nullptr.
const Player* Room::GetPlayer(int actorNumber) const {
  for (const auto& p : players_)
    if (p.actorNumber == actorNumber) return &p;
  return nullptr;
}

// ---- construction ----

RoomClient::RoomClient(World* world) : world_(world), pending_(std::make_unique<PendingIdentity>()) {
  room_.client_ = this;
  // A client without a world can still connect and exchange messages. For does not find it, and it
  // builds no objects.
  if (!world_) return;
  Clients().emplace_back(world_, this);
  // Views made before the client (a scene built first) join it now.
  std::vector<NetworkView*> existing;
  world_->FindAll(existing);
  for (NetworkView* view : existing) {
    if (view->registeredWith_) continue;
    // RegisterView does not set this pointer. The view needs it to report a changed id and its own
    // destruction to this client.
    view->registeredWith_ = this;
    RegisterView(*view);
  }
}

RoomClient::~RoomClient() {
  if (hooked_ && world_) world_->RemoveFrameStartHook(static_cast<World::HookId>(frameHook_));
  for (NetworkView* view : views_)
    view->registeredWith_ = nullptr;
  // Listeners that outlive the client (components of a world torn down after it) must not call
  // back into it when they deactivate.
  const std::vector<RoomCallbacks*> targets = targets_;
  for (RoomCallbacks* target : targets)
    if (target) target->OnClientGone(*this);
  transport_.reset();
  retired_.reset();
  alive_.reset();
  std::erase_if(Clients(), [&](const auto& e) { return e.second == this; });
}

// Searches from the newest entry back, so of two clients for one world the later one is found, and
// the earlier one again once that is destroyed.
RoomClient* RoomClient::For(const World& world) {
  for (auto it = Clients().rbegin(); it != Clients().rend(); ++it)
    if (it->first == &world) return it->second;
  return nullptr;
}

void RoomClient::PollEveryFrame() {
  if (hooked_ || !world_) return;
  frameHook_ = world_->AddFrameStartHook([this] { Poll(); });
  hooked_ = true;
}

// ---- connection ----

namespace {
RoomSettings& StoredSettings() {
  static RoomSettings settings;
  return settings;
}
}  // namespace

void RoomClient::SetProjectSettings(RoomSettings settings) {
  // The stored settings hold no token. ConnectUsingSettings asks tokenSource_ for one at each
  // connection instead.
  settings.accessToken.clear();
  StoredSettings() = std::move(settings);
}

const RoomSettings& RoomClient::ProjectSettings() {
  return StoredSettings();
}

bool RoomClient::ConnectUsingSettings() {
  RoomSettings settings = StoredSettings();
  if (!ticketSource_) return Connect(settings);
  if (state_ != ConnectionState::Disconnected) {
    log::Warning("room service: already connected or connecting");
    return false;
  }
  state_ = ConnectionState::Connecting;  // no transport yet: the ticket comes first
  const uint64_t wait = ++ticketWait_;
  std::weak_ptr<bool> alive = alive_;
  ticketSource_([this, alive, wait, settings](std::string ticket, std::string appId) mutable {
    if (alive.expired() || wait != ticketWait_ || state_ != ConnectionState::Connecting || transport_) return;
    state_ = ConnectionState::Disconnected;
    settings.accessToken = std::move(ticket);
    if (settings.appId.empty()) settings.appId = std::move(appId);
    Connect(settings);
  });
  return true;
}

std::unique_ptr<RoomClient::Transport> RoomClient::OpenTransport(std::string_view url,
                                                                 DisconnectCause& failure) {
  std::string host;
  uint16_t port = 0;
  failure = DisconnectCause::InvalidSettings;
  if (url.empty()) {
    log::Error("room service: no server address is set");
    return nullptr;
  }
  if (!wire::ParseUrl(url, host, port)) {
    log::Error("room service: the server address cannot be used (want udp://HOST:PORT)");
    return nullptr;
  }
  ENetAddress address{};
  if (!NetworkStarted() || enet_address_set_host(&address, host.c_str()) != 0) {
    log::Error("room service: cannot resolve the server's host");
    return nullptr;
  }
  address.port = port;
  failure = DisconnectCause::ServerUnreachable;
  auto transport = std::make_unique<Transport>();
  transport->host = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
  if (!transport->host) return nullptr;
  transport->host->intercept = &Transport::Intercept;
  transport->server = address;
  transport->ListenForRefusals();
  transport->peer = enet_host_connect(transport->host, &address, wire::kChannelCount, 0);
  if (!transport->peer) return nullptr;
  enet_peer_timeout(transport->peer, 0, kConnectTimeoutMinimumMs, kConnectTimeoutMaximumMs);
  return transport;
}

bool RoomClient::Connect(const RoomSettings& settings) {
  if (state_ != ConnectionState::Disconnected) {
    log::Warning("room service: already connected or connecting");
    return false;
  }
  if (settings.appId.size() > wire::kMaxNameBytes || settings.appVersion.size() > wire::kMaxNameBytes ||
      settings.region.size() > wire::kMaxNameBytes || settings.accessToken.size() > wire::kMaxTokenBytes) {
    log::Error("room service: the server address or settings cannot be used (want udp://HOST:PORT)");
    pendingLocalDisconnect_.push_back(DisconnectCause::InvalidSettings);
    return false;
  }
  DisconnectCause failure = DisconnectCause::None;
  auto transport = OpenTransport(settings.serverUrl, failure);
  if (!transport) {
    pendingLocalDisconnect_.push_back(failure);
    return false;
  }
  transport_ = std::move(transport);
  settings_ = settings;
  url_ = settings.serverUrl;
  session_.clear();
  refusedCause_ = DisconnectCause::None;
  refusedText_.clear();
  redirect_.reset();
  state_ = ConnectionState::Connecting;
  return true;
}

void RoomClient::Disconnect() {
  if (state_ == ConnectionState::Disconnected || state_ == ConnectionState::Disconnecting) return;
  ++ticketWait_;  // a ticket still on its way opens nothing
  ClearRoom();
  if (transport_ && transport_->connected) {
    enet_peer_disconnect_later(transport_->peer, wire::DisconnectData(DisconnectCause::ClientRequest));
    enet_host_flush(transport_->host);
    state_ = ConnectionState::Disconnecting;
    return;
  }
  retired_ = std::move(transport_);
  state_ = ConnectionState::Disconnected;
  pendingLocalDisconnect_.push_back(DisconnectCause::ClientRequest);
}

bool RoomClient::IsConnected() const {
  return state_ == ConnectionState::ConnectedToMaster || state_ == ConnectionState::Joining ||
         state_ == ConnectionState::Joined || state_ == ConnectionState::Leaving;
}

// Unlike IsConnected, this leaves out Joining and Leaving, in which a request is still unanswered.
bool RoomClient::IsConnectedAndReady() const {
  return state_ == ConnectionState::ConnectedToMaster || state_ == ConnectionState::Joined;
}

void RoomClient::EndConnection(DisconnectCause cause) {
  if (state_ == ConnectionState::Disconnected && !transport_) return;
  // A Refused message arrives ahead of the disconnect and says more than the transport can, so its
  // cause replaces the one passed in.
  if (refusedCause_ != DisconnectCause::None) cause = refusedCause_;
  lastCause_ = cause;
  lastCauseMessage_ = refusedText_.empty() ? std::string(ToString(cause)) : refusedText_;
  // Parked rather than freed, as this may run inside Poll's loop on an event of this very host.
  // The loop stops once transport_ is empty.
  retired_ = std::move(transport_);
  ClearRoom();
  state_ = ConnectionState::Disconnected;
  if (cause != DisconnectCause::ClientRequest)
    log::Warning("room service: disconnected: {}", lastCauseMessage_);
  // Listeners hear last, when the state is already Disconnected, so one of them may call Connect
  // from inside the callback.
  Notify([&](RoomCallbacks& t) { t.OnDisconnected(cause); });
}

void RoomClient::HandleTransportDisconnect(uint32_t data) {
  if (data == 0 && state_ != ConnectionState::Disconnecting) {
    if (resuming_) {  // an attempt that did not get through: again, while the seat is held
      if (static_cast<int32_t>(enet_time_get() - resumeUntil_) < 0) return TryResume();
      log::Warning("room service: the seat could not be taken back in time");
    } else if (state_ == ConnectionState::Joined && transport_ && transport_->connected &&
               !session_.empty() &&
               refusedCause_ == DisconnectCause::None) {  // a server that said why it closed is not resumed
      return BeginResume();
    }
  }
  DisconnectCause cause = DisconnectCause::ConnectionLost;
  if (resuming_) {
    // The room was lost with the link: reconnecting found nobody, which is the same loss.
  } else if (state_ == ConnectionState::Disconnecting) {
    cause = DisconnectCause::ClientRequest;
  } else if (data != 0) {
    cause = wire::CauseFromDisconnectData(data);
  } else if (transport_ && !transport_->connected) {
    cause = DisconnectCause::ServerUnreachable;
  }
  EndConnection(cause);
}

// Nothing listens at the server's address any more: the room server is gone (stopped without a
// word, crashed, or restarted and would not know this session). Waiting out the seat's time would
// only keep the player looking at a match that cannot go on, so the room is lost now.
void RoomClient::HandleRefusal() {
  DisconnectCause cause = DisconnectCause::ConnectionLost;
  if (state_ == ConnectionState::Disconnecting) {
    cause = DisconnectCause::ClientRequest;
  } else if (!resuming_ && !transport_->connected) {
    cause = DisconnectCause::ServerUnreachable;
  }
  if (cause != DisconnectCause::ClientRequest)
    log::Warning("room service: nothing listens at the room server's address any more");
  EndConnection(cause);
}

void RoomClient::BeginResume() {
  resuming_ = true;
  const enet_uint32 now = enet_time_get();
  const enet_uint32 byLastHeard = lastHeard_ + kResumeWindowMs;
  resumeUntil_ =
      static_cast<int32_t>(byLastHeard - (now + kLeastResumeMs)) > 0 ? byLastHeard : now + kLeastResumeMs;
  log::Warning("room service: the connection dropped; reconnecting to room {}", room_.name_);
  TryResume();
}

void RoomClient::TryResume() {
  DisconnectCause failure = DisconnectCause::None;
  auto next = OpenTransport(url_, failure);
  retired_ = std::move(transport_);
  transport_ = std::move(next);
  if (!transport_) return EndConnection(DisconnectCause::ConnectionLost);
  // No attempt outlives the seat: the last one gives up when the window ends.
  const auto left =
      static_cast<enet_uint32>(std::max<int32_t>(1, static_cast<int32_t>(resumeUntil_ - enet_time_get())));
  enet_peer_timeout(transport_->peer, 0, std::min(kConnectTimeoutMinimumMs, left),
                    std::min(kConnectTimeoutMaximumMs, left));
}

// ---- matchmaking ----

bool RoomClient::Ready(std::string_view what) {
  // This also refuses a second request while the first is unanswered, because sending one moves
  // the state to Joining.
  if (state_ == ConnectionState::ConnectedToMaster) return true;
  log::Warning("room service: {} needs a connection and no room ({})", what, ToString(state_));
  return false;
}

// True means that the request went out. The outcome comes later through OnJoinedRoom or
// OnJoinRandomFailed.
bool RoomClient::JoinRandomRoom() {
  if (!Ready("join random")) return false;
  Message m;
  m.kind = Kind::JoinRandom;
  if (!SendMessage(m)) return false;
  state_ = ConnectionState::Joining;
  // Kept in case the server answers with a redirect, so that a failed move is reported through the
  // callback that fits this request.
  lastRequest_ = Kind::JoinRandom;
  return true;
}

bool RoomClient::CreateRoom(std::string_view name, const RoomOptions& options) {
  if (!Ready("create room")) return false;
  Message m;
  m.kind = Kind::CreateRoom;
  m.name = name;
  m.visible = options.isVisible;
  m.open = options.isOpen;
  m.maxPlayers = options.maxPlayers;
  m.flag = options.joinOpenRoomInstead;
  if (!SendMessage(m)) return false;
  state_ = ConnectionState::Joining;
  creatingRequested_ = true;
  creatingName_.assign(name);
  lastRequest_ = Kind::CreateRoom;
  return true;
}

bool RoomClient::JoinRoom(std::string_view name) {
  if (!Ready("join room")) return false;
  Message m;
  m.kind = Kind::JoinRoom;
  m.name = name;
  if (!SendMessage(m)) return false;
  state_ = ConnectionState::Joining;
  lastRequest_ = Kind::JoinRoom;
  return true;
}

bool RoomClient::LeaveRoom(bool keepInactive) {
  if (state_ != ConnectionState::Joined) return false;
  Message m;
  m.kind = Kind::LeaveRoom;
  m.flag = keepInactive;
  if (!SendMessage(m)) return false;
  // The room's data stays as it is until the LeftRoom message clears it.
  state_ = ConnectionState::Leaving;
  return true;
}

const Player* RoomClient::LocalPlayer() const {
  return InRoom() ? room_.GetPlayer(localActor_) : nullptr;
}

void RoomClient::ClearRoom() {
  room_.name_.clear();
  room_.players_.clear();
  room_.masterActor_ = 0;
  localActor_ = 0;
  creatingRequested_ = false;
  held_.clear();
  sceneLoadPending_ = false;
  resuming_ = false;
  resumeQueue_.clear();
}

// ---- listeners ----

void RoomClient::AddCallbackTarget(RoomCallbacks& target) {
  // Adding a listener twice has no effect, so a single removal is enough.
  if (std::find(targets_.begin(), targets_.end(), &target) == targets_.end()) targets_.push_back(&target);
}

void RoomClient::RemoveCallbackTarget(RoomCallbacks& target) {
  auto it = std::find(targets_.begin(), targets_.end(), &target);
  if (it == targets_.end()) return;
  // Erasing during a dispatch would shift the later listeners down by one, and the loop in Notify
  // would skip one of them.
  if (notifying_ > 0) {
    *it = nullptr;  // compacted once the dispatch is over
  } else {
    targets_.erase(it);
  }
}

template <class F>
void RoomClient::Notify(F&& call) {
  // A counter rather than a flag, since a callback may set off another Notify; just the outermost
  // one compacts the list.
  ++notifying_;
  const size_t count = targets_.size();  // listeners added meanwhile hear from the next event on
  // Indexing stays valid if a callback adds a listener and the list reallocates.
  for (size_t i = 0; i < count; ++i) {
    if (RoomCallbacks* target = targets_[i]) call(*target);
  }
  if (--notifying_ == 0) std::erase(targets_, nullptr);
}

// ---- scenes ----

void RoomClient::LoadLevel(int buildIndex) {
  LoadLevelImpl(buildIndex, {});
}
void RoomClient::LoadLevel(std::string_view sceneName) {
  LoadLevelImpl(-1, sceneName);
}

// A buildIndex of -1 means that the scene is chosen by name. The message to the others is sent by
// the room master with scene syncing on; any other caller simply loads the scene locally.
void RoomClient::LoadLevelImpl(int buildIndex, std::string_view sceneName) {
  if (!world_) return;
  if (IsMasterClient() && autoSyncScene_) {
    Message m;
    m.kind = Kind::LoadScene;
    m.sceneIndex = buildIndex;
    m.path = sceneName;
    SendMessage(m);
    sceneLoadPending_ = true;
    // Poll counts from this frame: a load asked for in frame 10 lets the held messages go at the
    // first Poll in frame 12 or later.
    sceneLoadFrame_ = world_->Time().frameCount;
  }
  if (buildIndex >= 0) {
    world_->LoadScene(buildIndex);
  } else {
    world_->LoadScene(sceneName);
  }
}

// ---- networked objects ----

SceneObject* RoomClient::Instantiate(std::string_view resourcePath, Vec3 position, Quat rotation,
                                     uint8_t group, std::span<const RpcArg> data) {
  if (!world_ || !InRoom()) {
    log::Warning("room service: instantiate {} needs a room", resourcePath);
    return nullptr;
  }
  const Template* tmpl = FindTemplate(resourcePath);
  if (!tmpl) {
    log::Error("room service: no template is registered under {}", resourcePath);
    return nullptr;
  }
  if (data.size() > wire::kMaxArgs) {
    log::Error("room service: instantiate {}: too much instantiation data", resourcePath);
    return nullptr;
  }
  // The actor number fills the high bits and a serial the low ones, so devices pick ids without
  // asking the server. Actor 3 with serial 5 gets (3 << kActorShift) | 5.
  const uint32_t base = static_cast<uint32_t>(localActor_) << kActorShift;
  uint32_t viewId = 0;
  for (uint32_t tries = 0; tries < (1u << kActorShift); ++tries) {
    const uint32_t candidate = base | nextViewSerial_;
    // The serial wraps to 1, not 0. After a wrap, ids of objects that still exist are met again,
    // which is why each candidate is looked up first.
    nextViewSerial_ = nextViewSerial_ + 1 >= (1u << kActorShift) ? 1 : nextViewSerial_ + 1;
    if (!FindView(candidate)) {
      viewId = candidate;
      break;
    }
  }
  // Every serial tried is in use; nothing has been sent yet, so there is nothing to undo.
  if (viewId == 0) return nullptr;
  Message m;
  m.kind = Kind::Instantiate;
  m.viewId = viewId;
  m.path = resourcePath;
  m.position[0] = position.x, m.position[1] = position.y, m.position[2] = position.z;
  m.rotation[0] = rotation.x, m.rotation[1] = rotation.y, m.rotation[2] = rotation.z,
  m.rotation[3] = rotation.w;
  m.group = group;
  m.args = data;
  // Sent before the object is built: a failed send leaves no object that exists on this device
  // alone, and messages sent while it is being created follow this one.
  if (!SendMessage(m)) return nullptr;
  return Build(*tmpl, viewId, localActor_, resourcePath, position, rotation, group, data);
}

SceneObject* RoomClient::Build(const Template& tmpl, uint32_t viewId, int owner, std::string_view path,
                               Vec3 position, Quat rotation, uint8_t group, std::span<const RpcArg> data) {
  *pending_ = PendingIdentity{true, viewId, owner, group, path, data};
  // The new view registers itself on creation, and RegisterView hands it the identity stored in
  // pending_. A template without a view gets one added below, which picks up the identity the same
  // way.
  SceneObject& object = world_->Instantiate(tmpl, position, rotation);
  if (!object.GetComponent<NetworkView>()) object.AddComponent<NetworkView>();
  // If no view took the identity, the next unrelated view must not get it.
  pending_->active = false;
  return &object;
}

void RoomClient::TakeIdentity(NetworkView& view) {
  if (!pending_->active) return;
  // Switched off at the first view, so a second view in the same template keeps its own id. Views
  // made outside Build find the flag off and are left alone.
  pending_->active = false;
  view.viewId_ = pending_->viewId;
  view.ownerActor_ = pending_->owner;
  view.group_ = pending_->group;
  view.resourcePath_.assign(pending_->path);
  view.instantiationData_.assign(pending_->data.begin(), pending_->data.end());
}

bool RoomClient::Destroy(SceneObject& object) {
  NetworkView* view = object.GetComponent<NetworkView>();
  return view && Destroy(*view);
}

bool RoomClient::Destroy(NetworkView& view) {
  if (!InRoom() || view.IsSceneView() || view.ownerActor_ != localActor_) {
    log::Warning("room service: only the owner may destroy a networked object");
    return false;
  }
  Message m;
  m.kind = Kind::Destroy;
  m.viewId = view.viewId_;
  SendMessage(m);
  // The local object is destroyed without waiting for the server to answer.
  view.GetWorld().Destroy(&view.Object());
  return true;
}

NetworkView* RoomClient::FindView(uint32_t viewId) const {
  auto it = viewsById_.find(viewId);
  return it == viewsById_.end() ? nullptr : it->second;
}

void RoomClient::RegisterView(NetworkView& view) {
  // Has to come first, because the id it may set is the key used below.
  TakeIdentity(view);
  views_.push_back(&view);
  // A view with id 0 is kept in views_ but cannot be looked up; it enters the map once SetViewId
  // gives it an id.
  if (view.viewId_ != 0) {
    auto [it, fresh] = viewsById_.try_emplace(view.viewId_, &view);
    if (!fresh) {
      log::Warning("room service: two network views with id {}; the newer one is used", view.viewId_);
      // The older view stays in views_, so it can take the id back when the newer one goes.
      it->second = &view;
    }
  }
}

void RoomClient::UnregisterView(NetworkView& view) {
  std::erase(views_, &view);
  auto it = viewsById_.find(view.viewId_);
  // If a newer view has taken over this id, the entry is not ours and has to stay.
  if (it != viewsById_.end() && it->second == &view) {
    viewsById_.erase(it);
    // Another live view with the same id takes over (a scene view made twice).
    for (NetworkView* other : views_)
      if (other->viewId_ == view.viewId_) viewsById_[other->viewId_] = other;
  }
}

void RoomClient::OnViewIdChanged(NetworkView& view, uint32_t oldId) {
  auto it = viewsById_.find(oldId);
  // The view already carries its new id here, so the old entry can be found only through oldId. It
  // is removed only if it still points at this view.
  if (it != viewsById_.end() && it->second == &view) viewsById_.erase(it);
  if (view.viewId_ != 0) viewsById_[view.viewId_] = &view;
}

// ---- sending ----

bool RoomClient::SendRpc(uint32_t viewId, std::string_view method, RpcTarget target,
                         std::span<const RpcArg> args) {
  if (!InRoom()) {
    log::Warning("remote call {}: not in a room", method);
    return false;
  }
  // All is both sent and run here. MasterClient on the master itself runs here and sends nothing.
  // Any other combination is sent without a local run.
  const bool runHere = target == RpcTarget::All || (target == RpcTarget::MasterClient && IsMasterClient());
  if (!(target == RpcTarget::MasterClient && IsMasterClient())) {
    Message m;
    m.kind = Kind::Rpc;
    m.viewId = viewId;
    m.method = method;
    m.target = target;
    m.args = args;
    if (!SendMessage(m)) {
      log::Warning("remote call {}: cannot be sent (over a limit?)", method);
      return false;
    }
  }
  // The local run follows the send, so calls made by the handler go out after this one.
  if (runHere) {
    if (NetworkView* view = FindView(viewId)) {
      RpcCall call{method, args, localActor_};
      if (!view->Dispatch(call)) log::Warning("remote call {}: no component registered it", method);
    }
  }
  // True means that the call was accepted; it does not tell whether a view or a handler was found
  // here.
  return true;
}

bool RoomClient::SendPosition(uint32_t viewId, Vec3 position, Quat rotation, uint32_t stamp) {
  if (!InRoom()) return false;
  Message m;
  m.kind = Kind::Position;
  m.viewId = viewId;
  m.stamp = stamp;
  m.position[0] = position.x, m.position[1] = position.y, m.position[2] = position.z;
  m.rotation[0] = rotation.x, m.rotation[1] = rotation.y, m.rotation[2] = rotation.z,
  m.rotation[3] = rotation.w;
  if (settings_.positionsOutsideEnet && !resuming_ && transport_ && transport_->connected &&
      transport_->positionKey)
    return SendFastPosition(m);
  return SendMessage(m);
}

// Straight onto the transport's socket to the server's address: no ENet packet, no queued command
// and no flush for the update that makes most of a match's traffic.
bool RoomClient::SendFastPosition(const Message& m) {
  if (!wire::Encode(m, sendBuffer_)) return false;
  if (!SendPositionDatagram(transport_->host->socket, transport_->peer->address, *transport_->positionKey,
                            sendBuffer_))
    return false;
  ++stats_.messagesSent;
  ++stats_.fastPositionsSent;
  return true;
}

bool RoomClient::SendMessage(const Message& m, bool queue) {
  if (!wire::Encode(m, sendBuffer_)) return false;
  return Send(sendBuffer_, wire::ChannelOf(m.kind) == wire::kReliableChannel, queue);
}

bool RoomClient::SendRawForTesting(std::span<const uint8_t> bytes, bool reliable) {
  return Send(bytes, reliable);
}

bool RoomClient::Send(std::span<const uint8_t> bytes, bool reliable, bool queue) {
  if (reliable && queue && state_ == ConnectionState::Joined && bytes.size() > 1 &&
      wire::InPlayerStream(static_cast<Kind>(bytes[1]))) {
    ++requestsSent_;
    recentRequests_.emplace_back(bytes.begin(), bytes.end());
    if (recentRequests_.size() > kMaxResumeQueue) recentRequests_.pop_front();
    if (resuming_) return true;  // sent again from the record once back
  }
  if (resuming_ && queue) {
    if (!reliable) return false;  // a position is stale by the time the link is back
    if (resumeQueue_.size() >= kMaxResumeQueue) resumeQueue_.erase(resumeQueue_.begin());
    resumeQueue_.emplace_back(bytes.begin(), bytes.end());
    return true;
  }
  if (!transport_ || !transport_->connected) return false;
  ENetPacket* packet =
      enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (!packet) return false;
  const uint8_t channel = reliable ? wire::kReliableChannel : wire::kPositionChannel;
  if (enet_peer_send(transport_->peer, channel, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  // Out at once: a call made in a frame should not wait for the next frame's Poll.
  enet_host_flush(transport_->host);
  ++stats_.messagesSent;
  return true;
}

// ---- receiving ----

void RoomClient::Poll() {
  if (polling_) return;
  polling_ = true;
  // A synchronised scene load has happened by now: what waited for the new scene goes to it.
  // (Two frames after the request: a load asked for between frames happens at the end of the next.)
  if (sceneLoadPending_ && world_ && world_->Time().frameCount >= sceneLoadFrame_ + 2) {
    sceneLoadPending_ = false;
    size_t i = 0;
    for (; i < held_.size() && !sceneLoadPending_; ++i)
      Handle(held_[i]);
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  while (!pendingLocalDisconnect_.empty()) {
    const DisconnectCause cause = pendingLocalDisconnect_.front();
    pendingLocalDisconnect_.erase(pendingLocalDisconnect_.begin());
    lastCause_ = cause;
    lastCauseMessage_ = std::string(ToString(cause));
    Notify([&](RoomCallbacks& t) { t.OnDisconnected(cause); });
  }
  // The transport hears the server's acknowledgements and pings too; a resume counts from this.
  if (transport_ && transport_->connected && !resuming_ && transport_->peer->lastReceiveTime != 0)
    lastHeard_ = transport_->peer->lastReceiveTime;
  ENetEvent event;
  while (transport_) {
    int serviced = 0;
    {
      PollingScope scope(this);
      serviced = enet_host_service(transport_->host, &event, 0);
    }
    TakeFastPositions();
    if (serviced <= 0) break;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        transport_->connected = true;
        enet_peer_timeout(transport_->peer, 0, kTimeoutMinimumMs, kTimeoutMaximumMs);
        Message hello;
        hello.kind = Kind::Hello;
        hello.version = wire::kProtocolVersion;
        hello.appId = settings_.appId;
        hello.appVersion = settings_.appVersion;
        hello.region = settings_.region;
        // A resume is the session's: its secret stands in for the ticket, which was spent.
        if (resuming_) {
          hello.session = session_;
        } else {
          hello.token = settings_.accessToken;
        }
        SendMessage(hello, /*queue=*/false);
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        ++stats_.messagesReceived;
        const std::span<const uint8_t> bytes(event.packet->data, event.packet->dataLength);
        if (bytes.size() > 1 && wire::InRoomStream(static_cast<Kind>(bytes[1]))) ++streamCount_;
        if (sceneLoadPending_ && bytes.size() > 1 && IsRoomContent(static_cast<Kind>(bytes[1]))) {
          if (held_.size() < kMaxHeldMessages && static_cast<Kind>(bytes[1]) != Kind::PositionEvent)
            held_.emplace_back(bytes.begin(), bytes.end());
        } else {
          Handle(bytes);
        }
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        HandleTransportDisconnect(event.data);
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  if (transport_ && transport_->Refused()) HandleRefusal();
  retired_.reset();
  polling_ = false;
}

// Every message from the server goes to the handler of its group: the connection (welcome,
// refusal, redirect), the room's state (joined, failures, players, master, open flag) or the
// room's content (calls, objects, scenes, positions).
void RoomClient::Handle(std::span<const uint8_t> bytes) {
  if (wire::Decode(bytes, message_, scratch_) != wire::DecodeError::None) {
    ++stats_.messagesDropped;
    return;
  }
  const Message& m = message_;
  switch (m.kind) {
    case Kind::Welcome:
      return HandleWelcome(m);
    case Kind::Refused:
      refusedCause_ = wire::CauseFromDisconnectData(m.cause);
      refusedText_.assign(m.text);
      return;
    case Kind::Redirect:
      return HandleRedirect(m);
    case Kind::Joined:
      return HandleJoined(m);
    case Kind::RoomFailed:
      return HandleRoomFailed(m);
    case Kind::PlayerEntered:
      return HandlePlayerEntered(m);
    case Kind::PlayerLeft:
      return HandlePlayerLeft(m);
    case Kind::MasterSwitched:
      return HandleMasterSwitched(m);
    case Kind::OpenChanged:
      if (InRoom()) room_.open_ = m.open;
      return;
    case Kind::LeftRoom:
      if (state_ != ConnectionState::Leaving && state_ != ConnectionState::Joined) return;
      ClearRoom();
      state_ = ConnectionState::ConnectedToMaster;
      Notify([](RoomCallbacks& t) { t.OnLeftRoom(); });
      return;
    case Kind::RpcEvent:
      return HandleRpc(m);
    case Kind::Instantiated:
      return HandleInstantiated(m);
    case Kind::Destroyed:
      if (NetworkView* view = InRoom() ? FindView(m.viewId) : nullptr)
        view->GetWorld().Destroy(&view->Object());
      return;
    case Kind::SceneLoaded:
      return HandleSceneLoaded(m);
    case Kind::PositionEvent:
      return HandlePositionEvent(m);
    case Kind::PositionKey:
      if (transport_) transport_->positionKey = m.key;
      return;
    default:
      ++stats_.messagesDropped;  // a client's message kind
      return;
  }
}

// ---- the connection's messages ----

void RoomClient::HandleWelcome(const Message& m) {
  region_.assign(m.region);
  session_.assign(m.session);
  if (resuming_) {  // the same player again: take the held seat back
    Message join;
    join.kind = Kind::JoinRoom;
    join.name = room_.name_;
    join.stamp = streamCount_ + 1;  // what came before the drop; the server replays the rest
    SendMessage(join, /*queue=*/false);
    return;
  }
  if (redirect_) {  // the node we were sent to: take the seat claimed for us there
    Message join;
    join.kind = Kind::JoinRoom;
    join.name = redirect_->room;
    join.claim = redirect_->claim;
    state_ = ConnectionState::Joining;
    SendMessage(join);
    return;
  }
  state_ = ConnectionState::ConnectedToMaster;
  Notify([](RoomCallbacks& t) { t.OnConnectedToMaster(); });
}

void RoomClient::HandleRedirect(const Message& m) {
  // Another node holds the room and a seat is claimed for us there: move over and take it.
  // The game sees only the answer to its request, as with one node.
  if (state_ != ConnectionState::Joining || redirect_) {
    ++stats_.messagesDropped;
    return;
  }
  redirect_ = Redirect{std::string(m.name), std::string(m.claim), lastRequest_, std::string(m.text)};
  log::Info("room service: room {} is on another node; moving there", m.name);
  // A fixed credential (a bot's, a test's) serves every node as it is.
  if (!ticketSource_) return MoveToRedirect(settings_.accessToken);
  // A ticket is redeemed once, by the node it was shown to: the other node needs a fresh one.
  const uint64_t wait = ++ticketWait_;
  std::weak_ptr<bool> alive = alive_;
  ticketSource_([this, alive, wait](std::string ticket, std::string /*appId*/) {
    if (alive.expired() || wait != ticketWait_ || !redirect_ || state_ != ConnectionState::Joining) return;
    if (ticket.empty()) return FailRedirect("no room ticket could be had for the node that holds the room");
    MoveToRedirect(std::move(ticket));
  });
}

void RoomClient::MoveToRedirect(std::string credential) {
  DisconnectCause failure = DisconnectCause::None;
  auto next = OpenTransport(redirect_->url, failure);
  if (!next) return FailRedirect("the node that holds the room cannot be reached");
  settings_.accessToken = std::move(credential);
  url_ = redirect_->url;
  session_.clear();
  retired_ = std::move(transport_);  // says goodbye to this node when it is freed
  transport_ = std::move(next);
  ++stats_.redirectsFollowed;
}

void RoomClient::FailRedirect(std::string_view why) {
  const Kind request = redirect_ ? redirect_->request : lastRequest_;
  redirect_.reset();
  state_ = ConnectionState::ConnectedToMaster;
  creatingRequested_ = false;
  const std::string text(why);
  if (request == Kind::JoinRandom)
    Notify([&](RoomCallbacks& t) { t.OnJoinRandomFailed(ErrorCode::kRedirectFailed, text); });
  else if (request == Kind::CreateRoom)
    Notify([&](RoomCallbacks& t) { t.OnCreateRoomFailed(ErrorCode::kRedirectFailed, text); });
  else
    Notify([&](RoomCallbacks& t) { t.OnJoinRoomFailed(ErrorCode::kRedirectFailed, text); });
}

// ---- the room's state ----

void RoomClient::HandleJoined(const Message& m) {
  redirect_.reset();
  streamCount_ = m.stamp;
  if (resuming_ && m.name == room_.name_ && m.actor == localActor_) return HandleRejoined(m);
  requestsSent_ = 0;
  recentRequests_.clear();
  // A create may be answered with a seat in another room (joinOpenRoomInstead): made only if named so.
  const bool created = state_ == ConnectionState::Joining && creatingRequested_ && m.name == creatingName_;
  ClearRoom();
  room_.name_.assign(m.name);
  room_.visible_ = m.visible;
  room_.open_ = m.open;
  room_.maxPlayers_ = m.maxPlayers;
  room_.masterActor_ = m.master;
  localActor_ = m.actor;
  for (int32_t actor : m.actors)
    room_.players_.push_back({actor, actor == m.master, actor == m.actor});
  std::sort(room_.players_.begin(), room_.players_.end(),
            [](const Player& a, const Player& b) { return a.actorNumber < b.actorNumber; });
  state_ = ConnectionState::Joined;
  if (created) Notify([](RoomCallbacks& t) { t.OnCreatedRoom(); });
  Notify([](RoomCallbacks& t) { t.OnJoinedRoom(); });
}

// Back in the held seat after a drop: the room as it is now, without a join callback (the game
// never left it); players who went or came meanwhile are told as such, and what waited is sent.
void RoomClient::HandleRejoined(const Message& m) {
  resuming_ = false;
  log::Info("room service: back in room {}", room_.name_);
  const std::vector<Player> before = room_.players_;
  room_.open_ = m.open;
  room_.masterActor_ = m.master;
  room_.players_.clear();
  for (int32_t actor : m.actors)
    room_.players_.push_back({actor, actor == m.master, actor == m.actor});
  std::sort(room_.players_.begin(), room_.players_.end(),
            [](const Player& a, const Player& b) { return a.actorNumber < b.actorNumber; });
  // What the server did not get of this player's requests (lost with the old link, or held here
  // meanwhile) goes again, oldest first; then anything else that waited.
  const uint32_t missing = requestsSent_ - std::min(requestsSent_, m.received);
  for (size_t i = recentRequests_.size() - std::min<size_t>(missing, recentRequests_.size());
       i < recentRequests_.size(); ++i)
    Send(recentRequests_[i], /*reliable=*/true, /*queue=*/false);
  std::vector<std::vector<uint8_t>> waiting;
  waiting.swap(resumeQueue_);
  for (const auto& bytes : waiting)
    Send(bytes, /*reliable=*/true);
  for (const Player& player : before)
    if (!room_.GetPlayer(player.actorNumber)) Notify([&](RoomCallbacks& t) { t.OnPlayerLeftRoom(player); });
  for (const Player& player : room_.players_)
    if (!std::any_of(before.begin(), before.end(),
                     [&](const Player& p) { return p.actorNumber == player.actorNumber; }))
      Notify([&](RoomCallbacks& t) { t.OnPlayerEnteredRoom(player); });
}

void RoomClient::HandleRoomFailed(const Message& m) {
  if (resuming_) {  // the seat is gone: the room is lost with it
    log::Warning("room service: room {} could not be joined again: {}", room_.name_, m.text);
    return EndConnection(DisconnectCause::ConnectionLost);
  }
  if (state_ == ConnectionState::Joining) state_ = ConnectionState::ConnectedToMaster;
  creatingRequested_ = false;
  const std::string text(m.text);
  const int16_t code = m.code;
  // A failure on the node a redirect led to answers the request the game made.
  const Kind request = redirect_ ? redirect_->request : m.requestKind;
  redirect_.reset();
  switch (request) {
    case Kind::JoinRandom:
      Notify([&](RoomCallbacks& t) { t.OnJoinRandomFailed(code, text); });
      break;
    case Kind::CreateRoom:
      Notify([&](RoomCallbacks& t) { t.OnCreateRoomFailed(code, text); });
      break;
    default:
      Notify([&](RoomCallbacks& t) { t.OnJoinRoomFailed(code, text); });
      break;
  }
}

void RoomClient::HandlePlayerEntered(const Message& m) {
  if (!InRoom() || room_.GetPlayer(m.actor)) return;
  const Player player{m.actor, m.actor == room_.masterActor_, false};
  auto at = std::lower_bound(room_.players_.begin(), room_.players_.end(), player,
                             [](const Player& a, const Player& b) { return a.actorNumber < b.actorNumber; });
  room_.players_.insert(at, player);
  Notify([&](RoomCallbacks& t) { t.OnPlayerEnteredRoom(player); });
}

void RoomClient::HandlePlayerLeft(const Message& m) {
  if (!InRoom()) return;
  const Player* known = room_.GetPlayer(m.actor);
  if (!known) return;
  const Player player = *known;
  std::erase_if(room_.players_, [&](const Player& p) { return p.actorNumber == m.actor; });
  Notify([&](RoomCallbacks& t) { t.OnPlayerLeftRoom(player); });
}

void RoomClient::HandleMasterSwitched(const Message& m) {
  if (!InRoom()) return;
  room_.masterActor_ = m.actor;
  for (auto& p : room_.players_)
    p.isMasterClient = p.actorNumber == m.actor;
  const Player* master = room_.GetPlayer(m.actor);
  const Player player = master ? *master : Player{m.actor, true, m.actor == localActor_};
  Notify([&](RoomCallbacks& t) { t.OnMasterClientSwitched(player); });
}

// ---- the room's content ----

void RoomClient::HandlePositionEvent(const Message& m) {
  NetworkView* view = InRoom() ? FindView(m.viewId) : nullptr;
  if (!view) return;
  if (auto* sync = view->Object().GetComponent<NetworkTransform>()) {
    sync->ReceiveSnapshot(view->GetWorld().Time().unscaledTime, m.stamp / 1000.0,
                          Vec3{m.position[0], m.position[1], m.position[2]},
                          Quat{m.rotation[0], m.rotation[1], m.rotation[2], m.rotation[3]});
  }
}

void RoomClient::TakeFastPositions() {
  if (!transport_) return;
  // As on the position channel: while a synchronised scene loads, a position is for the scene
  // that goes and is dropped.
  if (!sceneLoadPending_) {
    for (const Message& m : transport_->fastInbox)
      HandlePositionEvent(m);
  }
  transport_->fastInbox.clear();
}

void RoomClient::HandleRpc(const Message& m) {
  if (!InRoom()) return;
  ++stats_.rpcsReceived;
  const RpcCall call{m.method, m.args, m.actor};
  // The observer runs before the world and view checks, so it also sees calls on a client without
  // a world.
  if (rpcObserver_) rpcObserver_(m.viewId, call);
  if (!world_) return;
  NetworkView* view = FindView(m.viewId);
  if (!view) {
    ++stats_.messagesDropped;
    return;
  }
  if (!view->Dispatch(call)) log::Warning("remote call {}: no component registered it", m.method);
}

void RoomClient::HandleInstantiated(const Message& m) {
  if (!InRoom() || !world_) return;
  const Template* tmpl = FindTemplate(m.path);
  if (!tmpl) {
    log::Warning("room service: no template is registered under {}", m.path);
    ++stats_.messagesDropped;
    return;
  }
  // An id that is already in use builds nothing, so an instantiation received twice makes one
  // object.
  if (FindView(m.viewId)) return;  // already here
  Build(*tmpl, m.viewId, m.actor, m.path, Vec3{m.position[0], m.position[1], m.position[2]},
        Quat{m.rotation[0], m.rotation[1], m.rotation[2], m.rotation[3]}, m.group, m.args);
}

void RoomClient::HandleSceneLoaded(const Message& m) {
  if (!InRoom() || !world_ || !autoSyncScene_) return;
  const Scene& active = world_->ActiveScene();
  // An index of 0 or more identifies the scene; a negative one means that the name in path does.
  const bool already = m.sceneIndex >= 0 ? active.BuildIndex() == m.sceneIndex : active.Name() == m.path;
  if (already) return;
  // Checked before loading, so an unknown scene leaves the current one running.
  const bool known = m.sceneIndex >= 0 ? world_->Scenes().Find(m.sceneIndex) != nullptr
                                       : world_->Scenes().Find(m.path) != nullptr;
  if (!known) {
    log::Error("room service: the room master loaded a scene this build does not have");
    return;
  }
  if (m.sceneIndex >= 0) {
    world_->LoadScene(m.sceneIndex);
  } else {
    world_->LoadScene(m.path);
  }
  // From here on Poll holds room content back until the new scene is in place.
  sceneLoadPending_ = true;
  sceneLoadFrame_ = world_->Time().frameCount;
}

}  // namespace engine::net
