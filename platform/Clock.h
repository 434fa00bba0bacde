// Clock: where the event loop and every date value get the time.
//
// A clock gives two readings in milliseconds: a monotonic one that timers are
// scheduled on, and the wall-clock time (milliseconds since the Unix epoch)
// that "now" dates are made from. The real clock reads the system; the manual
// clock moves only when told to, so tests and scripted runs are repeatable.
// Setting the manual clock's wall time (as a user setting the system date
// would) does not move its monotonic reading, so pending timers are not
// disturbed.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  /// Milliseconds on a clock that never goes backwards; timers run on it.
  [[nodiscard]] virtual std::int64_t monotonicMs() const = 0;
  /// Milliseconds since 1970-01-01 00:00:00 UTC.
  [[nodiscard]] virtual std::int64_t wallMs() const = 0;
  /// True for a manual clock.
  [[nodiscard]] virtual bool isManual() const = 0;
};

class RealClock final : public Clock {
 public:
  [[nodiscard]] std::int64_t monotonicMs() const override;
  [[nodiscard]] std::int64_t wallMs() const override;
  [[nodiscard]] bool isManual() const override { return false; }
};

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t startWallMs) : wallOffsetMs_(startWallMs) {}
  [[nodiscard]] std::int64_t monotonicMs() const override { return elapsedMs_; }
  [[nodiscard]] std::int64_t wallMs() const override { return wallOffsetMs_ + elapsedMs_; }
  [[nodiscard]] bool isManual() const override { return true; }

  /// Moves both readings forward. Only the event loop calls this, so timers
  /// that come due in the span fire in order (EventLoop::advance).
  void moveForward(std::int64_t ms) {
    if (ms > 0) elapsedMs_ += ms;
  }
  /// Sets the wall-clock time without moving the monotonic reading.
  void setWallMs(std::int64_t wallMs) { wallOffsetMs_ = wallMs - elapsedMs_; }

 private:
  std::int64_t wallOffsetMs_;
  std::int64_t elapsedMs_ = 0;
};

}  // namespace platform
