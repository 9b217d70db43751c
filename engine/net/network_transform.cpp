#include "engine/net/network_transform.h"

namespace engine::net {

void NetworkTransform::ReceiveSnapshot(double, Vec3, Quat) {}
void NetworkTransform::OnFirstFrame() {}
void NetworkTransform::EveryFrame() {}

}  // namespace engine::net
