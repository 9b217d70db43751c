// The flat table of position keys against a plain map, through inserts and erases that collide:
// an erase must leave every other key findable (the backward shift), and a key is found only
// from the address it was given to.
#include "services/rooms/server/position_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

struct Owner {
  int id = 0;
};

TEST(PositionKeys, CollidingInsertsAndErasesKeepEveryOtherKeyFindable) {
  rooms::PositionKeys<Owner> table(64);  // 128 slots
  std::vector<Owner> owners(64);
  std::map<uint32_t, Owner*> expected;
  std::mt19937 random(7);
  for (int step = 0; step < 20000; ++step) {
    // Keys in few home slots, so that runs wrap round the table's end and overlap.
    const uint32_t key = (random() % 6 + 1) * 128 + 120 + random() % 12;
    if (expected.contains(key)) {
      table.Erase(key);
      expected.erase(key);
    } else if (!table.Full()) {
      Owner* owner = &owners[static_cast<size_t>(step) % owners.size()];
      table.Insert(key, 0x0100007f, static_cast<uint16_t>(key), owner);
      expected.emplace(key, owner);
    }
    for (const auto& [k, owner] : expected)
      ASSERT_EQ(table.Find(k, 0x0100007f, static_cast<uint16_t>(k)), owner)
          << "step " << step << " key " << k;
  }
  for (uint32_t k = 0; k < 2000; ++k) {
    if (!expected.contains(k)) {
      EXPECT_FALSE(table.Contains(k)) << k;
    }
  }
}

TEST(PositionKeys, AKeyIsFoundOnlyFromItsOwnAddress) {
  rooms::PositionKeys<Owner> table(4);
  Owner owner;
  table.Insert(42, 0x0100007f, 5000, &owner);
  EXPECT_EQ(table.Find(42, 0x0100007f, 5000), &owner);
  EXPECT_EQ(table.Find(42, 0x0100007f, 5001), nullptr);
  EXPECT_EQ(table.Find(42, 0x0200007f, 5000), nullptr);
  EXPECT_EQ(table.Find(43, 0x0100007f, 5000), nullptr);
  EXPECT_EQ(table.Find(0, 0, 0), nullptr);
  table.Erase(42);
  EXPECT_EQ(table.Find(42, 0x0100007f, 5000), nullptr);
}

}  // namespace
