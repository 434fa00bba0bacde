/*
 * Keeps at most one pending loop entry per timer in step with its mode and period: arm cancels any
 * pending entry before scheduling a new one, disarm cancels it, and fire either turns a
 * single-shot timer off or re-arms a repeating one, then runs a copy of Action.
 */
#include "platform/Timer.h"

#include <algorithm>

namespace platform {

// A negative period is stored as 0; the mode goes through Mode(), so an on mode arms the timer at
// once, since mode_ starts off.
Timer::Timer(int mode, int periodMs) : period_(std::max(periodMs, 0)) { Mode(mode); }

Timer::~Timer() { disarm(); }

void Timer::Mode(int mode) {
  // Any value other than single or multiple counts as off.
  if (mode != ModeSingle && mode != ModeMultiple) mode = ModeOff;
  if (mode == mode_) return;
  const bool wasOn = mode_ != ModeOff;
  mode_ = mode;
  if (mode_ == ModeOff) {
    disarm();
    return;
  }
  // Switching between single and multiple keeps the running period.
  if (!wasOn) arm(EventLoop::current().nowMs() + std::max(period_, 1));
}

void Timer::Period(int periodMs) {
  periodMs = std::max(periodMs, 0);
  if (periodMs == period_) return;
  period_ = periodMs;
  if (mode_ != ModeOff) Reset();
}

void Timer::Reset() {
  if (mode_ == ModeOff) return;
  // A period of 0 is scheduled 1 ms out, so period 0 reset at loop time 500 is due at 501.
  arm(EventLoop::current().nowMs() + std::max(period_, 1));
}

void Timer::arm(std::int64_t dueMs) {
  disarm();
  due_ = dueMs;
  // The entry captures this; the destructor's disarm cancels it, so it cannot fire after the timer
  // is gone.
  entry_ = EventLoop::current().schedule(dueMs, [this] { fire(); });
}

void Timer::disarm() {
  if (entry_ != 0) EventLoop::current().cancel(entry_);
  entry_ = 0;
}

void Timer::fire() {
  // The entry has just fired, so a later disarm must not cancel it again.
  entry_ = 0;
  if (mode_ == ModeSingle) {
    mode_ = ModeOff;
  } else if (mode_ == ModeMultiple) {
    const std::int64_t now = EventLoop::current().nowMs();
    // The next due time counts from the previous due time, not from now: with period 100, due 1000
    // and firing at 1030, next is 1100; firing at 1250 gives 1100, which has passed, so 1350.
    std::int64_t next = due_ + std::max(period_, 1);
    if (next <= now) next = now + std::max(period_, 1);
    arm(next);
  } else {
    return;
  }
  // A copy, because the Action may destroy this timer (closing its window).
  const std::function<void()> action = Action;
  if (action) action();
}

}  // namespace platform
