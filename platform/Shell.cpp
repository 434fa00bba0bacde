/*
 * Runs one command per Execute through a backend, made on first use by the process-wide factory or
 * as a PtyProcess when there is none. Synchronous runs fill the buffer and ErrorCode directly.
 * Asynchronous and interactive runs return at once, and the backend's onOutput and onExit
 * callbacks later append to the buffer, set ErrorCode and call the user handlers. Execute and
 * Close bump generation_, and a posted start-failure event checks it together with a weak copy of
 * alive_ before touching the session. Two process-wide statics count running sessions and record
 * the latest activity.
 */
#include "platform/Shell.h"

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/PtyProcess.h"

#include <utility>

namespace platform {

namespace {
Shell::BackendFactory& factorySlot() {
  static Shell::BackendFactory factory;
  return factory;
}

std::int64_t& lastActivity() {
  static std::int64_t ms = 0;
  return ms;
}

int& runningSessions() {
  static int count = 0;
  return count;
}

void noteActivity() { lastActivity() = RealClock().monotonicMs(); }

// Anything other than 0 or 1 becomes interactive; 5 or -1 both give ModeInteractive.
int normalisedMode(int mode) {
  return mode == Shell::ModeSynchronous || mode == Shell::ModeAsynchronous ? mode : Shell::ModeInteractive;
}
}  // namespace

Shell::Shell(int mode, int timeOutMs) : mode_(normalisedMode(mode)), timeOut_(timeOutMs) {}

Shell::~Shell() { Close(); }

void Shell::Mode(int mode) { mode_ = normalisedMode(mode); }

void Shell::setBackendFactory(BackendFactory factory) { factorySlot() = std::move(factory); }

std::int64_t Shell::lastActivityMs() { return lastActivity(); }

int Shell::runningCount() { return runningSessions(); }

void Shell::ensureBackend() {
  if (backend_) return;
  const BackendFactory& factory = factorySlot();
  if (factory) backend_ = factory();
  // A factory that returns null also falls back to real processes.
  if (!backend_) backend_ = std::make_unique<PtyProcess>();
  // The lambdas capture this without a guard; the backend is owned by backend_, so it dies with
  // the session.
  backend_->onOutput = [this](std::string_view output) { backendOutput(output); };
  backend_->onExit = [this](int status) { backendExit(status); };
}

void Shell::setRunning(bool running) {
  // Only a real transition touches the global count, so repeated calls leave runningCount
  // balanced.
  if (running == running_) return;
  running_ = running;
  runningSessions() += running ? 1 : -1;
}

void Shell::Execute(const std::string& command) {
  // Invalidates a start-failure event still queued for an earlier command.
  ++generation_;
  buffer_.clear();
  ensureBackend();
  noteActivity();
  if (mode_ == ModeSynchronous) {
    // run() ends any running process without reporting it, so the session must stop counting
    // itself as running.
    setRunning(false);
    // A negative TimeOut is passed as 0, which means no bound.
    ShellRunResult result = backend_->run(command, timeOut_ > 0 ? timeOut_ : 0);
    buffer_ = std::move(result.output);
    errorCode_ = result.status;
    noteActivity();
    return;
  }
  if (backend_->start(command, mode_)) {
    setRunning(true);
    return;
  }
  setRunning(false);
  reportStartFailure();
}

void Shell::reportStartFailure() {
  // Completed still comes on the loop, as it would for a process that exec
  // could not start, so the caller's flow does not depend on which one failed.
  std::weak_ptr<char> alive = alive_;
  const std::uint64_t generation = generation_;
  EventLoop::current().post([this, alive, generation] {
    if (alive.expired() || generation != generation_) return;
    backendExit(-1);
  });
}

void Shell::WriteLine(const std::string& text) {
  if (!running_ || !backend_) return;
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text).push_back('\n');
  backend_->write(line);
}

std::string Shell::ReadAll() {
  std::string out;
  out.swap(buffer_);
  return out;
}

void Shell::Close() {
  ++generation_;
  if (backend_) backend_->stop();
  setRunning(false);
}

void Shell::backendOutput(std::string_view output) {
  buffer_.append(output);
  noteActivity();
  // A copy: the handler may reassign DataAvailable or destroy this session.
  const std::function<void()> handler = DataAvailable;
  if (handler) handler();
}

void Shell::backendExit(int status) {
  // Cleared before the handler, so a Completed handler sees IsRunning false and may Execute again.
  setRunning(false);
  errorCode_ = status;
  noteActivity();
  const std::function<void()> handler = Completed;
  if (handler) handler();
}

}  // namespace platform
