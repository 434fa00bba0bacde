// PtyProcess: the real processes behind a shell session.
//
// Each command runs as `/bin/sh -c <command>` in a new session (setsid) with
// the program's environment (TERM=dumb added when it has none), every other
// descriptor closed. Interactive commands get a fresh pseudo-terminal of 80x24
// as their controlling terminal; asynchronous ones share one socket for input,
// output and error; synchronous ones read /dev/null and write into a pipe.
// All of this side's descriptors are close-on-exec and the terminal master is
// non-blocking, so nothing leaks into other children and the loop never
// blocks on the process (except in run(), which blocks by contract).
//
// The end of a process is learnt from a pidfd watched on the event loop, or,
// where the kernel has no pidfd_open, from a waitpid(WNOHANG) check repeated
// every few milliseconds of loop time (so the fallback needs the real clock).
// When the process has ended it is reaped, the output still buffered on its
// terminal or socket is read and delivered, the descriptors are closed and
// then onExit is called. Output that processes left in the background write
// after that is not read.
//
// Ending a process (stop(), or start()/run() while one runs) sends SIGKILL to
// its process group and to every process whose session id is the process's
// (found in /proc; tcsh moves jobs into groups of their own), then reaps it.
// There is no grace period and no report.
//
// Input is buffered and written as the descriptor accepts it; input for a
// process whose side has closed is dropped. Output bursts are read up to a
// bound per event so that one busy process cannot starve the loop.
#pragma once

#include "platform/EventLoop.h"
#include "platform/Shell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class PtyProcess final : public ShellBackend {
 public:
  PtyProcess();
  /// Ends the running process like stop().
  ~PtyProcess() override;
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  bool start(const std::string& commandLine, int mode) override;
  ShellRunResult run(const std::string& commandLine, int timeOutMs) override;
  void write(std::string_view bytes) override;
  void stop() override;
  [[nodiscard]] bool running() const override { return child_ != nullptr; }

  /// The running process's id (also its session and group id), or 0.
  [[nodiscard]] int processId() const;

  /// Tests: false makes processes started from now on use the waitpid
  /// fallback instead of a pidfd. On by default.
  static void setPidfdEnabled(bool enabled);

 private:
  struct Child;

  void watchChild();
  void channelReady(short revents);
  void childMayHaveExited();
  void armExitCheck();
  void flushInput();
  void closeChannel();
  bool deliver(std::string_view output);

  std::unique_ptr<Child> child_;
  // Changes whenever the running process is ended or replaced, so code that
  // called out to a handler can tell that its process is no longer current.
  std::uint64_t generation_ = 0;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
