// ManualLoopTest: a GoogleTest fixture that gives each test a fresh event loop
// on the manual clock, starting at a fixed local date and time, so that
// timers, dates and scripted shell sessions behave the same on every run.
#pragma once

#include "platform/Date.h"
#include "platform/EventLoop.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace platform::testing {

/// Milliseconds since the epoch of a local wall-clock time.
inline std::int64_t localWallMs(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return Date(year, month, day, hour, minute, second).TotalSeconds() * 1000;
}

class ManualLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventLoop::reset();
    // Friday 6 February 2004, 10:00:00 local time.
    loop().useManualClock(localWallMs(2004, 2, 6, 10, 0, 0));
  }
  void TearDown() override { EventLoop::reset(); }

  static EventLoop& loop() { return EventLoop::current(); }
  /// Advances the manual clock; fails the test when the loop does not settle.
  static void advance(std::int64_t ms) { ASSERT_TRUE(loop().advance(ms)) << "the loop did not settle"; }
  static void settle() { ASSERT_TRUE(loop().runUntilIdle()) << "the loop did not settle"; }
};

}  // namespace platform::testing
