#include "platform/EventLoop.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <limits>

namespace platform {

namespace {
std::unique_ptr<EventLoop>& loopSlot() {
  static std::unique_ptr<EventLoop> loop;
  return loop;
}
}  // namespace

EventLoop& EventLoop::current() {
  auto& slot = loopSlot();
  if (!slot) slot = std::make_unique<EventLoop>();
  return *slot;
}

void EventLoop::reset() { loopSlot() = std::make_unique<EventLoop>(); }

EventLoop::EventLoop() : clock_(std::make_unique<RealClock>()) {}
EventLoop::~EventLoop() = default;

EventLoop::Id EventLoop::nextId() {
  // Ids are unique across loops, so a stale id held past reset() never
  // matches an entry of the new loop.
  static std::atomic<Id> counter{0};
  return ++counter;
}

void EventLoop::useManualClock(std::int64_t startWallMs) {
  assert(timers_.empty() && "switch clocks before anything is scheduled");
  clock_ = std::make_unique<ManualClock>(startWallMs);
}

ManualClock* EventLoop::manualClock() const {
  return clock_->isManual() ? static_cast<ManualClock*>(clock_.get()) : nullptr;
}

void EventLoop::changed() const {
  if (changeListener_) changeListener_();
}

void EventLoop::post(Callback callback) {
  posted_.push_back(std::move(callback));
  changed();
}

EventLoop::Id EventLoop::watch(int fd, short events, WatchCallback callback) {
  const Id id = nextId();
  watchers_.emplace(id, Watcher{fd, events, std::make_shared<WatchCallback>(std::move(callback))});
  changed();
  return id;
}

void EventLoop::setWatchEvents(Id id, short events) {
  auto it = watchers_.find(id);
  if (it == watchers_.end() || it->second.events == events) return;
  it->second.events = events;
  changed();
}

void EventLoop::unwatch(Id id) {
  if (watchers_.erase(id) != 0) changed();
}

EventLoop::Id EventLoop::schedule(std::int64_t dueMs, Callback callback) {
  const Id id = nextId();
  const TimerKey key{dueMs, ++timerSequence_};
  timers_.emplace(key, std::make_pair(id, std::move(callback)));
  timerKeys_.emplace(id, key);
  changed();
  return id;
}

void EventLoop::cancel(Id id) {
  auto it = timerKeys_.find(id);
  if (it == timerKeys_.end()) return;
  timers_.erase(it->second);
  timerKeys_.erase(it);
  changed();
}

int EventLoop::run() {
  quitRequested_ = false;
  while (!quitRequested_) processEvents(-1);
  return exitCode_;
}

void EventLoop::quit(int exitCode) {
  exitCode_ = exitCode;
  quitRequested_ = true;
  changed();
}

std::size_t EventLoop::runPosted() {
  // Only what was posted before this round runs now; what those callbacks
  // post waits for the next round, so descriptors and timers are not starved.
  std::size_t ran = 0;
  for (std::size_t n = posted_.size(); n > 0 && !posted_.empty(); --n) {
    Callback callback = std::move(posted_.front());
    posted_.pop_front();
    ++ran;
    if (callback) callback();
  }
  return ran;
}

void EventLoop::pollDescriptors(int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<Id> ids;
  fds.reserve(watchers_.size());
  ids.reserve(watchers_.size());
  for (const auto& [id, watcher] : watchers_) {
    fds.push_back(pollfd{watcher.fd, watcher.events, 0});
    ids.push_back(id);
  }
  const int ready = ::poll(fds.data(), fds.size(), timeoutMs);
  if (ready <= 0) return;  // time-out, or EINTR: the caller's next round retries
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    auto it = watchers_.find(ids[i]);
    if (it == watchers_.end()) continue;  // removed by an earlier handler of this round
    auto callback = it->second.callback;  // keeps the handler alive while it runs
    (*callback)(fds[i].revents);
  }
}

bool EventLoop::hasDueTimer() const { return !timers_.empty() && timers_.begin()->first.first <= nowMs(); }

void EventLoop::fireDueTimers() {
  // Only the entries due when the round starts fire in it; an entry that a
  // handler schedules for "now" waits for the next round.
  const std::int64_t now = nowMs();
  std::vector<Id> due;
  for (const auto& [key, entry] : timers_) {
    if (key.first > now) break;
    due.push_back(entry.first);
  }
  for (const Id id : due) {
    auto keyIt = timerKeys_.find(id);
    if (keyIt == timerKeys_.end()) continue;  // cancelled by an earlier handler
    auto it = timers_.find(keyIt->second);
    Callback callback = std::move(it->second.second);
    timers_.erase(it);
    timerKeys_.erase(keyIt);
    if (callback) callback();
  }
}

int EventLoop::msUntilNextWork() const {
  if (!posted_.empty() || quitRequested_) return 0;
  if (timers_.empty() || clock_->isManual()) return -1;
  const std::int64_t wait = timers_.begin()->first.first - nowMs();
  if (wait <= 0) return 0;
  return wait > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(wait);
}

std::vector<pollfd> EventLoop::watchedDescriptors() const {
  std::vector<pollfd> fds;
  fds.reserve(watchers_.size());
  for (const auto& [id, watcher] : watchers_) fds.push_back(pollfd{watcher.fd, watcher.events, 0});
  return fds;
}

void EventLoop::processEvents(int maxWaitMs) {
  // A round that ran callbacks does not block: they may have changed what the
  // caller is waiting for.
  int timeout = runPosted() > 0 ? 0 : maxWaitMs;
  const int untilWork = msUntilNextWork();
  if (untilWork >= 0 && (timeout < 0 || untilWork < timeout)) timeout = untilWork;
  if (hasDueTimer()) timeout = 0;
  pollDescriptors(timeout);
  fireDueTimers();
}

void EventLoop::runModal(const std::function<bool()>& done) {
  ++modalDepth_;
  while (!done() && !quitRequested_) processEvents(-1);
  --modalDepth_;
}

bool EventLoop::runUntilIdle(int maxRounds) {
  for (int round = 0; round < maxRounds; ++round) {
    bool anyReady = false;
    if (posted_.empty() && !hasDueTimer()) {
      // Nothing queued: see whether a descriptor is ready without waiting.
      std::vector<pollfd> fds = watchedDescriptors();
      anyReady = !fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0;
      if (!anyReady) return true;
    }
    processEvents(0);
  }
  return false;
}

bool EventLoop::advance(std::int64_t ms, int maxRounds) {
  ManualClock* manual = manualClock();
  assert(manual && "advance() needs the manual clock");
  if (!manual) return false;
  const std::int64_t target = nowMs() + (ms > 0 ? ms : 0);
  int rounds = 0;
  for (;;) {
    if (!runUntilIdle(maxRounds - rounds)) return false;
    if (++rounds >= maxRounds) return false;
    if (timers_.empty() || timers_.begin()->first.first > target) break;
    const std::int64_t due = timers_.begin()->first.first;
    if (due > nowMs()) manual->moveForward(due - nowMs());
    fireDueTimers();
  }
  if (target > nowMs()) manual->moveForward(target - nowMs());
  return runUntilIdle(maxRounds);
}

bool EventLoop::runUntil(const std::function<bool()>& done, int realTimeoutMs) {
  RealClock real;
  const std::int64_t deadline = real.monotonicMs() + realTimeoutMs;
  while (!done()) {
    const std::int64_t left = deadline - real.monotonicMs();
    if (left <= 0) return done();
    processEvents(static_cast<int>(left < 50 ? left : 50));
  }
  return true;
}

}  // namespace platform
