// Weak identities for scene objects and components: an index into one process-wide slot table plus
// a generation. When a thing is destroyed its slot's generation moves on, so every handle to it
// reads as absent from then on; no pointer is ever followed to freed memory.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct Handle {
  uint32_t index = 0;  // 0 is the null handle
  uint32_t generation = 0;
  constexpr bool operator==(const Handle&) const = default;
  explicit operator bool() const { return index != 0; }
};

// Ends the program with a message: a Ref was followed after its thing had gone (or was never set).
[[noreturn]] void FollowedEmptyRef();

// The slot table. Main thread only.
class HandleTable {
 public:
  static Handle Allocate();
  static void Release(Handle handle);
  static bool IsAlive(Handle handle);
};

// A weak reference: empty, or a thing that may since have been destroyed. Get() returns nullptr once
// the thing is gone (scene objects and components are destroyed at the end of a frame).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}            // NOLINT: allows `ref = nullptr`
  Ref(T* thing) { Reset(thing); }   // NOLINT: refs are made from plain pointers everywhere
  Ref(T& thing) { Reset(&thing); }  // NOLINT

  void Reset(T* thing = nullptr) {
    ptr_ = thing;
    handle_ = thing ? thing->GetHandle() : Handle{};
  }
  T* Get() const { return (ptr_ && HandleTable::IsAlive(handle_)) ? ptr_ : nullptr; }
  // Following an empty ref is a bug: it ends the program with a message instead of reading
  // through a null pointer (check with `if (ref)` or take Get() first).
  T* operator->() const { return Followed(); }
  T& operator*() const { return *Followed(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  Handle GetHandle() const { return handle_; }

 private:
  T* Followed() const {
    T* thing = Get();
    if (!thing) FollowedEmptyRef();
    return thing;
  }

  T* ptr_ = nullptr;
  Handle handle_{};
};

}  // namespace engine
