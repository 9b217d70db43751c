// A list of functions to call when something happens (a click, a changed value).
//
// Safe to change while it is being invoked: a listener removed during Invoke is not called later
// in that Invoke (the one running finishes normally, even if it removed itself); a listener added
// during Invoke is first called by the next Invoke. Invoke itself does not allocate.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = uint32_t;

template <class... Args>
class Listeners {
 public:
  using Function = std::function<void(Args...)>;

  ListenerId AddListener(Function fn) {
    ListenerId id = nextId_++;
    (invoking_ > 0 ? added_ : entries_).push_back({id, std::move(fn), true});
    return id;
  }

  void RemoveListener(ListenerId id) {
    for (auto* list : {&entries_, &added_}) {
      for (auto& e : *list)
        if (e.id == id) Drop(e);
    }
    Compact();
  }

  void RemoveAllListeners() {
    for (auto* list : {&entries_, &added_}) {
      for (auto& e : *list)
        Drop(e);
    }
    Compact();
  }

  // Live listeners, including those added during a running Invoke.
  size_t Count() const {
    size_t n = 0;
    for (const auto* list : {&entries_, &added_}) {
      for (const auto& e : *list)
        n += e.live ? 1 : 0;
    }
    return n;
  }

  void Invoke(Args... args) {
    ++invoking_;
    // Entries are neither moved nor destroyed while invoking (additions wait in added_), so the
    // function being called stays valid even if it removes itself.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
      if (entries_[i].live) entries_[i].fn(args...);
    }
    --invoking_;
    Compact();
  }

 private:
  struct Entry {
    ListenerId id;
    Function fn;
    bool live;
  };

  void Drop(Entry& e) {
    e.live = false;
    if (invoking_ == 0) e.fn = nullptr;
  }

  void Compact() {
    if (invoking_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.live; });
    for (auto& e : added_)
      if (e.live) entries_.push_back(std::move(e));
    added_.clear();
  }

  std::vector<Entry> entries_;
  std::vector<Entry> added_;
  ListenerId nextId_ = 1;
  int invoking_ = 0;
};

}  // namespace engine
