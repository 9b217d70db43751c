// The world: the loaded scenes, their objects and components, time, the scheduler, and the frame.
//
// One frame (World::Frame), in this order:
//   1. read the clock; update real, scaled and frame time
//   2. frame-start hooks (input, HTTP completions, network)
//   3. OnFirstFrame of components that have not started
//   4. fixed physics steps from the accumulator (none at time scale 0; at most
//      maximumDeltaTime worth): EveryPhysicsStep of every started component, then the physics
//      stepper (world step, contact and trigger delivery)
//   5. OnFirstFrame of components created during the steps
//   6. EveryFrame
//   7. delayed calls due, then routines due (scaled waits stand still at time scale 0)
//   8. AfterEveryFrame
//   9. routines waiting for the end of the frame
//  10. deferred destruction, then a requested scene load
//  11. the draw hook
// Everything runs on this one thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/scheduler.h"
#include "engine/core/template.h"
#include "engine/core/time.h"

namespace engine {

class World {
 public:
  explicit World(Clock& clock);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world components and static helpers talk to (the most recently made one still alive).
  static World& Current();
  static World* CurrentOrNull();

  // ---- objects ----
  // A new object in the active scene, or under `parent` in the parent's scene.
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
  SceneObject& Instantiate(const Template& tmpl, Transform* parent = nullptr);
  SceneObject& Instantiate(const Template& tmpl, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // Takes effect at the end of the frame (or of the frame `delay` seconds of scaled time later).
  void Destroy(SceneObject* object, double delay = 0);
  void Destroy(Component* component);
  // Moves a root object (re-rooting it if needed) into the scene that survives scene changes.
  void KeepAcrossScenes(SceneObject& object);

  // Active objects only, active scene first, then the surviving objects, depth first.
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  void FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const;
  // The first active, enabled component of type T in the loaded scenes.
  template <class T>
  T* FindFirst() const;
  template <class T>
  void FindAll(std::vector<T*>& out) const;

  // ---- scenes ----
  SceneRegistry& Scenes() { return registry_; }
  Scene& ActiveScene() { return *activeScene_; }
  Scene& SurvivorScene() { return *survivors_; }
  // Loads replace the active scene at the end of this frame; async loads at the end of the next.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(int buildIndex);
  // Loads now, outside the frame (start-up and tests).
  bool LoadSceneNow(std::string_view name);

  // ---- time and the loop ----
  const TimeState& Time() const { return time_; }
  TimeState& MutableTime() { return time_; }
  void SetTimeScale(float scale) { time_.timeScale = scale < 0 ? 0 : scale; }
  Clock& GetClock() const { return clock_; }
  Scheduler& GetScheduler() { return scheduler_; }
  void Frame();
  // A frame of exactly this real length at this time scale, whatever the clock says: how a
  // recorded round is played again (the clock is only read to keep later frames in step).
  void FrameOf(float realSeconds, float timeScale);
  // Frame lengths in whole 1/ticksPerSecond seconds (0: as the clock gives them). A steady
  // frame rate then gives the same frame length frame after frame, which a round's recording
  // stores as one run.
  void SetFrameTicks(int ticksPerSecond) { ticksPerSecond_ = ticksPerSecond; }
  // True while the frame-start hooks run: the moment the outside world (input, answers) speaks.
  bool InFrameStart() const { return inFrameStart_; }
  // True from the start of Frame() to its end (false between frames).
  bool InFrame() const { return inFrame_; }
  // With a virtual clock: advances it by `frameSeconds` and runs a frame, until `seconds` passed.
  void RunFor(double seconds, double frameSeconds = 1.0 / 60.0);
  void RunFrames(int frames, double frameSeconds = 1.0 / 60.0);

  // ---- platform seams ----
  using HookId = uint32_t;
  HookId AddFrameStartHook(std::function<void()> hook);
  void RemoveFrameStartHook(HookId id);
  HookId AddAppPauseHook(std::function<void(bool paused)> hook);
  void RemoveAppPauseHook(HookId id);
  void SetPhysicsStepper(std::function<void(float stepSeconds)> stepper) {
    physicsStepper_ = std::move(stepper);
  }
  void SetDrawHook(std::function<void()> draw) { drawHook_ = std::move(draw); }
  // The app went to the background (true) or came back (false): OnAppPause of every active component.
  void SendAppPause(bool paused);
  // The app's window lost (false) or regained (true) the focus: OnAppFocus of every active component.
  // On a desktop this is not "going to the background": the window stays on screen.
  void SendAppFocus(bool focused);

  // Bumped whenever objects or components are added, removed or re-parented.
  uint64_t StructureVersion() const { return structureVersion_; }
  // Every live component in scene order (rebuilt lazily after structure changes). For the layers
  // above the core that need to walk them (rendering, UI).
  const std::vector<Component*>& ComponentsInOrder();

 private:
  friend class SceneObject;
  friend class Component;
  friend class Transform;

  template <class F>
  static bool VisitActive(const SceneObject& object, F& visit);
  template <class F>
  bool VisitActiveObjects(F visit) const;

  // Calls `call` on every component of the scene order that `wants` accepts. The list is the one
  // of the frame's start: components added meanwhile wait for the next pass.
  template <class Wants, class Call>
  void CallEach(Wants wants, Call call);

  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction();
  void WakeComponent(Component& component);
  void RunFirstFrames();
  void RunPhysicsSteps();
  void RunFrame(double realSeconds);
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void ProcessDestroyQueue();
  void ProcessSceneLoad();
  void ReplaceActiveScene(const SceneRegistry::Entry& entry);
  void OnStructureChanged() { ++structureVersion_; }
  void RebuildComponentList();
  void DetachFromParent(SceneObject& object, std::unique_ptr<SceneObject>& owned);
  void RequestLoad(const SceneRegistry::Entry* entry, std::shared_ptr<AsyncSceneLoad> async,
                   std::string what);

  Clock& clock_;
  World* previousCurrent_;
  TimeState time_;
  double lastClock_ = 0;
  int ticksPerSecond_ = 0;
  double carriedSeconds_ = 0;
  bool inFrameStart_ = false;
  double fixedAccumulator_ = 0;
  Scheduler scheduler_;
  SceneRegistry registry_;
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> survivors_;

  int constructionDepth_ = 0;
  std::vector<Ref<SceneObject>> wakeQueue_;
  struct PendingDestroy {
    Ref<SceneObject> object;
    double due;
  };
  std::vector<PendingDestroy> destroyQueue_;
  std::vector<Ref<Component>> componentDestroyQueue_;

  struct PendingLoad {
    const SceneRegistry::Entry* entry = nullptr;
    std::shared_ptr<AsyncSceneLoad> async;
    int64_t requestedFrame = 0;
  };
  PendingLoad pendingLoad_;
  bool inFrame_ = false;

  uint64_t structureVersion_ = 1;
  uint64_t listVersion_ = 0;
  std::vector<Component*> components_;

  struct FrameHook {
    HookId id;
    std::function<void()> hook;
  };
  struct PauseHook {
    HookId id;
    std::function<void(bool)> hook;
  };
  std::vector<FrameHook> frameStartHooks_;
  std::vector<PauseHook> pauseHooks_;
  HookId nextHookId_ = 1;
  std::function<void(float)> physicsStepper_;
  std::function<void()> drawHook_;
};

template <class Wants, class Call>
void World::CallEach(Wants wants, Call call) {
  const auto& list = ComponentsInOrder();
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (wants(*c)) call(*c);
  }
}

template <class F>
bool World::VisitActive(const SceneObject& object, F& visit) {
  if (!object.activeInHierarchy_ || object.pendingDestroy_) return false;
  if (visit(object)) return true;
  for (const auto& child : object.children_) {
    if (VisitActive(*child, visit)) return true;
  }
  return false;
}

template <class F>
bool World::VisitActiveObjects(F visit) const {
  for (const Scene* scene : {activeScene_.get(), survivors_.get()}) {
    for (const auto& root : scene->roots_) {
      if (VisitActive(*root, visit)) return true;
    }
  }
  return false;
}

template <class T>
T* World::FindFirst() const {
  T* found = nullptr;
  VisitActiveObjects([&](const SceneObject& object) {
    for (const auto& c : object.components_) {
      if (c->IsGoing() || !c->enabled_) continue;
      if (auto* typed = dynamic_cast<T*>(c.get())) {
        found = typed;
        return true;
      }
    }
    return false;
  });
  return found;
}

template <class T>
void World::FindAll(std::vector<T*>& out) const {
  VisitActiveObjects([&](const SceneObject& object) {
    for (const auto& c : object.components_) {
      if (c->IsGoing() || !c->enabled_) continue;
      if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    }
    return false;
  });
}

}  // namespace engine
