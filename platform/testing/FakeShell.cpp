/*
 * Stands in for the shell back end in tests: while a FakeShellScript lives, each Shell made gets a
 * FakeBackend sharing one State with it. Each backend records executes, input lines and closes in
 * State's records, matches commands and lines against rules added through the onExecute and onLine
 * families, and plays the matched FakeAnswer as output and exit entries scheduled on the event
 * loop; halt cancels those entries. Tests read the records and can post output or an end to a
 * session by its number.
 */
#include "platform/testing/FakeShell.h"

#include "platform/EventLoop.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <string_view>
#include <utility>

namespace platform::testing {

namespace {
class FakeBackend;
}  // namespace

// Shared by the script and every backend through shared_ptr, so it lasts as long as the longest of
// them.
struct FakeShellScript::State {
  struct Rule {
    bool forLines;
    Predicate predicate;
    std::unique_ptr<FakeAnswer> answer;  // tests hold references to it
  };

  /// The answer of the latest rule that matches and has answers left; uses one.
  const FakeAnswer* match(bool forLines, const std::string& text) {
    // Latest rule first: with onExecute("ls") added twice, the second answers until its count runs
    // out, then the first.
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
      // A count of 0 means used up; a count below zero is never decremented, so such a rule never
      // runs out.
      if (rule->forLines != forLines || rule->answer->answersLeft_ == 0 || !rule->predicate(text)) continue;
      if (rule->answer->answersLeft_ > 0) --rule->answer->answersLeft_;
      return rule->answer.get();
    }
    return nullptr;
  }

  std::vector<Rule> rules;
  std::vector<FakeShellRecord> records;
  // Entries leave in the backend's destructor, so emit and finish skip sessions whose backend is
  // gone.
  std::map<int, FakeBackend*> sessions;
  // Counts every backend ever made; numbers start at 1, so 0 names no session.
  int sessionCount = 0;
};

namespace {

using State = FakeShellScript::State;

class FakeBackend final : public ShellBackend {
 public:
  explicit FakeBackend(std::shared_ptr<State> state)
      : state_(std::move(state)), session_(++state_->sessionCount) {
    state_->sessions[session_] = this;
  }
  ~FakeBackend() override {
    // Cancels scheduled entries, whose lambdas capture this, before the backend goes away.
    halt();
    state_->sessions.erase(session_);
  }
  FakeBackend(const FakeBackend&) = delete;
  FakeBackend& operator=(const FakeBackend&) = delete;

  [[nodiscard]] int session() const { return session_; }
  [[nodiscard]] const State* state() const { return state_.get(); }

  bool start(const std::string& commandLine, int mode) override {
    // A new start drops the previous run's pending output and end without calling onExit.
    halt();
    mode_ = mode;
    record(FakeShellRecord::Kind::Execute, commandLine);
    running_ = true;
    if (const FakeAnswer* answer = state_->match(false, commandLine)) play(*answer);
    // Reports success even when no rule matches; the process then runs with no output until
    // stopped.
    return true;
  }

  ShellRunResult run(const std::string& commandLine, int /*timeOutMs*/) override {
    halt();
    mode_ = Shell::ModeSynchronous;
    record(FakeShellRecord::Kind::Execute, commandLine);
    ShellRunResult result;
    const FakeAnswer* answer = state_->match(false, commandLine);
    // With no matching rule the result keeps its default output and status.
    if (!answer) return result;
    for (const FakeAnswer::Chunk& chunk : answer->chunks()) {
      // Chunk times only decide which chunks count: those after a scripted end are dropped, and
      // nothing waits.
      if (!answer->ends() || chunk.atMs <= answer->endAtMs()) result.output += chunk.text;
    }
    // An answer without an exit reports status 0.
    result.status = answer->ends() ? answer->status() : 0;
    return result;
  }

  void write(std::string_view bytes) override {
    // Bytes written while not running are dropped and not recorded.
    if (!running_) return;
    input_.append(bytes);
    // Only complete lines are handled, without their newline: writing "a\nb" records "a" and keeps
    // "b" until a later newline.
    for (std::size_t end = input_.find('\n'); end != std::string::npos; end = input_.find('\n')) {
      std::string line = input_.substr(0, end);
      input_.erase(0, end + 1);
      record(FakeShellRecord::Kind::Line, line);
      if (const FakeAnswer* answer = state_->match(true, line)) play(*answer);
    }
  }

  void stop() override {
    // Recorded even when nothing is running, so closes() counts every stop.
    record(FakeShellRecord::Kind::Close, {});
    halt();
  }

  [[nodiscard]] bool running() const override { return running_; }

  void deliver(const std::string& text) {
    if (!running_) return;
    // A copy, so the call survives a handler that reassigns onOutput.
    const auto handler = onOutput;
    if (handler) handler(text);
  }

  void end(int status) {
    if (!running_) return;
    // Halted before onExit runs, so running() reads false inside the handler and no later chunk
    // arrives.
    halt();
    const auto handler = onExit;
    if (handler) handler(status);
  }

 private:
  void play(const FakeAnswer& answer) {
    EventLoop& loop = EventLoop::current();
    const std::int64_t now = loop.nowMs();
    // Entries due at the same time fire in the order they were scheduled, so
    // the chunks come before an end due with them.
    for (const FakeAnswer::Chunk& chunk : answer.chunks()) {
      if (answer.ends() && chunk.atMs > answer.endAtMs()) continue;
      // A negative time counts as 0: at loop time 1000 a chunk at 50 is due at 1050.
      entries_.push_back(loop.schedule(now + std::max<std::int64_t>(chunk.atMs, 0),
                                       [this, text = chunk.text] { deliver(text); }));
    }
    if (answer.ends()) {
      entries_.push_back(loop.schedule(now + std::max<std::int64_t>(answer.endAtMs(), 0),
                                       [this, status = answer.status()] { end(status); }));
    }
  }

