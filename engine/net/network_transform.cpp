#include "engine/net/network_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/net/network_view.h"
#include "engine/net/room_client.h"

namespace engine::net {
namespace {

Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Normalised linear blend of two rotations along the shorter way (close snapshots need no more).
Quat Blend(Quat a, Quat b, float t) {
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  const float sign = dot < 0 ? -1.0f : 1.0f;
  Quat q{a.x + (sign * b.x - a.x) * t, a.y + (sign * b.y - a.y) * t, a.z + (sign * b.z - a.z) * t,
         a.w + (sign * b.w - a.w) * t};
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (length <= 0) return b;
  return Quat{q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace

void NetworkTransform::ReceiveSnapshot(double arrival, double time, Vec3 position, Quat rotation) {
  lastArrival_ = arrival;
  const double offset = arrival - time;
  if (!clocked_ || offset < offset_) {
    offset_ = offset;
    clocked_ = true;
  } else if (offset > offset_) {
    // Let the floor up a tenth of a millisecond a packet (2 ms a second at the usual rate), so
    // clock drift and a slower route are followed without a jump in the drawn path.
    offset_ = std::min(offset, offset_ + 0.0001);
  }
  lateness_ += ((offset - offset_) - lateness_) * 0.1;
  // Positions may come late or out of order (datagrams outside ENet keep no sequence): one older
  // than the newest is past and goes; one with the same time replaces it. Its transit still counted
  // above, as lateness is what the delay must cover.
  if (count_ > 0) {
    Snapshot& newest = snapshots_[(head_ + count_ - 1) % kBuffer];
    if (time < newest.time) return;
    if (time == newest.time) {
      newest.position = position;
      newest.rotation = rotation;
      return;
    }
  }
  if (count_ == kBuffer) {
    head_ = (head_ + 1) % kBuffer;
    --count_;
  }
  snapshots_[(head_ + count_) % kBuffer] = Snapshot{time, position, rotation};
  ++count_;
}

double NetworkTransform::CurrentDelay() const {
  return std::min<double>(maxDelay, interpolationDelay + 2 * lateness_);
}

void NetworkTransform::OnFirstFrame() {
  nextSend_ = GetWorld().Time().unscaledTime;
}

void NetworkTransform::EveryFrame() {
  NetworkView* view = Object().GetComponent<NetworkView>();
  if (!view) return;
  const double now = GetWorld().Time().unscaledTime;
  if (view->IsMine()) {
    if (now >= nextSend_ && sendRate > 0) {
      Send(*view);
      nextSend_ = std::max(nextSend_ + 1.0 / sendRate, now);  // no burst after a long frame
    }
    count_ = 0;
    return;
  }
  Interpolate(now);
}

void NetworkTransform::Send(NetworkView& view) {
  RoomClient* client = view.Client();
  if (!client || !client->InRoom()) return;
  const auto stamp = static_cast<uint32_t>(static_cast<uint64_t>(GetWorld().Time().unscaledTime * 1000));
  client->SendPosition(view.ViewId(), transform().Position(), transform().Rotation(), stamp);
}

void NetworkTransform::Interpolate(double now) {
  if (count_ == 0) return;
  // In the sender's time: now there, less the delay.
  const double renderTime = now - offset_ - CurrentDelay();
  // The newest snapshot at or before the render time, and the one after it (when there is one).
  int older = -1;
  for (int i = 0; i < count_; ++i) {
    if (snapshots_[(head_ + i) % kBuffer].time <= renderTime) older = i;
  }
  Vec3 position;
  Quat rotation;
  if (older < 0) {
    // Every snapshot is still in the future: wait at the oldest.
    const Snapshot& first = snapshots_[head_];
    position = first.position;
    rotation = first.rotation;
  } else if (older == count_ - 1) {
    // Nothing newer: hold the newest, never guess ahead.
    const Snapshot& last = snapshots_[(head_ + older) % kBuffer];
    position = last.position;
    rotation = last.rotation;
  } else {
    const Snapshot& a = snapshots_[(head_ + older) % kBuffer];
    const Snapshot& b = snapshots_[(head_ + older + 1) % kBuffer];
    const float t = static_cast<float>((renderTime - a.time) / (b.time - a.time));
    position = Lerp(a.position, b.position, t);
    rotation = Blend(a.rotation, b.rotation, t);
  }
  transform().SetPosition(position);
  if (syncRotation) transform().SetRotation(rotation);
}

}  // namespace engine::net
