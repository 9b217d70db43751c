/*
 * Owns the objects of the active scene and of a second scene that outlives scene changes, and
 * drives their components frame by frame. RunFrame sets the time values, then runs hooks, first
 * frames, physics steps, frame callbacks and scheduled work, and last the queued destruction and
 * scene load. Objects made under construction are woken together when the outermost construction
 * ends. Destroy only queues; DestroyNow gives the last moments and frees. Structural changes make
 * the cached component list stale, and it is rebuilt when next asked for.
 */
#include "engine/core/world.h"

#include <cmath>

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"

namespace engine {
namespace {
World* g_current = nullptr;
constexpr const char* kSurvivorSceneName = "KeepAcrossScenes";
// Last moments may destroy more; the queue is run again this many times in one frame at most.
constexpr int kDestroyRounds = 16;

// Who gets the frame's moments (steps, frames, after-frames): started, live, active and enabled,
// and not on an object that is going.
bool RunsThisFrame(const Component& c) {
  return c.HasStarted() && c.IsActiveAndEnabled() && !c.Object().IsPendingDestroy();
}
// Who hears the app going to the background or losing the focus: created, live, active, enabled.
bool HearsTheApp(const Component& c) {
  return c.IsLive() && c.IsActiveAndEnabled();
}
}  // namespace

// Becomes the current world and remembers the one before, which the destructor puts back; nested
// worlds must therefore end in the reverse order of their creation.
World::World(Clock& clock)
    : clock_(clock),
      previousCurrent_(g_current),
      activeScene_(std::make_unique<Scene>("Untitled", -1)),
      survivors_(std::make_unique<Scene>(kSurvivorSceneName, -1)) {
  g_current = this;
  lastClock_ = clock_.Now();
  components_.reserve(1024);
  wakeQueue_.reserve(256);
  destroyQueue_.reserve(64);
}

World::~World() {
  // Tear down as a scene change would, so every component gets its last moments.
  scheduler_.Clear();
  for (Scene* scene : {activeScene_.get(), survivors_.get()}) {
    while (!scene->roots_.empty())
      DestroyNow(*scene->roots_.back());
  }
  // Drops calls and routines that last moments may have started. The world stays current until
  // this is done, because code run here may still read Time.
  scheduler_.Clear();
  g_current = previousCurrent_;
}

World& World::Current() {
  assert(g_current && "no World exists");
  return *g_current;
}

World* World::CurrentOrNull() {
  return g_current;
}

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject& World::CreateObject(std::string name, Transform* parent) {
  // A child joins the scene of its parent; an object without a parent goes to the active scene.
  Scene& scene = parent ? *parent->Object().scene_ : *activeScene_;
  auto owned = std::make_unique<SceneObject>(*this, scene, std::move(name));
  SceneObject& object = *owned;
  if (parent) {
    SceneObject& p = parent->Object();
    object.parent_ = &p;
    object.activeInHierarchy_ = p.activeInHierarchy_;
    p.children_.push_back(std::move(owned));
  } else {
    scene.roots_.push_back(std::move(owned));
  }
  // Under construction the object waits in the queue, so its components are woken only when the
  // tree is complete.
  if (constructionDepth_ > 0) {
    object.awake_ = false;
    wakeQueue_.emplace_back(object);
  }
  OnStructureChanged();
  return object;
}

SceneObject& World::Instantiate(const Template& tmpl, Transform* parent) {
  BeginConstruction();
  SceneObject& root = CreateObject(tmpl.Name() + Template::kCopySuffix, parent);
  tmpl.Build(root);
  EndConstruction();
  return root;
}

// The pose is set in world space before EndConstruction, so OnCreate already sees it. Inside
// another construction, waking waits for the outer one.
SceneObject& World::Instantiate(const Template& tmpl, Vec3 position, Quat rotation, Transform* parent) {
  BeginConstruction();
  SceneObject& root = CreateObject(tmpl.Name() + Template::kCopySuffix, parent);
  tmpl.Build(root);
  root.transform.SetPosition(position);
  root.transform.SetRotation(rotation);
  EndConstruction();
  return root;
}

void World::EndConstruction() {
  // Nested constructions only lower the count: an Instantiate inside a scene builder goes from 2
  // to 1 and returns here, and the builder's own end wakes everything.
  if (--constructionDepth_ > 0) return;
  // Wake in creation order; waking may create more objects (they wake at once).
  for (size_t i = 0; i < wakeQueue_.size(); ++i) {
    SceneObject* object = wakeQueue_[i].Get();
    if (!object || object->awake_) continue;
    // Set before the callbacks: OnCreate may instantiate, and that nested end walks the same queue
    // from the start, passes over this object, wakes the rest and clears the queue, which also
    // ends this loop.
    object->awake_ = true;
    for (size_t c = 0; c < object->components_.size(); ++c)
      WakeComponent(*object->components_[c]);
  }
  wakeQueue_.clear();
}

void World::WakeComponent(Component& c) {
  if (c.phase_ != Component::Phase::Attached) return;
  c.phase_ = Component::Phase::Created;
  c.OnCreate();
  // OnCreate may have destroyed, disabled or already activated the component, so its state is read
  // again. activeNow_ pairs an OnActivate with one later OnDeactivate.
  if (c.IsLive() && !c.object_->pendingDestroy_ && c.IsActiveAndEnabled() && !c.activeNow_) {
    c.activeNow_ = true;
    c.OnActivate();
  }
}

// A delay counts in scaled time: 2 seconds at time 10 is due at 12, and the object stays in play
// until then. Without a delay it is marked now and freed when the queue is next processed. A
// second entry for the same object is dropped once its Ref reads null.
void World::Destroy(SceneObject* object, double delay) {
  if (!object || object->pendingDestroy_) return;
  if (delay > 0) {
    destroyQueue_.push_back({Ref<SceneObject>(object), time_.time + delay});
    return;
  }
  object->MarkPendingDestroy();
  destroyQueue_.push_back({Ref<SceneObject>(object), 0});
}

void World::Destroy(Component* component) {
  if (!component || component->IsGoing()) return;
  // One never created owes no OnDestroy; the queue only frees it.
  component->phase_ = component->phase_ == Component::Phase::Attached ? Component::Phase::Destroyed
                                                                      : Component::Phase::Destroying;
  componentDestroyQueue_.emplace_back(component);
}

void World::KeepAcrossScenes(SceneObject& object) {
  if (object.scene_ == survivors_.get()) return;
  if (object.parent_) {
    log::Warning("\"{}\" is kept across scenes: it leaves its parent and becomes a root", object.name_);
    // The object must be a root, as the move below takes it from the root list of its scene.
    object.transform.SetParent(nullptr, true);
  }
  auto& roots = object.scene_->roots_;
  auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& r) { return r.get() == &object; });
  if (it == roots.end()) return;
  std::unique_ptr<SceneObject> owned = std::move(*it);
  roots.erase(it);
  Scene* scene = survivors_.get();
  auto assign = [scene](SceneObject& o, auto& recurse) -> void {
    o.scene_ = scene;
    for (auto& child : o.children_)
      recurse(*child, recurse);
  };
  // The whole subtree must name the new scene, since CreateObject takes a child's scene from its
  // parent.
  assign(object, assign);
  survivors_->roots_.push_back(std::move(owned));
  OnStructureChanged();
}

