// Frame and physics-step time as components read it. One value per frame, sampled once, so every
// component sees the same numbers.
#pragma once

#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0;          // scaled seconds since start (stands still at time scale 0)
  double unscaledTime = 0;  // real seconds since start
  double fixedTime = 0;     // the physics-step clock: fixedDeltaTime per step taken
  float deltaTime = 0;      // scaled frame time, or fixedDeltaTime inside a physics step
  float unscaledDeltaTime = 0;
  float frameDeltaTime = 0;  // scaled frame time, also inside a physics step
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.25f;  // longest real frame time the loop catches up on
  float timeScale = 1;
  float frameTimeScale = 1;  // the time scale this frame's length was scaled by (at its start)
  int64_t frameCount = 0;
  bool inPhysicsStep = false;
};

// Static access for components (the current world's time).
namespace Time {
const TimeState& State();
float DeltaTime();
float UnscaledDeltaTime();
float FixedDeltaTime();
double Now();  // scaled time
double RealtimeSinceStartup();
double FixedTime();
float TimeScale();
void SetTimeScale(float scale);  // clamped to >= 0
int64_t FrameCount();
}  // namespace Time

}  // namespace engine
