// Shell: a shell session that a window holds as a member.
//
// A session runs one command line at a time with `/bin/sh -c`, with the
// program's environment (plus TERM=dumb when it has no TERM), in one of three
// modes:
//
//  - ModeSynchronous (0): Execute blocks until the command has ended and keeps
//    its output (standard output and standard error, merged) for ReadAll. The
//    command's input is /dev/null. No event fires. TimeOut bounds the wait: when
//    it passes, the command and everything it started are ended, the output
//    read so far is kept and ErrorCode is -1. TimeOut 0 waits without bound.
//  - ModeAsynchronous (1): Execute returns at once; the command runs without a
//    terminal, its input, output and error on one socket. Events as in mode 2.
//  - ModeInteractive (2): Execute returns at once; the command runs on a fresh
//    pseudo-terminal (80x24) that is its controlling terminal, so output
//    arrives with CR LF line ends and lines written to a tcsh are echoed back.
//    Output arrives as DataAvailable events, once per burst read; when the
//    process has ended, the output still buffered on its terminal is
//    delivered, then Completed fires once.
//    TimeOut has no effect in modes 1 and 2.
//
// Each command runs in a session of its own (setsid). Execute on a session
// that still runs a process, Close, and destroying the session all end that
// process and every process in its session (tcsh puts jobs in process groups
// of their own, so the whole session is searched) with SIGKILL and reap it;
// that process never produces Completed. When a command ends by itself,
// processes it left running in the background are not ended; they lose the
// terminal (or socket) when the session releases it, and output they write
// after the end is not delivered.
//
// Events fire on the event loop, never from inside Execute, WriteLine or Close.
// A handler may call Execute or Close on its session, or destroy it (and the
// window that owns it); nothing of the session is touched afterwards.
//
// ErrorCode is the exit status of the last process whose end was reported (a
// Completed event, or a synchronous Execute returning): its exit status, or
// 128 + the signal number when a signal ended it, or -1 when it could not be
// started or ran out of time. It starts at 0 and is left alone by Execute,
// Close and by processes ended through them. A process that cannot be started
// in modes 1 and 2 is reported by a Completed event with ErrorCode -1.
//
// The processes come from a backend: real processes (PtyProcess), or whatever
// the process-wide factory set by setBackendFactory makes (a scripted fake in
// tests). A session makes its backend when it first executes a command.
//
// Not thread-safe: sessions live on the thread of the event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// What a synchronous run produced.
struct ShellRunResult {
  std::string output;
  int status = 0;
};

/// Where a session's processes come from. One backend serves one session and
/// runs at most one process at a time. The session sets onOutput and onExit
/// before its first start(); the backend calls them on the event loop only,
/// never from inside one of its own methods. Either may stop, restart or
/// destroy the backend; it must not touch itself after they return unless it
/// is still alive and still runs the same process.
class ShellBackend {
 public:
  virtual ~ShellBackend() = default;

  /// Output of the running process, in order.
  std::function<void(std::string_view output)> onOutput;
  /// The running process ended by itself, after all of its output was given
  /// to onOutput. The status is the session's ErrorCode value. The backend is
  /// no longer running when this is called.
  std::function<void(int status)> onExit;

  /// Starts commandLine with /bin/sh -c in mode 1 or 2, first ending the
  /// process it still runs without reporting that one. Returns false when no
  /// process could be started; nothing is reported then.
  virtual bool start(const std::string& commandLine, int mode) = 0;
  /// Runs commandLine with /bin/sh -c to its end (mode 0), first ending any
  /// running process without reporting it. timeOutMs > 0 bounds the wait.
  virtual ShellRunResult run(const std::string& commandLine, int timeOutMs) = 0;
  /// Queues bytes for the running process's input; ignored when none runs.
  virtual void write(std::string_view bytes) = 0;
  /// Ends the running process and its session; nothing is reported after.
  /// Safe when nothing runs.
  virtual void stop() = 0;
  [[nodiscard]] virtual bool running() const = 0;
};

class Shell {
 public:
  enum : int { ModeSynchronous = 0, ModeAsynchronous = 1, ModeInteractive = 2 };
  using BackendFactory = std::function<std::unique_ptr<ShellBackend>()>;

  explicit Shell(int mode = ModeInteractive, int timeOutMs = 0);
  /// Ends the running process like Close().
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  /// The mode used by the next Execute; changing it leaves a running process
  /// alone. Values other than 0, 1 and 2 mean 2.
  [[nodiscard]] int Mode() const { return mode_; }
  void Mode(int mode);
  /// Milliseconds a synchronous Execute may take; 0 (or less) is no bound.
  [[nodiscard]] int TimeOut() const { return timeOut_; }
  void TimeOut(int ms) { timeOut_ = ms; }

  /// Runs command with /bin/sh -c, replacing the process the session still
  /// runs (that one produces no Completed). Output not yet read is discarded,
  /// so what ReadAll returns from now on belongs to this command.
  void Execute(const std::string& command);
  /// Writes text and "\n" to the running process's input. Buffered, never
  /// blocks; ignored when no process runs.
  void WriteLine(const std::string& text);
  /// The output that has arrived since the last call; the buffer is then empty.
  std::string ReadAll();
  /// Ends the running process and everything in its session, without
  /// Completed. Safe at any time, also from inside this session's handlers.
  void Close();

  [[nodiscard]] int ErrorCode() const { return errorCode_; }
  /// The backend the session runs its processes with; nullptr before its
  /// first Execute (tests ask a scripted backend which session this is).
  [[nodiscard]] const ShellBackend* backend() const { return backend_.get(); }
  /// True from an asynchronous Execute until Completed or Close.
  [[nodiscard]] bool IsRunning() const { return running_; }

  /// Output has arrived; ReadAll takes it.
  std::function<void()> DataAvailable;
  /// The process has ended by itself; its output was delivered before.
  std::function<void()> Completed;

  /// Sets how sessions make their backend from now on (sessions that already
  /// have one keep it). An empty factory means real processes.
  static void setBackendFactory(BackendFactory factory);
  /// Real monotonic milliseconds of the latest Execute, output or end in any
  /// session (0 before the first), for waiting until all sessions are quiet.
  static std::int64_t lastActivityMs();
  /// How many sessions are running a process in mode 1 or 2.
  static int runningCount();

 private:
  void ensureBackend();
  void setRunning(bool running);
  void backendOutput(std::string_view output);
  void backendExit(int status);
  void reportStartFailure();

  int mode_;
  int timeOut_;
  int errorCode_ = 0;
  bool running_ = false;
  std::string buffer_;
  std::unique_ptr<ShellBackend> backend_;
  // Ties posted events to the command they belong to and to this session's life.
  std::uint64_t generation_ = 0;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
