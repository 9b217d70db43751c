/*
 * Pins the exact text of HealthAnswer for one fixed time, because readers may cut the date out by
 * position: nineteen characters from index 47.
 */
#include "services/backend/endpoints/endpoints.h"

#include <gtest/gtest.h>

namespace backend::endpoints {
namespace {

TEST(HealthAnswer, CompactObjectWithTheDateAtCharacter47) {
  // 2024-01-01T03:04:05Z
  const std::string answer = HealthAnswer(TimePoint(std::chrono::seconds(1704078245)));
  EXPECT_EQ(answer, R"({"success":true,"timestamp":1704078245,"date":"2024-01-01T03:04:05"})");
  EXPECT_EQ(answer.substr(47, 19), "2024-01-01T03:04:05");
  EXPECT_EQ(answer[46], '"');
}

}  // namespace
}  // namespace backend::endpoints
