// Position synchronisation of a network view's object. On the device that owns the view it sends
// the object's position and rotation at a fixed rate (unreliable, latest wins); on the other
// devices it draws the object interpolated a little in the past between the two snapshots around
// that moment, and holds the newest one when no newer snapshot came (it never extrapolates).
// Time is the world's unscaled time, so a paused game still moves remote objects.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::net {

class NetworkView;

class NetworkTransform : public Component {
 public:
  float sendRate = 20;              // snapshots per second sent by the owner
  float interpolationDelay = 0.1f;  // seconds in the past the remote side draws
  bool syncRotation = true;         // also send and apply the rotation

  // A snapshot arrived for this object (the client calls it; tests may too). `time` is the
  // receiver's unscaled time of arrival.
  void ReceiveSnapshot(double time, Vec3 position, Quat rotation);
  // Snapshots buffered for interpolation (for tests).
  int BufferedSnapshots() const { return count_; }

  void OnFirstFrame() override;
  void EveryFrame() override;

 private:
  struct Snapshot {
    double time = 0;
    Vec3 position;
    Quat rotation;
  };
  static constexpr int kBuffer = 16;

  void Send(NetworkView& view);
  void Interpolate(double now);

  std::array<Snapshot, kBuffer> snapshots_{};  // a ring, oldest at head_
  int head_ = 0;
  int count_ = 0;
  double nextSend_ = 0;
};

}  // namespace engine::net