void World::DetachFromParent(SceneObject& object, std::unique_ptr<SceneObject>& owned) {
  auto& siblings = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& s) { return s.get() == &object; });
  if (it == siblings.end()) return;
  owned = std::move(*it);
  siblings.erase(it);
}

SceneObject* World::Find(std::string_view name) const {
  SceneObject* found = nullptr;
  VisitActiveObjects([&](const SceneObject& o) {
    if (o.name_ != name) return false;
    found = const_cast<SceneObject*>(&o);
    return true;
  });
  return found;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  SceneObject* found = nullptr;
  VisitActiveObjects([&](const SceneObject& o) {
    if (o.tag_ != tag) return false;
    found = const_cast<SceneObject*>(&o);
    return true;
  });
  return found;
}

// Appends to `out` without clearing it. The visitor returns false even on a match, so the visit
// goes on.
void World::FindAllWithTag(std::string_view tag, std::vector<SceneObject*>& out) const {
  VisitActiveObjects([&](const SceneObject& o) {
    if (o.tag_ == tag) out.push_back(const_cast<SceneObject*>(&o));
    return false;
  });
}

// ---------------------------------------------------------------------------------------------
// Destruction

void World::DestroyNow(SceneObject& object) {
  // Last moments, parent before children, then free the whole subtree at once.
  auto lastMoments = [this](SceneObject& o, auto& recurse) -> void {
    // Marked before the callbacks: from here on, Destroy on this object does nothing and its
    // components get no further frame callbacks.
    o.pendingDestroy_ = true;
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (c.activeNow_) {
        c.activeNow_ = false;
        c.OnDeactivate();
      }
      scheduler_.StopAllOf(c);
      scheduler_.CancelAllInvokesOf(c);
      if (c.OwesOnDestroy()) c.OnDestroy();
      c.phase_ = Component::Phase::Destroyed;
      // From here Refs to the component read null, though its memory lasts until the whole subtree
      // is freed at the end.
      HandleTable::Release(c.handle_);
    }
    for (size_t i = 0; i < o.children_.size(); ++i)
      recurse(*o.children_[i], recurse);
  };
  lastMoments(object, lastMoments);
  std::unique_ptr<SceneObject> owned;
  DetachFromParent(object, owned);
  OnStructureChanged();
  owned.reset();
}

