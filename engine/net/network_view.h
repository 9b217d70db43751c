// A network view: the identity of a networked scene object, through which remote calls, position
// updates and network destruction travel. Two kinds:
//   scene views      placed by a scene builder with a fixed id (1 .. kMaxSceneViewId, e.g. 55); the
//                    same object on every device; owned by the room (IsMine on the room master)
//   instantiated     made by RoomClient::Instantiate; id chosen by the creator, owned by it
//
// Remote calls are dispatched by method name to the components that registered that name on the
// view (usually components of the same object). A registration ends with its component.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/net/room_types.h"

namespace engine::net {

class RoomClient;

// One received remote call. Transient: the spans live only during the dispatch.
struct RpcCall {
  std::string_view method;
  std::span<const RpcArg> args;
  int senderActor = 0;  // 0 for a call the local device made to itself
};

class NetworkView : public Component {
 public:
  using Handler = std::function<void(const RpcCall& call)>;

  NetworkView() = default;
  // A scene view with a fixed id (the builder sets it before the object goes live).
  explicit NetworkView(uint32_t sceneViewId) : viewId_(sceneViewId) {}

  uint32_t ViewId() const { return viewId_; }
  // Sets a scene view's fixed id (1 .. kMaxSceneViewId). Instantiated views get theirs from the client.
  void SetViewId(uint32_t id);
  bool IsSceneView() const { return viewId_ != 0 && viewId_ <= kMaxSceneViewId; }
  // The owner's actor number; 0 for scene views (owned by the room).
  int OwnerActorNumber() const { return ownerActor_; }
  // This device controls the view: it owns it, or it is a scene view and this device is the room master.
  bool IsMine() const;
  // The data given to Instantiate (empty for scene views). Transient: copy what you keep.
  const RpcArgs& InstantiationData() const { return instantiationData_; }
  // The resource path and group it was instantiated from/in (empty / 0 for scene views).
  const std::string& ResourcePath() const { return resourcePath_; }
  uint8_t Group() const { return group_; }

  // ---- remote calls ----
  // Registers `handler` for `method` on behalf of `owner`; it ends with `owner`.
  void RegisterRpc(Component& owner, std::string method, Handler handler);
  // Registers a member function; its parameters (int, float, bool, std::string / string_view /
  // const std::string&) are taken from the call's arguments. A call whose arguments do not fit is
  // dropped with a warning.
  template <class C, class... Params>
  void RegisterRpc(C& owner, std::string method, void (C::*function)(Params...));
  // Ends every registration of `owner` on this view.
  void UnregisterRpcs(const Component& owner);

  // Sends a remote call by method name. False (with a log line) when not in a room or the call
  // cannot be sent (too large, bad view id).
  bool Rpc(std::string_view method, RpcTarget target, std::span<const RpcArg> args = {});
  template <class... Args>
  bool Rpc(std::string_view method, RpcTarget target, Args&&... args);

  // Runs the handlers registered for the call's method; false when none is registered.
  bool Dispatch(const RpcCall& call);

  // The client of this view's world (nullptr when none).
  RoomClient* Client() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  friend class RoomClient;

  struct Registration {
    Ref<Component> owner;
    std::string method;
    Handler handler;
  };

  template <class T>
  static bool Take(std::span<const RpcArg> args, size_t index, std::decay_t<T>& out);

  uint32_t viewId_ = 0;
  int ownerActor_ = 0;
  uint8_t group_ = 0;
  std::string resourcePath_;
  RpcArgs instantiationData_;
  std::deque<Registration> registrations_;
  int dispatching_ = 0;
  RoomClient* registeredWith_ = nullptr;
};

// ---- templates ----

template <class T>
bool NetworkView::Take(std::span<const RpcArg> args, size_t index, std::decay_t<T>& out) {
  using V = std::decay_t<T>;
  if (index >= args.size()) return false;
  const RpcArg& arg = args[index];
  if constexpr (std::is_same_v<V, bool>) {
    if (auto* b = std::get_if<bool>(&arg)) return out = *b, true;
  } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
    if (auto* f = std::get_if<float>(&arg)) return out = static_cast<V>(*f), true;
    if (auto* i = std::get_if<int32_t>(&arg)) return out = static_cast<V>(*i), true;
  } else if constexpr (std::is_integral_v<V>) {
    if (auto* i = std::get_if<int32_t>(&arg)) return out = static_cast<V>(*i), true;
  } else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>) {
    if (auto* s = std::get_if<std::string>(&arg)) return out = V(*s), true;
  } else {
    static_assert(sizeof(V) == 0, "remote-call parameters are int, float, bool or text");
  }
  return false;
}

template <class C, class... Params>
void NetworkView::RegisterRpc(C& owner, std::string method, void (C::*function)(Params...)) {
  C* self = &owner;
  std::string name = method;
  RegisterRpc(owner, std::move(method), [self, function, name](const RpcCall& call) {
    if (call.args.size() != sizeof...(Params)) {
      log::Warning("remote call {}: {} arguments, expected {}", name, call.args.size(), sizeof...(Params));
      return;
    }
    std::tuple<std::decay_t<Params>...> values;
    bool ok = true;
    size_t index = 0;
    std::apply([&](auto&... value) { ((ok = ok && Take<decltype(value)>(call.args, index++, value)), ...); },
               values);
    if (!ok) {
      log::Warning("remote call {}: the arguments do not have the expected types", name);
      return;
    }
    std::apply([&](auto&... value) { (self->*function)(value...); }, values);
  });
}

template <class... Args>
bool NetworkView::Rpc(std::string_view method, RpcTarget target, Args&&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return Rpc(method, target, std::span<const RpcArg>{});
  } else {
    const RpcArg packed[] = {MakeArg(std::forward<Args>(args))...};
    return Rpc(method, target, std::span<const RpcArg>(packed, sizeof...(Args)));
  }
}

}  // namespace engine::net
