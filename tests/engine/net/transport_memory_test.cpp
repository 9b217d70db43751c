// ENet's packets come from the transport's pool: a steady stream reuses blocks.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/net/transport_memory.h"

namespace {

TEST(TransportMemory, ASteadyStreamOfPacketsAsksTheHeapForNothing) {
  // Each test starts the transport itself, so either can run alone.
  ASSERT_TRUE(engine::net::StartTransport());
  const size_t sizes[] = {1, 31, 32, 33, 100, 1000, 4096};
  auto stream = [&] {
    // All seven packets are alive together before any is destroyed, so one pass needs seven blocks
    // at once.
    std::vector<ENetPacket*> packets;
    for (size_t size : sizes) {
      std::vector<uint8_t> bytes(size, 0xab);
      // ENet copies the data unless told otherwise, so bytes may go out of scope while the packet
      // lives on.
      packets.push_back(enet_packet_create(bytes.data(), size, ENET_PACKET_FLAG_RELIABLE));
    }
    for (ENetPacket* packet : packets) {
      EXPECT_EQ(packet->data[packet->dataLength - 1], 0xab);
      enet_packet_destroy(packet);
    }
  };
  stream();  // fills the free lists
  const uint64_t before = engine::net::TransportHeapAllocations();
  for (int i = 0; i < 100; ++i)
    stream();
  // 100 passes of seven packets, 700 in all, must leave the count where the first pass left it.
  EXPECT_EQ(engine::net::TransportHeapAllocations(), before);
}

TEST(TransportMemory, LargeBlocksComeFromTheHeapAndGoBack) {
  ASSERT_TRUE(engine::net::StartTransport());
  const uint64_t before = engine::net::TransportHeapAllocations();
  std::vector<uint8_t> bytes(64 * 1024, 1);
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), 0);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(std::memcmp(packet->data, bytes.data(), bytes.size()), 0);
  enet_packet_destroy(packet);
  // Read after the packet is destroyed, so the counter tracks requests made, not blocks held.
  EXPECT_GT(engine::net::TransportHeapAllocations(), before);
}

}  // namespace