// Takes the same steps in the same order as DestroyNow does for each component, then removes this
// one from its object, which lives on.
void World::DestroyComponentNow(Component& c) {
  if (c.activeNow_) {
    c.activeNow_ = false;
    c.OnDeactivate();
  }
  scheduler_.StopAllOf(c);
  scheduler_.CancelAllInvokesOf(c);
  if (c.OwesOnDestroy()) c.OnDestroy();
  c.phase_ = Component::Phase::Destroyed;
  HandleTable::Release(c.handle_);
  auto& list = c.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    OnStructureChanged();
  }
}

void World::ProcessDestroyQueue() {
  // Last moments may destroy more: repeat until nothing due is left.
  bool any = true;
  for (int round = 0; round < kDestroyRounds && any; ++round) {
    any = false;
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i) {
      if (Component* c = componentDestroyQueue_[i].Get()) {
        DestroyComponentNow(*c);
        any = true;
      }
    }
    componentDestroyQueue_.clear();
    for (size_t i = 0; i < destroyQueue_.size();) {
      PendingDestroy& pending = destroyQueue_[i];
      SceneObject* object = pending.object.Get();
      if (!object) {
        destroyQueue_.erase(destroyQueue_.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (pending.due > time_.time) {
        ++i;
        continue;
      }
      // Taken off before DestroyNow, as last moments may push to the queue and leave `pending`
      // dangling. `i` stays, because the next entry has moved into its place.
      destroyQueue_.erase(destroyQueue_.begin() + static_cast<std::ptrdiff_t>(i));
      DestroyNow(*object);
      any = true;
    }
  }
  if (!any) return;
  // The last round may have destroyed something and still emptied the queues, so the warning needs
  // due work left.
  const bool left = !componentDestroyQueue_.empty() ||
                    std::any_of(destroyQueue_.begin(), destroyQueue_.end(),
                                [this](const PendingDestroy& p) { return p.object && p.due <= time_.time; });
  if (left)
    log::Warning(
        "destroy queue: last moments kept destroying more for {} rounds; the rest waits for the next frame",
        kDestroyRounds);
}

// ---------------------------------------------------------------------------------------------
// Scenes

void World::RequestLoad(const SceneRegistry::Entry* entry, std::shared_ptr<AsyncSceneLoad> async,
                        std::string what) {
  if (!entry) {
    log::Error("scene {} is not registered", what);
    // A failed request counts as done, so code that polls isDone does not wait forever.
    if (async) async->isDone = true;
    return;
  }
  // A request made between frames belongs to the coming frame.
  pendingLoad_ = {entry, std::move(async), time_.frameCount + (inFrame_ ? 0 : 1)};
}

void World::LoadScene(std::string_view name) {
  RequestLoad(registry_.Find(name), nullptr, "\"" + std::string(name) + "\"");
}

void World::LoadScene(int buildIndex) {
  RequestLoad(registry_.Find(buildIndex), nullptr, "#" + std::to_string(buildIndex));
}

std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(std::string_view name) {
  auto async = std::make_shared<AsyncSceneLoad>();
  RequestLoad(registry_.Find(name), async, "\"" + std::string(name) + "\"");
  return async;
}

std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(int buildIndex) {
  auto async = std::make_shared<AsyncSceneLoad>();
  RequestLoad(registry_.Find(buildIndex), async, "#" + std::to_string(buildIndex));
  return async;
}

// Replaces the scene inside the call and not at the end of the frame: the old scene's objects are
// already freed when it returns.
bool World::LoadSceneNow(std::string_view name) {
  const SceneRegistry::Entry* entry = registry_.Find(name);
  if (!entry) {
    log::Error("scene \"{}\" is not registered", name);
    return false;
  }
  ReplaceActiveScene(*entry);
  return true;
}

void World::ProcessSceneLoad() {
  if (!pendingLoad_.entry) return;
  if (pendingLoad_.async) {
    pendingLoad_.async->progress = 0.9f;
    // Requested in frame 10, an async load stops here in frame 10 with progress 0.9 and goes on in
    // frame 11. One made between frames 10 and 11 carries frame 11 and loads in frame 12.
    if (time_.frameCount <= pendingLoad_.requestedFrame) return;  // async: one frame later
  }
  PendingLoad load = std::move(pendingLoad_);
  // Emptied before the scene changes, so a load requested by last moments or by the builder stays
  // pending for the next frame.
  pendingLoad_ = {};
  ReplaceActiveScene(*load.entry);
  if (load.async) {
    load.async->progress = 1;
    load.async->isDone = true;
  }
}

void World::ReplaceActiveScene(const SceneRegistry::Entry& entry) {
  // A new scene's physics steps start on its own first frame: time left over from the scene
  // before would shift where its steps fall between frames by however long that scene ran.
  fixedAccumulator_ = 0;
  // Copy: the builder may re-register scenes.
  std::string name = entry.name;
  int index = entry.buildIndex;
  SceneBuilder builder = entry.builder;
  while (!activeScene_->roots_.empty())
    DestroyNow(*activeScene_->roots_.back());
  activeScene_ = std::make_unique<Scene>(name, index);
  OnStructureChanged();
  BeginConstruction();
  if (builder) builder(*this);
  EndConstruction();
  log::Info("scene loaded: {}", name);
}

// ---------------------------------------------------------------------------------------------
// The frame

const std::vector<Component*>& World::ComponentsInOrder() {
  if (listVersion_ != structureVersion_) RebuildComponentList();
  return components_;
}

// Sets the order of callbacks: the active scene before the survivors, and an object's components
// before those of its children.
void World::RebuildComponentList() {
  components_.clear();
  auto add = [this](SceneObject& o, auto& recurse) -> void {
    for (auto& c : o.components_)
      components_.push_back(c.get());
    for (auto& child : o.children_)
      recurse(*child, recurse);
  };
  for (Scene* scene : {activeScene_.get(), survivors_.get()}) {
    for (auto& root : scene->roots_)
      add(*root, add);
  }
  listVersion_ = structureVersion_;
}

void World::RunFirstFrames() {
  const auto& list = ComponentsInOrder();
  for (size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (c->phase_ != Component::Phase::Created || c->object_->pendingDestroy_) continue;
    if (!c->IsActiveAndEnabled()) continue;
    // Moved on before the callback, so OnFirstFrame comes once although RunFrame calls this method
    // twice per frame.
    c->phase_ = Component::Phase::Started;
    c->OnFirstFrame();
  }
}

void World::RunPhysicsSteps() {
  const double step = time_.fixedDeltaTime;
  // The cap bounds the steps of one frame: with 0.25 and a step of 0.02, at most 12 run. What is
  // left carries over: a frame of 0.05 runs two steps and leaves 0.01, so the next has 0.06 and
  // runs three.
  fixedAccumulator_ =
      std::min(fixedAccumulator_ + time_.frameDeltaTime, static_cast<double>(time_.maximumDeltaTime));
  if (time_.timeScale <= 0) return;
  // The tolerance keeps a step that rounding left just short of its full length.
  while (fixedAccumulator_ + 1e-9 >= step) {
    fixedAccumulator_ -= step;
    time_.inPhysicsStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += step;
    CallEach(RunsThisFrame, [](Component& c) { c.EveryPhysicsStep(); });
    if (physicsStepper_) physicsStepper_(time_.fixedDeltaTime);
    time_.inPhysicsStep = false;
    time_.deltaTime = time_.frameDeltaTime;
  }
}

void World::Frame() {
  double now = clock_.Now();
  double real = std::max(0.0, now - lastClock_);
  lastClock_ = now;
  if (ticksPerSecond_ > 0) {
    // Whole ticks, the rest carried to the next frame so the game's time keeps up with the clock.
    const double exact = real + carriedSeconds_;
    // At 60 ticks per second, frames of 0.02 s come to 1.2, 1.4 and 1.6 ticks with the carry,
    // giving 1, 1 and 2. Rounding up makes the carry negative, here about -0.0067 s, which
    // shortens a later frame; the max keeps the length from falling below 0.
    const double ticks = std::max(0.0, std::round(exact * ticksPerSecond_));
    real = ticks / ticksPerSecond_;
    carriedSeconds_ = exact - real;
  }
  RunFrame(real);
}

void World::FrameOf(float realSeconds, float timeScale) {
  SetTimeScale(timeScale);
  // Moves the clock mark, so the next Frame measures from here and does not count time from before
  // this call.
  lastClock_ = clock_.Now();
  RunFrame(std::max(0.0f, realSeconds));
}

void World::RunFrame(double real) {
  time_.unscaledDeltaTime = static_cast<float>(real);
  time_.unscaledTime += real;
  // Only scaled time is capped: one real second at scale 2 with a cap of 0.25 adds 0.5 to `time`
  // but 1 to `unscaledTime`.
  float clamped = std::min(static_cast<float>(real), time_.maximumDeltaTime);
  time_.frameTimeScale = time_.timeScale;
  time_.frameDeltaTime = clamped * time_.timeScale;
  time_.deltaTime = time_.frameDeltaTime;
  time_.time += time_.frameDeltaTime;
  ++time_.frameCount;
  inFrame_ = true;

  inFrameStart_ = true;
  for (size_t i = 0; i < frameStartHooks_.size(); ++i)
    frameStartHooks_[i].hook();
  inFrameStart_ = false;

  RunFirstFrames();
  RunPhysicsSteps();
  // Components created during the physics steps get their first frame here, so they can join
  // EveryFrame below, which RunsThisFrame allows only to started ones.
  RunFirstFrames();

  CallEach(RunsThisFrame, [](Component& c) { c.EveryFrame(); });

  scheduler_.RunDueCalls(time_);
  scheduler_.RunDueRoutines(time_);

  CallEach(RunsThisFrame, [](Component& c) { c.AfterEveryFrame(); });

  scheduler_.RunEndOfFrameRoutines(time_);
  ProcessDestroyQueue();
  ProcessSceneLoad();
  inFrame_ = false;

  if (drawHook_) drawHook_();
}

void World::RunFor(double seconds, double frameSeconds) {
  // The margin avoids an extra frame: ten advances of 0.1 may add up to 0.9999999999999999, just
  // short of 1. The loop ends only if Advance moves the clock forward.
  double end = clock_.Now() + seconds - 1e-9;
  while (clock_.Now() < end) {
    clock_.Advance(frameSeconds);
    Frame();
  }
}

void World::RunFrames(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) {
    clock_.Advance(frameSeconds);
    Frame();
  }
}

