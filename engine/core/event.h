// A list of listeners called in the order they were added. Listeners may add or remove listeners
// (themselves included) while the event runs: removals take effect at once, additions from the
// next Invoke.
//
//   Event<> onGameStart;
//   auto id = onGameStart.AddListener([] { ... });
//   onGameStart.Invoke();
//   onGameStart.RemoveListener(id);
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = uint32_t;

  ListenerId AddListener(Listener listener) {
    listeners_.push_back({nextId_, std::move(listener), false});
    return nextId_++;
  }
  void RemoveListener(ListenerId id) {
    for (auto& entry : listeners_) {
      if (entry.id == id) entry.removed = true;
    }
    Compact();
  }
  void RemoveAllListeners() {
    for (auto& entry : listeners_)
      entry.removed = true;
    Compact();
  }
  size_t ListenerCount() const {
    size_t n = 0;
    for (const auto& entry : listeners_)
      n += entry.removed ? 0 : 1;
    return n;
  }

  void Invoke(Args... args) {
    ++depth_;
    const size_t count = listeners_.size();
    for (size_t i = 0; i < count; ++i) {
      if (listeners_[i].removed) continue;
      Listener call = listeners_[i].call;  // the entry may move while it runs
      call(args...);
    }
    --depth_;
    Compact();
  }

 private:
  struct Entry {
    ListenerId id;
    Listener call;
    bool removed;
  };
  void Compact() {
    if (depth_ > 0) return;
    std::erase_if(listeners_, [](const Entry& e) { return e.removed; });
  }
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 1;
  int depth_ = 0;
};

}  // namespace engine
