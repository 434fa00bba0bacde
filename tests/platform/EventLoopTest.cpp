/*
 * Checks the event loop on the manual clock. Posted callbacks run one round at a time, and
 * scheduled entries fire in due order, each at its own virtual time. Cancelling and unwatching
 * take effect within the same round, and run, runModal and runUntil nest and stop as asked. Each
 * ManualLoopTest starts from a fresh loop; the last test uses the real clock and resets the loop
 * itself before and after.
 */
#include "platform/EventLoop.h"
#include "platform/testing/ManualLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using testing::ManualLoopTest;

class EventLoopTest : public ManualLoopTest {};

TEST_F(EventLoopTest, PostedCallbacksRunInOrderOneRoundAtATime) {
  std::vector<std::string> seen;
  loop().post([&] {
    seen.push_back("a");
    loop().post([&] { seen.push_back("c"); });
  });
  loop().post([&] { seen.push_back("b"); });
  // processEvents(0) runs one round: a callback posted during that round waits for the next one,
  // so "c" is absent until settle.
  loop().processEvents(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  settle();
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(EventLoopTest, AdvanceFiresEntriesInDueOrderEachAtItsOwnTime) {
  std::vector<std::pair<int, std::int64_t>> fired;
  const std::int64_t start = loop().nowMs();
  const std::int64_t startWall = loop().wallMs();
  for (const int due : {300, 100, 200, 100}) {
    // Each entry records nowMs at the moment it fires, which shows that advance stops at every due
    // time instead of jumping to the end; the entry due at 1000 stays pending.
    loop().schedule(start + due, [&fired, due] { fired.emplace_back(due, EventLoop::current().nowMs()); });
  }
  loop().schedule(start + 1000, [&fired] { fired.emplace_back(1000, 0); });
  advance(300);
  ASSERT_EQ(fired.size(), 4U);
  EXPECT_EQ(fired[0], std::make_pair(100, start + 100));
  EXPECT_EQ(fired[1], std::make_pair(100, start + 100));
  EXPECT_EQ(fired[2], std::make_pair(200, start + 200));
  EXPECT_EQ(fired[3], std::make_pair(300, start + 300));
  EXPECT_EQ(loop().nowMs(), start + 300);
  EXPECT_EQ(loop().wallMs(), startWall + 300);
}

TEST_F(EventLoopTest, EntryCancelledByAHandlerOfTheSameRoundNeverFires) {
  int fired = 0;
  EventLoop::Id second = 0;
  const std::int64_t due = loop().nowMs() + 10;
  // Both entries are due at the same moment; the first one cancels the second before it can run.
  loop().schedule(due, [&] { loop().cancel(second); });
  second = loop().schedule(due, [&] { ++fired; });
  advance(20);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(loop().isScheduled(second));
}

TEST_F(EventLoopTest, WallTimeCanBeSetWithoutDisturbingTimers) {
  int fired = 0;
  loop().schedule(loop().nowMs() + 1000, [&] { ++fired; });
  // Wall time jumps years ahead while timers keep following the monotonic nowMs, so the entry
  // still fires after exactly 1000 ms.
  loop().manualClock()->setWallMs(testing::localWallMs(2030, 1, 1));
  advance(999);
  EXPECT_EQ(fired, 0);
  advance(1);
  EXPECT_EQ(fired, 1);
}

TEST_F(EventLoopTest, RunUntilIdleGivesUpOnAHandlerThatKeepsPosting) {
  // The handler reposts itself forever, so the loop never becomes idle and runUntilIdle gives up
  // with false after its 50 limit.
  std::function<void()> again = [&] { loop().post(again); };
  loop().post(again);
  EXPECT_FALSE(loop().runUntilIdle(50));
  EventLoop::reset();  // drop the endless callback before `again` goes away
}

TEST_F(EventLoopTest, DescriptorWatcherSeesDataAndMayRemoveItself) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string received;
  EventLoop::Id id = 0;
  // The watcher unwatches itself from inside its own callback, so later data in the pipe must
  // never reach it.
  id = loop().watch(fds[0], POLLIN, [&](short) {
    char buffer[16];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
    loop().unwatch(id);
  });
  ASSERT_EQ(::write(fds[1], "hello", 5), 5);
  // runUntil keeps running the loop until the predicate holds or 5000 passes; a false result fails
  // the test before the content is compared.
  ASSERT_TRUE(loop().runUntil([&] { return !received.empty(); }, 5000));
  EXPECT_EQ(received, "hello");
  ASSERT_EQ(::write(fds[1], "more", 4), 4);
  settle();
  EXPECT_EQ(received, "hello");  // no longer watched
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST_F(EventLoopTest, QuitEndsRunWithItsCode) {
  loop().post([] { EventLoop::current().quit(3); });
  EXPECT_EQ(loop().run(), 3);
}

TEST_F(EventLoopTest, ModalWaitLetsOtherEventsThroughUntilAnswered) {
  bool answered = false;
  int ticks = 0;
  std::vector<std::string> order;
  loop().post([&] {
    order.push_back("handler starts");
    // runModal keeps running other callbacks until its predicate holds, so the second post runs
    // inside this handler before it resumes.
    loop().runModal([&] { return answered; });
    order.push_back("handler resumes");
  });
  loop().post([&] {
    ++ticks;
    answered = true;
    order.push_back("answer");
  });
  settle();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"handler starts", "answer", "handler resumes"}));
}

TEST(EventLoopRealClock, DueEntryFiresAfterItsDelay) {
  EventLoop::reset();
  EventLoop& loop = EventLoop::current();
  RealClock real;
  const std::int64_t started = real.monotonicMs();
  std::int64_t firedAt = 0;
  loop.schedule(loop.nowMs() + 30, [&] { firedAt = real.monotonicMs(); });
  ASSERT_TRUE(loop.runUntil([&] { return firedAt != 0; }, 5000));
  // At least the 30 ms delay must have passed on the real monotonic clock.
  EXPECT_GE(firedAt - started, 30);
  EventLoop::reset();
}

}  // namespace
}  // namespace platform
