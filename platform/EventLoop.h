// EventLoop: the one event loop of a program.
//
// Every handler of the program runs on this loop, one at a time: posted
// callbacks, descriptor watchers and timer entries. The loop waits with
// poll(); a foreign loop (the desktop front end's) can drive it instead by
// asking for the next deadline and the watched descriptors and calling
// processEvents(0) when one of them is due.
//
// Time comes from the loop's clock, real or manual. On a manual clock time
// moves only through advance(): the timers that come due within the advance
// fire in due order, each seeing the clock at its own due time. Test helpers
// (runUntilIdle, advance, runUntil) take a bound so that a broken test fails
// instead of hanging.
//
// Re-entrancy: processEvents may be called from inside a handler only to wait
// for a modal answer (runModal). Callbacks are looked up by id before each
// dispatch, so removing a watcher or cancelling a timer from any handler is
// safe, including the running one's own.
#pragma once

#include "platform/Clock.h"

#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

class EventLoop {
 public:
  using Callback = std::function<void()>;
  using WatchCallback = std::function<void(short revents)>;
  using Id = std::uint64_t;

  /// The program's loop, created on first use with a real clock.
  static EventLoop& current();
  /// Replaces the program's loop with a fresh one (tests). Everything pending
  /// on the old loop is dropped.
  static void reset();

  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  /// Puts the loop on a manual clock whose wall time starts at startWallMs.
  void useManualClock(std::int64_t startWallMs);
  [[nodiscard]] const Clock& clock() const { return *clock_; }
  /// The manual clock, or nullptr when the loop runs on real time.
  [[nodiscard]] ManualClock* manualClock() const;
  /// Monotonic milliseconds: the time base of timer entries.
  [[nodiscard]] std::int64_t nowMs() const { return clock_->monotonicMs(); }
  /// Milliseconds since the Unix epoch: the time base of dates.
  [[nodiscard]] std::int64_t wallMs() const { return clock_->wallMs(); }

  /// Runs the callback on the loop after the handler now running returns.
  void post(Callback callback);

  /// Watches a descriptor for poll() events; the callback gets the revents.
  Id watch(int fd, short events, WatchCallback callback);
  void setWatchEvents(Id id, short events);
  void unwatch(Id id);

  /// A one-shot timer entry at a monotonic due time. Timer builds on this.
  Id schedule(std::int64_t dueMs, Callback callback);
  void cancel(Id id);
  [[nodiscard]] bool isScheduled(Id id) const { return timerKeys_.count(id) != 0; }

  /// Runs until quit(); returns the exit code given to quit().
  int run();
  void quit(int exitCode = 0);
  [[nodiscard]] bool quitRequested() const { return quitRequested_; }
  /// The code given to the latest quit() (a foreign loop ends with it).
  [[nodiscard]] int exitCode() const { return exitCode_; }

  /// One round: the callbacks posted so far, then a wait of at most maxWaitMs
  /// (negative: no bound) for descriptors, then every timer that is due.
  void processEvents(int maxWaitMs);

  /// Waits inside a handler until done() holds or the program quits: the one
  /// sanctioned nested loop, used by modal alerts.
  void runModal(const std::function<bool()>& done);
  [[nodiscard]] int modalDepth() const { return modalDepth_; }

  /// Runs rounds without waiting until nothing is posted, ready or due.
  /// Returns false when maxRounds passed first (a handler that keeps posting).
  bool runUntilIdle(int maxRounds = 100000);
  /// Manual clock only: moves time forward by ms, firing due timers in order.
  /// Returns false when maxRounds passed first.
  bool advance(std::int64_t ms, int maxRounds = 1000000);
  /// Runs rounds until done() holds or realTimeoutMs of real time passed.
  bool runUntil(const std::function<bool()>& done, int realTimeoutMs);

  /// Milliseconds until the earliest timer entry is due (0 when due or when
  /// callbacks are posted), or -1 when nothing is scheduled. On a manual
  /// clock timers never come due by waiting, so only posted work counts.
  [[nodiscard]] int msUntilNextWork() const;
  /// The descriptors being watched, for a foreign loop.
  [[nodiscard]] std::vector<pollfd> watchedDescriptors() const;
  /// Called whenever posted work, timers or watchers change (foreign loops).
  void setChangeListener(Callback listener) { changeListener_ = std::move(listener); }

 private:
  struct Watcher {
    int fd;
    short events;
    std::shared_ptr<WatchCallback> callback;
  };
  using TimerKey = std::pair<std::int64_t, std::uint64_t>;  // due, sequence

  std::size_t runPosted();
  void pollDescriptors(int timeoutMs);
  void fireDueTimers();
  bool hasDueTimer() const;
  void changed() const;
  static Id nextId();

  std::unique_ptr<Clock> clock_;
  std::deque<Callback> posted_;
  std::map<Id, Watcher> watchers_;
  std::map<TimerKey, std::pair<Id, Callback>> timers_;
  std::unordered_map<Id, TimerKey> timerKeys_;
  std::uint64_t timerSequence_ = 0;
  bool quitRequested_ = false;
  int exitCode_ = 0;
  int modalDepth_ = 0;
  Callback changeListener_;
};

}  // namespace platform
