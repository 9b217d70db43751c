#include "engine/net/room_client.h"

#include "engine/core/world.h"
#include "engine/net/network_view.h"

namespace engine::net {

struct RoomClient::Transport {};

void Room::SetIsOpen(bool open) {
  open_ = open;
}
const Player* Room::GetPlayer(int actorNumber) const {
  for (const auto& p : players_)
    if (p.actorNumber == actorNumber) return &p;
  return nullptr;
}

namespace {
std::vector<std::pair<const World*, RoomClient*>>& Clients() {
  static std::vector<std::pair<const World*, RoomClient*>> clients;
  return clients;
}
}  // namespace

RoomClient::RoomClient(World* world) : world_(world) {
  room_.client_ = this;
  if (world_) Clients().emplace_back(world_, this);
}
RoomClient::~RoomClient() {
  std::erase_if(Clients(), [&](const auto& e) { return e.second == this; });
}
RoomClient* RoomClient::For(const World& world) {
  for (auto it = Clients().rbegin(); it != Clients().rend(); ++it)
    if (it->first == &world) return it->second;
  return nullptr;
}
bool RoomClient::Connect(const RoomSettings&) {
  return false;
}
void RoomClient::Disconnect() {}
bool RoomClient::IsConnected() const {
  return false;
}
bool RoomClient::IsConnectedAndReady() const {
  return false;
}
bool RoomClient::JoinRandomRoom() {
  return false;
}
bool RoomClient::CreateRoom(std::string_view, const RoomOptions&) {
  return false;
}
bool RoomClient::JoinRoom(std::string_view) {
  return false;
}
bool RoomClient::LeaveRoom(bool) {
  return false;
}
const Player* RoomClient::LocalPlayer() const {
  return nullptr;
}
void RoomClient::AddCallbackTarget(RoomCallbacks& target) {
  targets_.push_back(&target);
}
void RoomClient::RemoveCallbackTarget(RoomCallbacks& target) {
  std::erase(targets_, &target);
}
void RoomClient::LoadLevel(int) {}
void RoomClient::LoadLevel(std::string_view) {}
SceneObject* RoomClient::Instantiate(std::string_view, Vec3, Quat, uint8_t, std::span<const RpcArg>) {
  return nullptr;
}
bool RoomClient::Destroy(SceneObject&) {
  return false;
}
bool RoomClient::Destroy(NetworkView&) {
  return false;
}
NetworkView* RoomClient::FindView(uint32_t) const {
  return nullptr;
}
bool RoomClient::SendRpc(uint32_t, std::string_view, RpcTarget, std::span<const RpcArg>) {
  return false;
}
bool RoomClient::SendPosition(uint32_t, Vec3, Quat) {
  return false;
}
bool RoomClient::SendRawForTesting(std::span<const uint8_t>, bool) {
  return false;
}
void RoomClient::Poll() {}
void RoomClient::PollEveryFrame() {}
void RoomClient::RegisterView(NetworkView& view) {
  views_.push_back(&view);
}
void RoomClient::UnregisterView(NetworkView& view) {
  std::erase(views_, &view);
}
void RoomClient::OnViewIdChanged(NetworkView&, uint32_t) {}

}  // namespace engine::net
