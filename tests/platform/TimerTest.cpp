/*
 * Checks Timer on the manual loop, measuring each firing in milliseconds since SetUp through
 * elapsed(). A timer runs Action when its period passes. ModeSingle fires once and turns itself
 * off, ModeMultiple repeats, and calls to Mode() or Period() reschedule it.
 */
#include "platform/Timer.h"
#include "platform/testing/ManualLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

class TimerTest : public testing::ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    // Taken after the base SetUp, so elapsed() is measured on the loop that the test advances.
    start_ = loop().nowMs();
  }
  std::int64_t elapsed() const { return loop().nowMs() - start_; }
  std::int64_t start_ = 0;
};

TEST_F(TimerTest, SingleShotIsOffBeforeItsActionRuns) {
  Timer timer(Timer::ModeSingle, 250);
  std::vector<std::int64_t> fired;
  int modeSeen = -1;
  timer.Action = [&] {
    modeSeen = timer.Mode();
    fired.push_back(elapsed());
  };
  advance(1000);
  EXPECT_EQ(fired, std::vector<std::int64_t>{250});
  // Action sees ModeOff because the single shot turns itself off before calling it.
  EXPECT_EQ(modeSeen, Timer::ModeOff);
}

TEST_F(TimerTest, OffThenSingleRestartsAFullPeriod) {
  Timer watchdog(Timer::ModeSingle, 1000);
  std::vector<std::int64_t> fired;
  watchdog.Action = [&] { fired.push_back(elapsed()); };
  advance(900);
  watchdog.Mode(Timer::ModeOff);
  // Turning the timer off and on again restarts the period from now, so it fires at 900 + 1000 =
  // 1900 instead of 1000.
  watchdog.Mode(Timer::ModeSingle);
  advance(900);
  EXPECT_TRUE(fired.empty());
  advance(100);
  EXPECT_EQ(fired, std::vector<std::int64_t>{1900});
}

TEST_F(TimerTest, SettingTheSameModeChangesNothing) {
  Timer timer(Timer::ModeSingle, 1000);
  int fired = 0;
  timer.Action = [&] { ++fired; };
  advance(600);
  // Setting the mode it already has keeps the due time at 1000 instead of moving it to 1600.
  timer.Mode(Timer::ModeSingle);
  advance(400);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, RepeatingTimerFiresEveryPeriodAndStopsWhenSwitchedOff) {
  Timer timer(Timer::ModeMultiple, 150);
  std::vector<std::int64_t> fired;
  timer.Action = [&] {
    fired.push_back(elapsed());
    // Switching off from inside Action stops the timer after the tenth firing, at 10 × 150 = 1500.
    if (fired.size() == 10) timer.Mode(Timer::ModeOff);
  };
  advance(5000);
  ASSERT_EQ(fired.size(), 10U);
  EXPECT_EQ(fired.front(), 150);
  EXPECT_EQ(fired.back(), 1500);
}

TEST_F(TimerTest, LateRepeatingTimerDoesNotBurst) {
  Timer timer(Timer::ModeMultiple, 100);
  std::vector<std::int64_t> fired;
  timer.Action = [&] { fired.push_back(elapsed()); };
  // A handler that blocks the loop for a second, as a long Delay would.
  loop().schedule(loop().nowMs() + 50, [] { EventLoop::current().manualClock()->moveForward(1000); });
  // The periods missed while the clock jumped are dropped instead of fired back to back.
  advance(1250);
  // Once at 1050 (late), then on the new rhythm: 1150, 1250.
  EXPECT_EQ(fired, (std::vector<std::int64_t>{1050, 1150, 1250}));
}

TEST_F(TimerTest, ChangingThePeriodOfARunningTimerRestartsIt) {
  Timer timer(Timer::ModeMultiple, 1000);
  std::vector<std::int64_t> fired;
  timer.Action = [&] { fired.push_back(elapsed()); };
  advance(500);
  // At 500 the new period counts from now: firings at 700 and 900, while the next at 1100 lies
  // beyond 950.
  timer.Period(200);
  advance(450);
  EXPECT_EQ(fired, (std::vector<std::int64_t>{700, 900}));
}

TEST_F(TimerTest, ActionMayDestroyItsOwnTimer) {
  auto timer = std::make_unique<Timer>(Timer::ModeMultiple, 10);
  int fired = 0;
  timer->Action = [&] {
    ++fired;
    // Resetting the unique_ptr destroys the timer while its own Action is running, and the
    // repeating timer must not fire again afterwards.
    timer.reset();
  };
  advance(100);
  EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, DestroyedTimerNeverFires) {
  int fired = 0;
  {
    Timer timer(Timer::ModeSingle, 10);
    timer.Action = [&] { ++fired; };
  }
  // Destroying the timer before its due time cancels the pending firing.
  advance(100);
  EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace platform
