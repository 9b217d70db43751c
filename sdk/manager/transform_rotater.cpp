/*
 * Multiplying by frame time keeps the speed independent of frame rate: Speed 90 over 0.02 seconds
 * turns 1.8 degrees.
 */
#include "sdk/manager/transform_rotater.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace OrvikSDK {

void TransformRotater::EveryFrame() {
  transform().Rotate(Direction, Speed * engine::Time::DeltaTime());
}

}  // namespace OrvikSDK
