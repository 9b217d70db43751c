/*
 * Keeps two lists of pending work, each entry tied to an owning component: coroutine routines and
 * delayed calls. Starting a routine runs it at once to its first suspension; after that the run
 * passes ask IsDue about its wait and hand it to Resume. Stopping or cancelling sets a flag and
 * compaction frees the entry later, since indices must hold while a pass runs. Owners are checked
 * through handles before their code runs, so work of a dead owner is dropped. Coroutine frames are
 * recycled through free lists by size.
 */
#include "engine/core/scheduler.h"

#include <algorithm>
#include <array>
#include <new>

#include "engine/core/component.h"
#include "engine/core/log.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Routine frame allocation: size classes of 64 bytes up to 4 KiB, each a free list threaded
// through the freed blocks. Larger frames go to the global heap.
namespace {

constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 64;

struct FreeBlock {
  FreeBlock* next;
};

std::array<FreeBlock*, kFrameClasses>& FreeLists() {
  static std::array<FreeBlock*, kFrameClasses> lists{};
  return lists;
}

// Rounds up to whole classes: 100 bytes gives (100 + 63) / 64 = 2, a 128-byte block. The largest
// pooled size is 63 * 64 = 4032 bytes; 4033 gives class 64, which both callers send to the global
// heap.
std::size_t ClassOf(std::size_t size) {
  return (size + kFrameClass - 1) / kFrameClass;
}

}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  std::size_t cls = ClassOf(size);
  if (cls >= kFrameClasses) return ::operator new(size);
  auto& head = FreeLists()[cls];
  if (head) {
    FreeBlock* block = head;
    head = block->next;
    return block;
  }
  return ::operator new(cls* kFrameClass);
}

// `size` must be the one given to AllocateRoutineFrame, as it alone decides between the heap and a
// free list. Pooled blocks are kept for reuse.
void FreeRoutineFrame(void* frame, std::size_t size) {
  std::size_t cls = ClassOf(size);
  if (cls >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  auto* block = static_cast<FreeBlock*>(frame);
  block->next = FreeLists()[cls];
  FreeLists()[cls] = block;
}

void RoutinePromise::unhandled_exception() noexcept {
  root->failed = true;
  try {
    throw;
  } catch (const std::exception& e) {
    log::Error("routine ended by an exception: {}", e.what());
  } catch (...) {
    log::Error("routine ended by an unknown exception");
  }
}

namespace detail {
// Stamps the frame in which the wait began, for IsDue to compare with the current one.
void BeginWait(WaitState& state) {
  const TimeState& t = Time::State();
  switch (state.kind) {
    case WaitKind::Seconds:
    case WaitKind::RealSeconds:
    case WaitKind::NextFrame:
    case WaitKind::EndOfFrame:
      state.frame = t.frameCount;
      break;
    default:
      break;
  }
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------

Scheduler::Scheduler() {
  routines_.reserve(256);
  calls_.reserve(64);
}

Scheduler::~Scheduler() {
  Clear();
}

RoutineId Scheduler::Start(Component& owner, Routine routine) {
  if (!routine) return {};
  RoutineId id{nextRoutineId_++};
  if (nextRoutineId_ == 0) nextRoutineId_ = 1;
  Routine::Handle root = routine.Release();
  root.promise().leaf = root;
  routines_.push_back({id, &owner, owner.GetHandle(), root});
  // Runs the first stretch now, so the routine may already be finished when its id is returned.
  Resume(routines_.size() - 1);
  if (passDepth_ == 0) CompactRoutines();
  return id;
}

// Flags first, because a routine may stop itself and its frame cannot be destroyed while it runs.
// Within a pass, removal waits until the outermost pass ends.
void Scheduler::Stop(RoutineId id) {
  for (auto& entry : routines_) {
    if (entry.id == id) entry.stopped = true;
  }
  if (passDepth_ == 0) CompactRoutines();
}

void Scheduler::StopAllOf(const Component& owner) {
  for (auto& entry : routines_) {
    if (entry.owner == &owner) entry.stopped = true;
  }
  if (passDepth_ == 0) CompactRoutines();
}

bool Scheduler::IsRunning(RoutineId id) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [&](const RoutineEntry& e) { return e.id == id && !e.stopped; });
}

size_t Scheduler::RunningCount() const {
  return static_cast<size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const RoutineEntry& e) { return !e.stopped; }));
}

// Also counts timed waits down, so it changes `wait`. EndOfFrame waits come due in the
// end-of-frame pass alone, the other kinds outside it.
bool Scheduler::IsDue(WaitState& wait, const TimeState& time, bool endOfFrame) const {
  switch (wait.kind) {
    case WaitKind::None:
      return !endOfFrame;
    case WaitKind::Seconds:
    case WaitKind::RealSeconds:
      if (endOfFrame) return false;
      // The stamp makes a frame count once and leaves out the one in which the wait began. A wait
      // of 0.05 begun in frame 10 with frames of 0.02 goes 0.03, 0.01, -0.01 and is due in frame
      // 13.
      if (time.frameCount > wait.frame) {
        wait.frame = time.frameCount;
        wait.until -= wait.kind == WaitKind::Seconds ? time.frameDeltaTime : time.unscaledDeltaTime;
      }
      return wait.until <= 0;
    case WaitKind::NextFrame:
      return !endOfFrame && time.frameCount > wait.frame;
    case WaitKind::EndOfFrame:
      return endOfFrame && time.frameCount >= wait.frame;
    case WaitKind::Until:
      return !endOfFrame && wait.predicate(wait.predicateContext);
  }
  return false;
}

