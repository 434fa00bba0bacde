// FakeShellScript: scripted shell sessions for component tests.
//
// While a script object exists, every shell session that makes its backend
// (at its first Execute) gets a scripted one instead of real processes; the
// script's destructor switches back to real processes. Sessions made earlier
// keep the backend they have. Sessions are numbered 1, 2, ... in the order
// they first execute a command.
//
// The test scripts answers. An answer is a list of output chunks at virtual
// times (milliseconds after the Execute, or after the WriteLine it answers)
// and, optionally, an end with an exit status at a virtual time. Chunks are
// timer entries of the event loop, so on the manual clock they arrive when the
// test advances time: each chunk is one DataAvailable, chunks due at the same
// time arrive in the order scripted, all of them before an end due at that
// time, and chunks scripted after the end are never delivered. An answer
// without an end leaves the process running, like a standing tcsh.
//
// Matching: exact text, a prefix, or a predicate, against the command line or
// against a written line (without its "\n"; text written in one WriteLine
// that holds line breaks counts as several lines). The most recently scripted
// rule that matches and has answers left wins, so a test can override what
// its fixture scripted; times(n) limits a rule to n answers.
//
// Unscripted commands are recorded, produce no output and never end; an
// unscripted line is recorded and gets no answer. Nothing is echoed: script
// the echo if a test needs it. A line written while no process runs is
// ignored by the session and never reaches the script.
//
// Synchronous sessions (mode 0): Execute returns at once with the answer's
// chunks concatenated (those not after its end) as output and its exit
// status as ErrorCode (0 when the answer has no end, and for unscripted
// commands); no time passes.
//
// The record keeps every Execute, every line written and every Close (also
// the one a session's destructor makes) per session, in order, with the
// virtual time (the loop's monotonic milliseconds) at which it happened.
#pragma once

#include "platform/Shell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::testing {

/// What a scripted process answers. Built with chained calls.
class FakeAnswer {
 public:
  /// Delivers text atMs milliseconds after the command or line.
  FakeAnswer& output(std::int64_t atMs, std::string text);
  /// Delivers text at once (on the next round of the loop).
  FakeAnswer& output(std::string text) { return output(0, std::move(text)); }
  /// Ends the process with status atMs milliseconds after the command or line.
  FakeAnswer& exit(std::int64_t atMs, int status);
  /// The rule answers count times, then no more (unlimited by default).
  FakeAnswer& times(int count);

  struct Chunk {
    std::int64_t atMs;
    std::string text;
  };
  [[nodiscard]] const std::vector<Chunk>& chunks() const { return chunks_; }
  [[nodiscard]] bool ends() const { return endAtMs_ >= 0; }
  [[nodiscard]] std::int64_t endAtMs() const { return endAtMs_; }
  [[nodiscard]] int status() const { return status_; }

 private:
  friend class FakeShellScript;
  std::vector<Chunk> chunks_;
  std::int64_t endAtMs_ = -1;
  int status_ = 0;
  int answersLeft_ = -1;  // -1: unlimited
};

struct FakeShellRecord {
  enum class Kind { Execute, Line, Close };
  Kind kind;
  int session;
  std::int64_t atMs;
  std::string text;  // the command or the line; empty for Close
  int mode;          // the session's mode, for Execute
};

class FakeShellScript {
 public:
  using Predicate = std::function<bool(const std::string&)>;

  /// Installs the script as the sessions' backend factory.
  FakeShellScript();
  /// Sessions made from now on run real processes again.
  ~FakeShellScript();
  FakeShellScript(const FakeShellScript&) = delete;
  FakeShellScript& operator=(const FakeShellScript&) = delete;

  /// Answers commands executed with exactly this text.
  FakeAnswer& onExecute(std::string command);
  FakeAnswer& onExecuteStartingWith(std::string prefix);
  FakeAnswer& onExecuteMatching(Predicate predicate);
  /// Answers lines written to a running process.
  FakeAnswer& onLine(std::string line);
  FakeAnswer& onLineStartingWith(std::string prefix);
  FakeAnswer& onLineMatching(Predicate predicate);

  /// Delivers output to a session's running process now (on the next round
  /// of the loop); ignored when it runs none then.
  void emit(int session, std::string text);
  /// Ends a session's running process with status (on the next round).
  void finish(int session, int status);

  [[nodiscard]] const std::vector<FakeShellRecord>& records() const;
  /// Every command executed, in order; with a session number, that session's.
  [[nodiscard]] std::vector<std::string> commands() const;
  [[nodiscard]] std::vector<std::string> commands(int session) const;
  /// Every line written, in order; with a session number, that session's.
  [[nodiscard]] std::vector<std::string> lines() const;
  [[nodiscard]] std::vector<std::string> lines(int session) const;
  [[nodiscard]] int closes(int session) const;
  /// The number of a session, 0 when it has not executed a scripted command.
  [[nodiscard]] int sessionOf(const Shell& session) const;
  /// How many sessions have executed a command so far.
  [[nodiscard]] int sessionCount() const;
  /// Whether the session runs a scripted process now.
  [[nodiscard]] bool running(int session) const;

  struct State;

 private:
  FakeAnswer& addRule(bool forLines, Predicate predicate);

  std::shared_ptr<State> state_;
};

}  // namespace platform::testing
