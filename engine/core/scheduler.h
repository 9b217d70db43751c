// Runs the world's stepwise routines and delayed calls. Owned by the World; components reach it
// through their StartRoutine / Invoke members.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

class Component;

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // --- routines ---
  RoutineId Start(Component& owner, Routine routine);
  void Stop(RoutineId id);
  void StopAllOf(const Component& owner);
  bool IsRunning(RoutineId id) const;
  size_t RunningCount() const;
  // Resumes every routine whose wait (other than end of frame) is over.
  void RunDueRoutines(const TimeState& time);
  // Resumes every routine waiting for the end of this frame.
  void RunEndOfFrameRoutines(const TimeState& time);

  // --- delayed and repeating calls, on scaled time ---
  // A period of 0 calls once. `name` lets the owner cancel or ask by name.
  void Invoke(Component& owner, std::string name, double delay, double period, std::function<void()> call);
  void CancelInvoke(const Component& owner, std::string_view name);
  void CancelAllInvokesOf(const Component& owner);
  bool IsInvoking(const Component& owner, std::string_view name) const;
  void RunDueCalls(const TimeState& time);

  // Ends everything (world teardown).
  void Clear();

 private:
  struct RoutineEntry {
    RoutineId id;
    const Component* owner;
    Handle ownerHandle;
    Routine::Handle root;
    bool stopped = false;
    bool running = false;
  };
  struct DelayedCall {
    const Component* owner;
    Handle ownerHandle;
    std::string name;
    // Scaled seconds still to wait, counted down by each frame after `countedFrame` (as routine
    // waits are: the same frames whatever the clock read when the call was made).
    double left;
    int64_t countedFrame;
    double period;
    std::function<void()> call;
    bool cancelled = false;
  };

  bool IsDue(WaitState& wait, const TimeState& time, bool endOfFrame) const;
  void Resume(size_t index);
  void CompactRoutines();
  void CompactCalls();

  std::vector<RoutineEntry> routines_;
  std::vector<std::unique_ptr<DelayedCall>> calls_;
  uint32_t nextRoutineId_ = 1;
  int passDepth_ = 0;
};

}  // namespace engine
