// Position synchronisation of a network view's object. On the device that owns the view it sends
// the object's position and rotation at a fixed rate (unreliable, latest wins), stamped with its
// own clock; on the other devices it draws the object a little in the past between the two
// snapshots around that moment, and holds the newest one when no newer snapshot came (it never
// extrapolates, so a silent sender's object stands where it was last seen).
//
// Snapshots are placed by the sender's stamp, not by when they arrived, so a late packet does not
// bend the path: the receiver learns the offset between the clocks (the smallest transit seen,
// let up slowly to follow drift) and how much transit varies (a running mean of each packet's
// lateness beyond that smallest), and draws interpolationDelay plus twice that lateness behind
// the sender. Time is the world's unscaled time, so a paused game still moves remote objects.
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
  float interpolationDelay = 0.1f;  // seconds in the past the remote side draws on a steady link
  float maxDelay = 0.5f;            // the most the delay grows to on a jittery one
  bool syncRotation = true;         // also send and apply the rotation

  // A snapshot arrived for this object (the client calls it; tests may too): `arrival` is the
  // receiver's unscaled time, `sent` the sender's stamp in seconds. One older than the newest
  // buffered is dropped (a late datagram); one as old as it replaces it.
  void ReceiveSnapshot(double arrival, double sent, Vec3 position, Quat rotation);
  // One whose sender time is its arrival (a steady link).
  void ReceiveSnapshot(double time, Vec3 position, Quat rotation) {
    ReceiveSnapshot(time, time, position, rotation);
  }
  // Snapshots buffered for interpolation (for tests).
  int BufferedSnapshots() const { return count_; }
  // How far behind the sender it draws now, seconds.
  double CurrentDelay() const;
  // The receiver's time of the newest snapshot (negative before any).
  double LastArrival() const { return lastArrival_; }

  void OnFirstFrame() override;
  void EveryFrame() override;

 private:
  struct Snapshot {
    double time = 0;  // the sender's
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
  bool clocked_ = false;  // offset_ holds a measurement
  double offset_ = 0;     // receiver time minus sender time over the fastest transit seen
  double lateness_ = 0;   // mean transit beyond the fastest, seconds
  double lastArrival_ = -1;
};

}  // namespace engine::net
