/*
 * Drives coroutine Tasks on the fixture's manual event loop. A Task runs at once until its first
 * suspension; yieldToLoop() resumes it through the loop's queue, and sleepFor() resumes it at a
 * later loop time. Destroying the owning Task cancels it, unless detach() was called.
 */
#include "platform/Task.h"
#include "platform/testing/ManualLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

class TaskTest : public testing::ManualLoopTest {};

Task countWithYields(std::vector<std::string>& log, int steps) {
  for (int i = 1; i <= steps; ++i) {
    log.push_back("step " + std::to_string(i));
    co_await yieldToLoop();
  }
  log.push_back("done");
}

TEST_F(TaskTest, YieldLetsOtherEventsThroughBetweenSteps) {
  std::vector<std::string> log;
  Task task = countWithYields(log, 3);
  EXPECT_EQ(log, std::vector<std::string>{"step 1"});  // runs at once up to the first yield
  loop().post([&] { log.push_back("other event"); });
  settle();
  EXPECT_TRUE(task.done());
  // The resume from the first yield was queued before the posted event, so step 2 runs first. Its
  // own yield then lands behind "other event".
  EXPECT_EQ(log, (std::vector<std::string>{"step 1", "step 2", "other event", "step 3", "done"}));
}

Task sleeper(std::vector<std::int64_t>& wakes) {
  for (int i = 0; i < 3; ++i) {
    co_await sleepFor(1000);
    wakes.push_back(EventLoop::current().nowMs());
  }
}

TEST_F(TaskTest, SleepResumesAfterLoopTime) {
  std::vector<std::int64_t> wakes;
  const std::int64_t start = loop().nowMs();
  Task task = sleeper(wakes);
  // Wakes fall at 1000 and 2000; the third, at 3000, stays pending until the next 500 ms pass.
  advance(2500);
  EXPECT_EQ(wakes, (std::vector<std::int64_t>{start + 1000, start + 2000}));
  advance(500);
  EXPECT_TRUE(task.done());
}

struct Witness {
  bool* destroyed;
  ~Witness() { *destroyed = true; }
};

Task guarded(bool& destroyed, int& steps) {
  Witness witness{&destroyed};
  for (;;) {
    ++steps;
    co_await yieldToLoop();
  }
}

TEST_F(TaskTest, DestroyingTheOwnerCancelsTheTaskAndFreesItsLocals) {
  bool destroyed = false;
  int steps = 0;
  {
    Task task = guarded(destroyed, steps);
    // A bounded run, since this task yields forever.
    loop().runUntilIdle(5);
    EXPECT_FALSE(task.done());
  }
  EXPECT_TRUE(destroyed);
  const int stepsAtCancel = steps;
  // No resume queued before the cancel may run the body again, so the step count stays where it
  // was.
  settle();
  EXPECT_EQ(steps, stepsAtCancel);
}

TEST_F(TaskTest, DetachedTaskRunsToItsEnd) {
  std::vector<std::string> log;
  // The temporary Task is destroyed at the end of this statement, and after detach() that no
  // longer cancels it.
  countWithYields(log, 2).detach();
  settle();
  EXPECT_EQ(log.back(), "done");
}

}  // namespace
}  // namespace platform
