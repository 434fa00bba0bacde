// Timer: a control-less member of a window that calls Action on the loop.
//
// Mode is ModeOff, ModeSingle or ModeMultiple; Period is in milliseconds.
// Turning a timer on (from off, or by changing Period while it runs) starts a
// full period from that moment, so "off, then single" restarts the count.
// Setting the mode it already has changes nothing. A single-shot timer is off
// before its Action runs, so the Action may start it again. A repeating timer
// that fires late is rescheduled from the moment it fired: it never bursts to
// catch up. Destroying the timer (also from inside its own Action) cancels it.
#pragma once

#include "platform/EventLoop.h"

#include <functional>

namespace platform {

class Timer {
 public:
  enum : int { ModeOff = 0, ModeSingle = 1, ModeMultiple = 2 };

  Timer() = default;
  Timer(int mode, int periodMs);
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  [[nodiscard]] int Mode() const { return mode_; }
  void Mode(int mode);
  [[nodiscard]] int Period() const { return period_; }
  void Period(int periodMs);
  /// Starts a full period from now when the timer is on.
  void Reset();

  std::function<void()> Action;

 private:
  void arm(std::int64_t dueMs);
  void disarm();
  void fire();

  int mode_ = ModeOff;
  int period_ = 1000;
  std::int64_t due_ = 0;
  EventLoop::Id entry_ = 0;
};

}  // namespace platform
