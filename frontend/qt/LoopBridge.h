// LoopBridge: runs the platform's event loop on Qt's.
//
// While a bridge exists, every piece of work of the platform loop (posted
// callbacks, due timers, ready descriptors) runs from Qt's event loop,
// through EventLoop::processEvents(0), which never waits. One single-shot
// QTimer is armed for the platform loop's next deadline (at once while
// callbacks are posted), and one QSocketNotifier watches each descriptor in
// each direction the platform asks for; both are brought up to date every
// time the platform loop reports a change, so a descriptor that is closed
// right after it is no longer watched never reaches Qt's poll. Qt's nested
// loops (a modal message box) keep the platform loop running. When the
// platform loop is asked to quit, QCoreApplication::exit() ends exec() (and
// every nested loop) with the platform's exit code.
//
// On a manual clock, timers come due only when the clock is advanced; posted
// work and descriptors still run.
//
// It does not own the platform loop (which must outlive it), and it needs a
// QCoreApplication for as long as it exists.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <map>
#include <utility>

namespace platform {
class EventLoop;
}

namespace frontend::desktop {

class LoopBridge {
 public:
  explicit LoopBridge(platform::EventLoop& loop);
  ~LoopBridge();
  LoopBridge(const LoopBridge&) = delete;
  LoopBridge& operator=(const LoopBridge&) = delete;

  /// Runs one round of the platform loop now, then brings the timer and the
  /// notifiers up to date.
  void runRound();
  /// How many descriptor notifiers are active (tests).
  [[nodiscard]] int notifierCount() const;

 private:
  void synchronize();
  void synchronizeTimer();
  void synchronizeNotifiers();

  platform::EventLoop& loop_;
  QObject context_;
  QTimer timer_;
  bool timerArmed_ = false;
  std::int64_t armedDueMs_ = 0;
  bool exitRequested_ = false;
  std::map<std::pair<int, QSocketNotifier::Type>, QSocketNotifier*> notifiers_;
};

}  // namespace frontend::desktop