// ---------------------------------------------------------------------------------------------
// Platform seams

World::HookId World::AddFrameStartHook(std::function<void()> hook) {
  frameStartHooks_.push_back({nextHookId_, std::move(hook)});
  // One counter serves frame-start and pause hooks, so an id from one list matches nothing in the
  // other.
  return nextHookId_++;
}

void World::RemoveFrameStartHook(HookId id) {
  std::erase_if(frameStartHooks_, [id](const FrameHook& h) { return h.id == id; });
}

World::HookId World::AddAppPauseHook(std::function<void(bool)> hook) {
  pauseHooks_.push_back({nextHookId_, std::move(hook)});
  return nextHookId_++;
}

void World::RemoveAppPauseHook(HookId id) {
  std::erase_if(pauseHooks_, [id](const PauseHook& h) { return h.id == id; });
}

void World::SendAppPause(bool paused) {
  CallEach(HearsTheApp, [paused](Component& c) { c.OnAppPause(paused); });
  // Hooks hear of the pause after the components have handled it.
  for (size_t i = 0; i < pauseHooks_.size(); ++i)
    pauseHooks_[i].hook(paused);
}

void World::SendAppFocus(bool focused) {
  CallEach(HearsTheApp, [focused](Component& c) { c.OnAppFocus(focused); });
}

// ---------------------------------------------------------------------------------------------
// Static time access

namespace Time {
// The other readers go through here, so they need an existing World; Current asserts that there is
// one.
const TimeState& State() {
  return World::Current().Time();
}
// Inside a physics step this is the fixed step length, which RunPhysicsSteps puts in and takes out
// again.
float DeltaTime() {
  return State().deltaTime;
}
float UnscaledDeltaTime() {
  return State().unscaledDeltaTime;
}
float FixedDeltaTime() {
  return State().fixedDeltaTime;
}
double Now() {
  return State().time;
}
// Moves once per frame by the full real length, so two reads within one frame are equal.
double RealtimeSinceStartup() {
  return State().unscaledTime;
}
double FixedTime() {
  return State().fixedTime;
}
float TimeScale() {
  return State().timeScale;
}
void SetTimeScale(float scale) {
  World::Current().SetTimeScale(scale);
}
int64_t FrameCount() {
  return State().frameCount;
}
}  // namespace Time

}  // namespace engine
