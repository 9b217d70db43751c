// Keeps its scene object turning: `Speed` degrees per second of scaled time about `Direction`, in
// the object's own axes (a waiting spinner, a slowly turning emblem).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace OrvikSDK {

class TransformRotater : public engine::Component {
 public:
  engine::Vec3 Direction{0, 0, -1};
  float Speed = 1;

  void EveryFrame() override;
};

}  // namespace OrvikSDK
