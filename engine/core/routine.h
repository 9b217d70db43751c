// Stepwise routines: C++20 coroutines owned by a component and resumed by the world once per
// frame, in the order they were started.
//
//   Routine Blink(SpriteRenderer* sprite) {
//     for (int i = 0; i < 3; ++i) {
//       sprite->enabled = !sprite->enabled;
//       co_await Seconds(0.2f);        // scaled time: stands still at time scale 0
//     }
//     co_await RealSeconds(1);         // real time: runs on while the game is stopped
//     co_await NextFrame();            // the routines pass of the next frame
//     co_await EndOfFrame();           // after every after-every-frame moment of this frame
//     co_await Until([&] { return ready; });
//     co_await OtherRoutine();         // runs a nested routine to its end
//   }
//   component.StartRoutine(Blink(sprite));
//
// A routine runs synchronously up to its first wait when started. Stopping it, deactivating its
// owner's scene object, or destroying the owner ends it (its frame and locals are destroyed).
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace engine {

enum class WaitKind : uint8_t { None, Seconds, RealSeconds, NextFrame, EndOfFrame, Until };

struct WaitState {
  WaitKind kind = WaitKind::None;
  // Seconds / RealSeconds: what is left of the wait, counted down by each later frame's length
  // (never compared with the clock itself, so a wait lasts the same frames whatever the time was
  // when it began: a round replays the same at any moment of a run).
  double until = 0;
  int64_t frame = 0;  // the frame the wait began in; Seconds / RealSeconds: the last frame counted
  bool (*predicate)(void*) = nullptr;
  void* predicateContext = nullptr;
};

// Coroutine frames come from size-class free lists so that restarting routines in steady state
// does not touch the heap.
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size);

class Routine;

struct RoutinePromise {
  RoutinePromise* root = this;                 // the outermost routine of a nesting chain
  std::coroutine_handle<> continuation;        // the parent of a nested routine
  std::coroutine_handle<RoutinePromise> leaf;  // root only: the frame that is waiting
  WaitState wait;                              // root only: what the chain waits for
  bool failed = false;                         // root only: an exception ended the chain

  Routine get_return_object() noexcept;
  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<RoutinePromise> self) noexcept {
      auto& promise = self.promise();
      if (promise.continuation && !promise.root->failed) return promise.continuation;
      return std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception() noexcept;

  static void* operator new(std::size_t size) { return AllocateRoutineFrame(size); }
  static void operator delete(void* frame, std::size_t size) { FreeRoutineFrame(frame, size); }
};

// The value a routine function returns. Move-only; owns its frame until started or awaited.
class [[nodiscard]] Routine {
 public:
  using promise_type = RoutinePromise;
  using Handle = std::coroutine_handle<RoutinePromise>;

  Routine() = default;
  explicit Routine(Handle handle) : handle_(handle) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  Handle Release() { return std::exchange(handle_, {}); }
  explicit operator bool() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it nested inside the awaiting one.
  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle child;
      bool await_ready() noexcept { return !child || child.done(); }
      std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        child.promise().continuation = parent;
        child.promise().root = parent.promise().root;
        parent.promise().root->leaf = child;
        return child;
      }
      void await_resume() noexcept {}
    };
    return Awaiter{handle_};
  }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

inline Routine RoutinePromise::get_return_object() noexcept {
  return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

namespace detail {
// Fills in the moment a wait began from the current world's time.
void BeginWait(WaitState& state);

struct WaitAwaiter {
  WaitState state;
  bool await_ready() noexcept { return false; }
  void await_suspend(std::coroutine_handle<RoutinePromise> self) noexcept {
    RoutinePromise* root = self.promise().root;
    BeginWait(state);
    root->wait = state;
    root->leaf = self;
  }
  void await_resume() noexcept {}
};

template <class Predicate>
struct UntilAwaiter {
  Predicate predicate;
  bool await_ready() { return predicate(); }
  void await_suspend(std::coroutine_handle<RoutinePromise> self) noexcept {
    RoutinePromise* root = self.promise().root;
    WaitState state;
    state.kind = WaitKind::Until;
    // A named predicate is held by reference (it lives in the routine's frame), a temporary by value.
    using Held = std::remove_reference_t<Predicate>;
    state.predicate = [](void* context) { return static_cast<bool>((*static_cast<Held*>(context))()); };
    state.predicateContext = const_cast<void*>(static_cast<const void*>(&predicate));
    root->wait = state;
    root->leaf = self;
  }
  void await_resume() noexcept {}
};
}  // namespace detail

// Waits for `seconds` of scaled time.
inline detail::WaitAwaiter Seconds(double seconds) {
  return {{WaitKind::Seconds, seconds}};
}
// Waits for `seconds` of real time (runs at time scale 0).
inline detail::WaitAwaiter RealSeconds(double seconds) {
  return {{WaitKind::RealSeconds, seconds}};
}
// Resumes in the routines pass of the next frame.
inline detail::WaitAwaiter NextFrame() {
  return {{WaitKind::NextFrame}};
}
// Resumes at the end of the current frame, after the after-every-frame moments.
inline detail::WaitAwaiter EndOfFrame() {
  return {{WaitKind::EndOfFrame}};
}
// Resumes in the first routines pass in which `predicate()` is true (checked once per frame).
// g++ 12 destroys a temporary that has a destructor twice when it is made inside a co_await
// expression, so a predicate capturing such a value (a shared_ptr, a string) must be a named
// variable: `auto ready = [p] { ... }; co_await Until(ready);`. Lambdas capturing only references
// and plain values may be written in place.
template <class Predicate>
detail::UntilAwaiter<Predicate> Until(Predicate&& predicate) {
  static_assert(
      std::is_lvalue_reference_v<Predicate> || std::is_trivially_destructible_v<std::decay_t<Predicate>>,
      "name this predicate before co_await Until(...): see the note above");
  return {std::forward<Predicate>(predicate)};
}

// Identifies a started routine so it can be stopped. Zero means none.
struct RoutineId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

}  // namespace engine
