/*
 * Checks that a live capture holds formatted log lines and matches text only at the level it was
 * written with.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

TEST(Log, CaptureSeesLinesWithTheirLevel) {
  engine::LogCapture capture;
  engine::log::Info("scene loaded: {}", "MenuScene");
  engine::log::Error("failed: {}", 42);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "scene loaded: MenuScene"));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "failed: 42"));
  EXPECT_FALSE(capture.Contains(engine::LogLevel::Warning, "failed"));
}
