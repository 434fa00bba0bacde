#include "frontend/qt/LoopBridge.h"

#include "platform/EventLoop.h"

#include <QCoreApplication>

#include <cassert>

namespace frontend::desktop {

LoopBridge::LoopBridge(platform::EventLoop& loop) : loop_(loop) {
  assert(QCoreApplication::instance() != nullptr && "the bridge runs on a Qt application's loop");
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, &context_, [this] {
    timerArmed_ = false;
    runRound();
  });
  loop_.setChangeListener([this] { synchronize(); });
  synchronize();
}

LoopBridge::~LoopBridge() {
  loop_.setChangeListener(nullptr);
  for (auto& [key, notifier] : notifiers_) delete notifier;
}

void LoopBridge::runRound() {
  loop_.processEvents(0);
  synchronize();
}

int LoopBridge::notifierCount() const { return static_cast<int>(notifiers_.size()); }

void LoopBridge::synchronize() {
  if (loop_.quitRequested()) {
    timer_.stop();
    timerArmed_ = false;
    // exit() is remembered by a running exec() only; the platform's quit is
    // passed on once.
    if (!exitRequested_) {
      exitRequested_ = true;
      QCoreApplication::exit(loop_.exitCode());
    }
    return;
  }
  exitRequested_ = false;
  synchronizeTimer();
  synchronizeNotifiers();
}

void LoopBridge::synchronizeTimer() {
  const int waitMs = loop_.msUntilNextWork();
  if (waitMs < 0) {
    timer_.stop();
    timerArmed_ = false;
    return;
  }
  // Most changes leave the deadline where it was: re-arming only when it
  // moves keeps a busy loop from churning Qt's timers.
  const std::int64_t dueMs = loop_.nowMs() + waitMs;
  if (timerArmed_ && dueMs == armedDueMs_) return;
  armedDueMs_ = dueMs;
  timerArmed_ = true;
  timer_.start(waitMs);
}

void LoopBridge::synchronizeNotifiers() {
  std::map<std::pair<int, QSocketNotifier::Type>, bool> wanted;
  for (const pollfd& watched : loop_.watchedDescriptors()) {
    if ((watched.events & (POLLIN | POLLPRI)) != 0) wanted[{watched.fd, QSocketNotifier::Read}] = true;
    if ((watched.events & POLLOUT) != 0) wanted[{watched.fd, QSocketNotifier::Write}] = true;
  }
  for (auto it = notifiers_.begin(); it != notifiers_.end();) {
    if (wanted.count(it->first) != 0) {
      ++it;
      continue;
    }
    // The notifier may be the one whose signal is running now: it is
    // switched off at once (Qt stops polling its descriptor) and deleted
    // when control is back in Qt's loop.
    it->second->setEnabled(false);
    it->second->deleteLater();
    it = notifiers_.erase(it);
  }
  for (const auto& [key, unused] : wanted) {
    if (notifiers_.count(key) != 0) continue;
    auto* notifier = new QSocketNotifier(key.first, key.second);
    QObject::connect(notifier, &QSocketNotifier::activated, &context_, [this] { runRound(); });
    notifiers_.emplace(key, notifier);
  }
}

}  // namespace frontend::desktop
