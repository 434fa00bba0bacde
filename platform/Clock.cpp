/*
 * RealClock's readings come from clock_gettime on the monotonic and realtime clocks, truncated to
 * whole milliseconds.
 */
#include "platform/Clock.h"

#include <ctime>

namespace platform {

namespace {
std::int64_t readMs(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}
}  // namespace

std::int64_t RealClock::monotonicMs() const { return readMs(CLOCK_MONOTONIC); }
std::int64_t RealClock::wallMs() const { return readMs(CLOCK_REALTIME); }

}  // namespace platform