  /// Ends the scripted process without a report: nothing it scheduled fires.
  void halt() {
    running_ = false;
    input_.clear();
    EventLoop& loop = EventLoop::current();
    for (const EventLoop::Id entry : entries_) loop.cancel(entry);
    entries_.clear();
  }

  void record(FakeShellRecord::Kind kind, std::string text) {
    // The record keeps the mode at that moment; run sets it to synchronous first.
    state_->records.push_back(
        FakeShellRecord{kind, session_, EventLoop::current().nowMs(), std::move(text), mode_});
  }

  std::shared_ptr<State> state_;
  int session_;
  int mode_ = Shell::ModeInteractive;
  bool running_ = false;
  std::string input_;
  std::vector<EventLoop::Id> entries_;
};

}  // namespace

FakeAnswer& FakeAnswer::output(std::int64_t atMs, std::string text) {
  chunks_.push_back(Chunk{atMs, std::move(text)});
  return *this;
}

FakeAnswer& FakeAnswer::exit(std::int64_t atMs, int status) {
  assert(atMs >= 0 && "an end is scripted at a time after the start");
  // Where assert is off, a negative time is stored as 0.
  endAtMs_ = std::max<std::int64_t>(atMs, 0);
  status_ = status;
  return *this;
}

FakeAnswer& FakeAnswer::times(int count) {
  // times(0) keeps the rule from ever matching.
  answersLeft_ = std::max(count, 0);
  return *this;
}

FakeShellScript::FakeShellScript() : state_(std::make_shared<State>()) {
  // The factory holds its own reference to the State, shared with every backend it makes.
  Shell::setBackendFactory([state = state_] { return std::make_unique<FakeBackend>(state); });
}

// Backends already made keep their State after the factory is cleared.
FakeShellScript::~FakeShellScript() { Shell::setBackendFactory({}); }

FakeAnswer& FakeShellScript::addRule(bool forLines, Predicate predicate) {
  state_->rules.push_back(State::Rule{forLines, std::move(predicate), std::make_unique<FakeAnswer>()});
  // The answer sits on the heap, so rules growing later does not move the returned reference.
  return *state_->rules.back().answer;
}

FakeAnswer& FakeShellScript::onExecute(std::string command) {
  return addRule(false, [command = std::move(command)](const std::string& text) { return text == command; });
}

FakeAnswer& FakeShellScript::onExecuteStartingWith(std::string prefix) {
  return addRule(false,
                 [prefix = std::move(prefix)](const std::string& text) { return text.starts_with(prefix); });
}

FakeAnswer& FakeShellScript::onExecuteMatching(Predicate predicate) {
  return addRule(false, std::move(predicate));
}

FakeAnswer& FakeShellScript::onLine(std::string line) {
  return addRule(true, [line = std::move(line)](const std::string& text) { return text == line; });
}

FakeAnswer& FakeShellScript::onLineStartingWith(std::string prefix) {
  return addRule(true,
                 [prefix = std::move(prefix)](const std::string& text) { return text.starts_with(prefix); });
}

FakeAnswer& FakeShellScript::onLineMatching(Predicate predicate) {
  return addRule(true, std::move(predicate));
}

int FakeShellScript::sessionOf(const Shell& session) const {
  const auto* backend = dynamic_cast<const FakeBackend*>(session.backend());
  // 0 for a Shell whose backend is not a FakeBackend of this script.
  return backend != nullptr && backend->state() == state_.get() ? backend->session() : 0;
}

void FakeShellScript::emit(int session, std::string text) {
  // Delivered on a later round; a session that is gone or not running gets nothing.
  EventLoop::current().post([state = state_, session, text = std::move(text)] {
    auto it = state->sessions.find(session);
    if (it != state->sessions.end()) it->second->deliver(text);
  });
}

void FakeShellScript::finish(int session, int status) {
  EventLoop::current().post([state = state_, session, status] {
    auto it = state->sessions.find(session);
    if (it != state->sessions.end()) it->second->end(status);
  });
}

const std::vector<FakeShellRecord>& FakeShellScript::records() const { return state_->records; }

namespace {
std::vector<std::string> textsOf(const std::vector<FakeShellRecord>& records, FakeShellRecord::Kind kind,
                                 int session) {
  std::vector<std::string> texts;
  for (const FakeShellRecord& record : records) {
    // Session 0 takes records of every session.
    if (record.kind == kind && (session == 0 || record.session == session)) texts.push_back(record.text);
  }
  return texts;
}
}  // namespace

std::vector<std::string> FakeShellScript::commands() const {
  return textsOf(state_->records, FakeShellRecord::Kind::Execute, 0);
}

std::vector<std::string> FakeShellScript::commands(int session) const {
  return textsOf(state_->records, FakeShellRecord::Kind::Execute, session);
}

std::vector<std::string> FakeShellScript::lines() const {
  return textsOf(state_->records, FakeShellRecord::Kind::Line, 0);
}

std::vector<std::string> FakeShellScript::lines(int session) const {
  return textsOf(state_->records, FakeShellRecord::Kind::Line, session);
}

int FakeShellScript::closes(int session) const {
  return static_cast<int>(
      std::count_if(state_->records.begin(), state_->records.end(), [session](const auto& record) {
        return record.kind == FakeShellRecord::Kind::Close && record.session == session;
      }));
}

int FakeShellScript::sessionCount() const { return state_->sessionCount; }

bool FakeShellScript::running(int session) const {
  auto it = state_->sessions.find(session);
  // False once the session's backend is destroyed or halted.
  return it != state_->sessions.end() && it->second->running();
}

}  // namespace platform::testing