void Scheduler::Resume(size_t index) {
  RoutineEntry& entry = routines_[index];
  if (entry.stopped || entry.running) return;
  if (!HandleTable::IsAlive(entry.ownerHandle)) {
    entry.stopped = true;
    return;
  }
  Routine::Handle root = entry.root;
  RoutinePromise& promise = root.promise();
  promise.wait = {};
  entry.running = true;
  // A raised depth holds back compaction, so `index` still names this entry after the routine has
  // started or stopped others.
  ++passDepth_;
  promise.leaf.resume();
  --passDepth_;
  // The vector may have grown while the routine ran: index again.
  RoutineEntry& after = routines_[index];
  after.running = false;
  if (root.done() || promise.failed) after.stopped = true;
}

void Scheduler::RunDueRoutines(const TimeState& time) {
  ++passDepth_;
  const size_t count = routines_.size();  // routines started during the pass already ran
  for (size_t i = 0; i < count; ++i) {
    RoutineEntry& entry = routines_[i];
    if (entry.stopped || entry.running) continue;
    if (IsDue(entry.root.promise().wait, time, false)) Resume(i);
  }
  --passDepth_;
  if (passDepth_ == 0) CompactRoutines();
}

void Scheduler::RunEndOfFrameRoutines(const TimeState& time) {
  ++passDepth_;
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineEntry& entry = routines_[i];
    if (entry.stopped || entry.running) continue;
    if (IsDue(entry.root.promise().wait, time, true)) Resume(i);
  }
  --passDepth_;
  if (passDepth_ == 0) CompactRoutines();
}

void Scheduler::CompactRoutines() {
  // Destroying a frame runs destructors that may stop further routines: loop until stable.
  ++passDepth_;
  for (size_t i = 0; i < routines_.size();) {
    if (routines_[i].stopped && !routines_[i].running) {
      Routine::Handle root = routines_[i].root;
      // The entry leaves the list before its frame dies, so destructors find no entry with a
      // destroyed root. `i` stays, as the next entry has moved into its place.
      routines_.erase(routines_.begin() + static_cast<std::ptrdiff_t>(i));
      root.destroy();
    } else {
      ++i;
    }
  }
  --passDepth_;
}

// Counting starts with the next frame, as the current one is stamped as counted. Negative delays
// and periods become 0, and a delay of 0 is due in the first pass that sees it.
void Scheduler::Invoke(Component& owner, std::string name, double delay, double period,
                       std::function<void()> call) {
  auto entry = std::make_unique<DelayedCall>(DelayedCall{&owner, owner.GetHandle(), std::move(name),
                                                         std::max(0.0, delay), Time::FrameCount(),
                                                         std::max(0.0, period), std::move(call)});
  calls_.push_back(std::move(entry));
}

void Scheduler::CancelInvoke(const Component& owner, std::string_view name) {
  for (auto& call : calls_) {
    if (call->owner == &owner && call->name == name) call->cancelled = true;
  }
}

void Scheduler::CancelAllInvokesOf(const Component& owner) {
  for (auto& call : calls_) {
    if (call->owner == &owner) call->cancelled = true;
  }
}

bool Scheduler::IsInvoking(const Component& owner, std::string_view name) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const std::unique_ptr<DelayedCall>& call) {
    return !call->cancelled && call->owner == &owner && call->name == name;
  });
}

void Scheduler::RunDueCalls(const TimeState& time) {
  // Calls added by callbacks lie beyond `count` and wait for the next pass, so one that re-invokes
  // itself without delay cannot loop here.
  const size_t count = calls_.size();
  for (size_t i = 0; i < count; ++i) {
    DelayedCall* call = calls_[i].get();  // stays put while calls_ grows
    if (call->cancelled) continue;
    if (!HandleTable::IsAlive(call->ownerHandle)) {
      call->cancelled = true;
      continue;
    }
    if (time.frameCount > call->countedFrame) {
      call->countedFrame = time.frameCount;
      call->left -= time.frameDeltaTime;
    }
    if (call->left > 0) continue;
    if (call->period > 0) {
      // Keeps the overshoot: at -0.01 with a period of 0.1 the next wait is 0.09. A call runs at
      // most once per pass, so one several periods late catches up over the following frames.
      call->left += call->period;
    } else {
      // Ended before it runs, so inside the callback IsInvoking no longer counts it and the same
      // name can be invoked afresh.
      call->cancelled = true;
    }
    call->call();
  }
  CompactCalls();
}

void Scheduler::CompactCalls() {
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                              [](const std::unique_ptr<DelayedCall>& call) { return call->cancelled; }),
               calls_.end());
}

void Scheduler::Clear() {
  for (auto& entry : routines_)
    entry.stopped = true;
  CompactRoutines();
  routines_.clear();
  calls_.clear();
}

}  // namespace engine
