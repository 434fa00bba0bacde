// Shell sessions against real processes, on the real clock. Waits are bounded
// generously so that a broken session fails the test instead of hanging it;
// no test asserts how long anything took.
#include "platform/EventLoop.h"
#include "platform/PtyProcess.h"
#include "platform/Shell.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

// Ten seconds, in the milliseconds that runUntil takes.
constexpr int kWaitMs = 10000;

#if defined(__SANITIZE_ADDRESS__)
// Set when built with AddressSanitizer or UndefinedBehaviorSanitizer, under either compiler's way
// of announcing it. The descriptor-exhaustion test skips itself in that case.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Runs the current event loop until done returns true or kWaitMs pass. Callers treat the result as
// whether done was reached.
bool waitFor(const std::function<bool()>& done) { return EventLoop::current().runUntil(done, kWaitMs); }
// Gives a session time to do what it must not do (fire a late event).
void runFor(int ms) {
  // The predicate never holds, so the loop runs for the full ms and delivers whatever the session
  // still has queued.
  EventLoop::current().runUntil([] { return false; }, ms);
}

/// Collects what a session reports, and checks that no output follows its end.
struct Recorder {
  // The handlers capture this, so a Recorder must stay where it was built. Each data event drains
  // ReadAll, so output holds everything seen, and any data event after a Completed sets
  // outputAfterEnd.
  explicit Recorder(Shell& session) : shell(session) {
    shell.DataAvailable = [this] {
      ++dataEvents;
      if (completions > 0) outputAfterEnd = true;
      output += this->shell.ReadAll();
    };
    shell.Completed = [this] {
      ++completions;
      status = this->shell.ErrorCode();
    };
  }
  bool waitForEnd() {
    return waitFor([this] { return completions > 0; });
  }
  bool waitForOutput(const std::string& text) {
    return waitFor([&] { return output.find(text) != std::string::npos; });
  }

  Shell& shell;
  std::string output;
  int dataEvents = 0;
  int completions = 0;
  // -100 marks that Completed never came, since real statuses include -1 and 128 plus a signal.
  int status = -100;
  bool outputAfterEnd = false;
};

// The fields of /proc/<pid>/stat that the tests use: the state letter, the parent pid and the
// session id.
struct ProcessState {
  char state = 0;
  pid_t parent = 0;
  pid_t session = 0;
  std::string name;
};

/// /proc/<pid>/stat, or nothing when the process is gone.
bool readProcess(pid_t pid, ProcessState& out) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  // An unreadable file, because the process is gone or /proc is absent, yields false.
  if (!std::getline(file, text)) return false;
  // The name sits in parentheses and may contain them itself, so it is cut between the first '('
  // and the last ')'. E.g. "42 (a) b) S 1 42 42" gives name "a) b", state 'S', parent 1, group 42
  // (skipped) and session 42.
  const auto open = text.find('(');
  const auto close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos) return false;
  out.name = text.substr(open + 1, close - open - 1);
  int group = 0;
  return std::sscanf(text.c_str() + close + 1, " %c %d %d %d", &out.state, &out.parent, &group,
                     &out.session) == 4;
}

std::vector<pid_t> allProcesses() {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (const dirent* entry = readdir(proc)) {
    // Only names starting with 1 to 9 are process ids; entries such as self or sys are skipped.
    if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9') pids.push_back(std::atoi(entry->d_name));
  }
  closedir(proc);
  return pids;
}

/// Live (not zombie) processes of a session, with their names.
std::vector<std::string> liveMembersOf(pid_t session) {
  std::vector<std::string> names;
  for (const pid_t pid : allProcesses()) {
    ProcessState process;
    // Zombies still list their session, so they are left out to count only processes that have not
    // ended.
    if (readProcess(pid, process) && process.session == session && process.state != 'Z') {
      names.push_back(process.name);
    }
  }
  return names;
}

bool isLive(pid_t pid) {
  ProcessState process;
  return readProcess(pid, process) && process.state != 'Z';
}

// Counts this process's open descriptors from /proc/self/fd, skipping the . and .. entries.
int openDescriptorCount() {
  int count = 0;
  DIR* fds = opendir("/proc/self/fd");
  while (const dirent* entry = readdir(fds)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(fds);
  return count - 1;  // the directory's own descriptor
}

// True when any process, zombie or not, names this one as its parent, that is, a child not yet
// reaped.
bool hasUnreapedChild() {
  const pid_t self = getpid();
  for (const pid_t pid : allProcesses()) {
    ProcessState process;
    if (readProcess(pid, process) && process.parent == self) return true;
  }
  return false;
}

/// The number after "<tag>=" in text, or 0.
pid_t numberAfter(const std::string& text, const std::string& tag) {
  std::smatch match;
  // E.g. for text "echo first=$$\r\nfirst=4321" and tag "first", the unexpanded $$ does not match,
  // so the result is 4321. When nothing matches the result is 0, which the tests reject with
  // ASSERT_GT.
  if (!std::regex_search(text, match, std::regex(tag + "=([0-9]+)"))) return 0;
  return std::stoi(match[1]);
}

class ShellTest : public ::testing::Test {
 protected:
  // Each test starts on a reset event loop, with an empty factory passed to
  // Shell::setBackendFactory.
  void SetUp() override {
    EventLoop::reset();
    Shell::setBackendFactory({});
  }
  void TearDown() override {
    // Pidfd watching is switched back on because ShellExitWatchTest may have switched it off
    // through this static call, and the setting would otherwise carry into later tests.
    PtyProcess::setPidfdEnabled(true);
    EventLoop::reset();
  }
};

// The core paths once with a pidfd and once with the waitpid fallback.
class ShellExitWatchTest : public ShellTest, public ::testing::WithParamInterface<bool> {
 protected:
  // GetParam() picks pidfd exit watching (true) or the waitpid fallback (false) before any Shell
  // is made.
  void SetUp() override {
    ShellTest::SetUp();
    PtyProcess::setPidfdEnabled(GetParam());
  }
};

// The name generator labels the two instances Pidfd and Waitpid instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(ExitWatch, ShellExitWatchTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "Pidfd" : "Waitpid";
                         });

TEST_P(ShellExitWatchTest, TerminalOutputEndsLinesWithCarriageReturnAndLineFeed) {
  // A Shell made without a mode runs its command on a terminal, whose output processing turns each
  // \n from printf into \r\n.
  Shell shell;
  Recorder recorder(shell);
  shell.Execute("printf 'a\\nb\\n'");
  // IsRunning is already true when Execute returns; output and the exit arrive only through the
  // loop.
  EXPECT_TRUE(shell.IsRunning());
  ASSERT_TRUE(recorder.waitForEnd());
  EXPECT_EQ(recorder.output, "a\r\nb\r\n");
  EXPECT_GE(recorder.dataEvents, 1);
  EXPECT_EQ(recorder.status, 0);
  EXPECT_FALSE(shell.IsRunning());
  // The loop keeps running after the end to catch a second Completed or trailing data.
  runFor(100);
  EXPECT_EQ(recorder.completions, 1);
  EXPECT_FALSE(recorder.outputAfterEnd);
}

TEST_P(ShellExitWatchTest, ErrorCodeIsTheExitStatusOrSignalPlus128) {
  struct Case {
    int mode;
    const char* command;
    std::string output;
    int status;
  };
  // Terminal modes show \r\n and the asynchronous mode plain \n. A shell killed by signal N
  // reports 128 + N, so SIGTERM's 15 gives 143, and a command that cannot be found gives 127.
  const Case cases[] = {
      {Shell::ModeInteractive, "echo bye; exit 3", "bye\r\n", 3},
      {Shell::ModeAsynchronous, "echo bye; exit 3", "bye\n", 3},
      {Shell::ModeInteractive, "true", "", 0},
      {Shell::ModeAsynchronous, "kill -TERM $$", "", 128 + SIGTERM},
      {Shell::ModeInteractive, "kill -KILL $$", "", 128 + SIGKILL},
      {Shell::ModeSynchronous, "echo out; echo err >&2; exit 4", "out\nerr\n", 4},
      {Shell::ModeSynchronous, "kill -TERM $$", "", 128 + SIGTERM},
      {Shell::ModeInteractive, "/nonexistent/command", "", 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " in mode " + std::to_string(c.mode));
    Shell shell(c.mode);
    Recorder recorder(shell);
    shell.Execute(c.command);
    // A synchronous Execute returns only after the command ends. Its status and combined stdout
    // and stderr are then ready at once, and ReadAll hands the output over only once.
    if (c.mode == Shell::ModeSynchronous) {
      EXPECT_FALSE(shell.IsRunning());
      EXPECT_EQ(shell.ReadAll(), c.output);
      EXPECT_EQ(shell.ReadAll(), "");
      EXPECT_EQ(shell.ErrorCode(), c.status);
      runFor(50);
      EXPECT_EQ(recorder.dataEvents + recorder.completions, 0) << "a synchronous session fires no events";
      continue;
    }
    ASSERT_TRUE(recorder.waitForEnd());
    // For cases with no expected output, only the absence of bye is checked; the others must match
    // exactly.
    if (c.output.empty()) {
      EXPECT_EQ(recorder.output.find("bye"), std::string::npos);
    } else {
      EXPECT_EQ(recorder.output, c.output);
    }
    EXPECT_EQ(shell.ErrorCode(), c.status);
  }
}

TEST_P(ShellExitWatchTest, SeveralMegabytesArriveCompleteAndInOrder) {
  std::string lines;
  std::string terminalLines;
  // Builds seq's expected output in both line-ending forms: 300000 lines, several megabytes.
  for (int i = 1; i <= 300000; ++i) {
    lines += std::to_string(i) + "\n";
    terminalLines += std::to_string(i) + "\r\n";
  }
  for (const int mode : {Shell::ModeInteractive, Shell::ModeAsynchronous, Shell::ModeSynchronous}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Shell shell(mode);
    Recorder recorder(shell);
    shell.Execute("seq 1 300000");
    if (mode == Shell::ModeSynchronous) {
      EXPECT_TRUE(shell.ReadAll() == lines);
      EXPECT_EQ(shell.ErrorCode(), 0);
      continue;
    }
    ASSERT_TRUE(recorder.waitForEnd());
    const std::string& expected = mode == Shell::ModeInteractive ? terminalLines : lines;
    // Sizes are compared first, and contents only through EXPECT_TRUE, so a mismatch does not
    // print megabytes of text.
    ASSERT_EQ(recorder.output.size(), expected.size());
    EXPECT_TRUE(recorder.output == expected) << "output differs from seq's";
    // More than one data event shows the output was delivered in pieces rather than gathered at
    // the end.
    EXPECT_GT(recorder.dataEvents, 1);
    EXPECT_FALSE(recorder.outputAfterEnd);
  }
}

TEST_P(ShellExitWatchTest, ExecuteReplacesTheRunningProcessWithoutCompleted) {
  Shell shell;
  Recorder recorder(shell);
  // exec makes sleep take over the shell's pid, so first names the process that must later be
  // ended.
  shell.Execute("echo first=$$; exec sleep 1000");
  // The first \r\n means the echo line, carrying its pid, has arrived.
  ASSERT_TRUE(recorder.waitForOutput("\r\n"));
  const pid_t first = numberAfter(recorder.output, "first");
  ASSERT_GT(first, 0);
  ASSERT_TRUE(isLive(first));

  // Execute on a running session ends and reaps the old process before it returns. It also drops
  // that process's unread output and fires no Completed for it.
  shell.Execute("echo second");
  EXPECT_FALSE(isLive(first)) << "the replaced process is ended and reaped at once";
  EXPECT_EQ(shell.ReadAll(), "");
  recorder.output.clear();
  ASSERT_TRUE(recorder.waitForEnd());
  EXPECT_EQ(recorder.output, "second\r\n");
  runFor(100);
  // Only the second command's end is reported.
  EXPECT_EQ(recorder.completions, 1);
}

TEST_P(ShellExitWatchTest, SynchronousExecuteStopsAtItsTimeOutAndKeepsTheOutputSoFar) {
  // The second argument bounds the synchronous wait at 300 ms. When it runs out, ErrorCode is -1
  // and the output read so far is kept.
  Shell shell(Shell::ModeSynchronous, 300);
  shell.Execute("echo before; sleep 1000 & echo job=$!; wait");
  const std::string output = shell.ReadAll();
  EXPECT_EQ(shell.ErrorCode(), -1);
  // rfind at position 0 checks that the output starts with before\n.
  EXPECT_EQ(output.rfind("before\n", 0), 0u) << output;
  const pid_t job = numberAfter(output, "job");
  ASSERT_GT(job, 0);
  // Only the command itself is reaped at once; its job dies as SIGKILL lands.
  EXPECT_TRUE(waitFor([&] { return !isLive(job); })) << "the job the command started is ended with it";
}

TEST_F(ShellTest, SynchronousCommandsReadNothingAndDoNotWaitForBackgroundJobs) {
  Shell shell(Shell::ModeSynchronous);
  // cat meets the end of its input at once, so the shell goes on and prints status=0.
  shell.Execute("cat; echo status=$?");
  EXPECT_EQ(shell.ReadAll(), "status=0\n");

  // The job keeps the output pipe open; the command's end is what counts.
  shell.Execute("sleep 1000 & echo job=$!");
  const pid_t job = numberAfter(shell.ReadAll(), "job");
  EXPECT_EQ(shell.ErrorCode(), 0);
  ASSERT_GT(job, 0);
  // Ends the background job so it does not outlive the test.
  kill(job, SIGKILL);
}

TEST_F(ShellTest, InteractiveTcshEchoesAndAnswersLines) {
  Shell shell;
  Recorder recorder(shell);
  shell.Execute("tcsh");
  // The quotes keep "hi" out of the echoed line, so it can only come from echo.
  shell.WriteLine("echo h''i");
  ASSERT_TRUE(recorder.waitForOutput("hi\r\n")) << recorder.output;
  EXPECT_NE(recorder.output.find("echo h''i"), std::string::npos) << "the terminal echoes what was written";
  shell.WriteLine("exit 5");
  ASSERT_TRUE(recorder.waitForEnd()) << recorder.output;
  // The status tcsh exits with, 5 here, becomes the session's status.
  EXPECT_EQ(recorder.status, 5);
}

TEST_F(ShellTest, AsynchronousInputIsBufferedBeyondWhatTheSocketTakes) {
  Shell shell(Shell::ModeAsynchronous);
  Recorder recorder(shell);
  // head stops after exactly 2000001 bytes, the 2000000 x's plus the newline WriteLine adds, and
  // wc prints that count. The whole line must therefore reach the child.
  shell.Execute("head -c 2000001 | wc -c");
  // The line is more than the socket takes at once, so the rest must wait in the session's own
  // buffer until the child reads it.
  shell.WriteLine(std::string(2000000, 'x'));
  ASSERT_TRUE(recorder.waitForEnd());
  EXPECT_EQ(recorder.output, "2000001\n");
}

TEST_F(ShellTest, WritingWithoutAProcessIsIgnored) {
  Shell shell;
  // Before Execute there is no process: WriteLine and Close do nothing, and a later Execute still
  // works.
  shell.WriteLine("nobody reads this");
  shell.Close();
  Recorder recorder(shell);
  shell.Execute("exit 0");
  ASSERT_TRUE(recorder.waitForEnd());
  // After Completed the process is gone, so this write is dropped and produces no output.
  shell.WriteLine("too late");
  EXPECT_EQ(recorder.output, "");
}

TEST_F(ShellTest, CloseEndsTcshAndItsJobsWithoutCompleted) {
  Shell shell;
  Recorder recorder(shell);
  shell.Execute("tcsh");
  // The job and the echo reach tcsh as typed lines.
  shell.WriteLine("sleep 1000 &");
  shell.WriteLine("echo tcsh=$$");
  ASSERT_TRUE(recorder.waitForOutput("\r\ntcsh=")) << recorder.output;
  ASSERT_TRUE(recorder.waitForOutput("\r\n")) << recorder.output;
  // Searching from \r\ntcsh= skips the echoed command line and reads tcsh's own pid from its
  // answer.
  const pid_t tcsh = numberAfter(recorder.output.substr(recorder.output.find("\r\ntcsh=")), "tcsh");
  ProcessState state;
  ASSERT_TRUE(readProcess(tcsh, state));
  // The background sleep runs in tcsh's session, so the session id covers the whole tree that
  // Close must end.
  const pid_t session = state.session;
  ASSERT_TRUE(waitFor([&] {
    const auto members = liveMembersOf(session);
    return std::find(members.begin(), members.end(), "sleep") != members.end();
  })) << "the job did not start";

  // Close ends every process in the session, the background sleep included, and reports nothing
  // through Completed.
  shell.Close();
  EXPECT_FALSE(shell.IsRunning());
  EXPECT_TRUE(waitFor([&] { return liveMembersOf(session).empty(); }))
      << "left running: " << liveMembersOf(session).size();
  runFor(200);
  EXPECT_EQ(recorder.completions, 0);
  shell.Close();  // closing again does nothing
}

TEST_F(ShellTest, HandlersMayCloseOrDestroyTheirSession) {
  {
    Shell shell;
    int dataEvents = 0;
    int completions = 0;
    // Closing from inside the first data event must stop all further events, so neither two nor
    // the end ever arrives.
    shell.DataAvailable = [&] {
      ++dataEvents;
      shell.Close();
    };
    shell.Completed = [&] { ++completions; };
    shell.Execute("echo one; sleep 0.2; echo two; exec sleep 1000");
    ASSERT_TRUE(waitFor([&] { return dataEvents > 0; }));
    runFor(500);
    EXPECT_EQ(dataEvents, 1);
    EXPECT_EQ(completions, 0);
  }
  {
    auto shell = std::make_unique<Shell>();
    bool destroyed = false;
    shell->DataAvailable = [&] {
      // The Shell is destroyed from inside its own handler, and the session must not touch itself
      // afterwards. The flag is set through the captured reference, not through the Shell.
      shell.reset();
      destroyed = true;
    };
    shell->Execute("echo going");
    ASSERT_TRUE(waitFor([&] { return destroyed; }));
  }
  {
    auto shell = std::make_unique<Shell>();
    bool destroyed = false;
    shell->Completed = [&] {
      shell.reset();
      destroyed = true;
    };
    shell->Execute("echo going");
    ASSERT_TRUE(waitFor([&] { return destroyed; }));
  }
  {
    // Execute from Completed starts the next command of a chain.
    Shell shell;
    std::vector<int> statuses;
    // Each Completed starts the next command until three statuses are collected: exit 0, then exit
    // 1, then exit 2.
    shell.Completed = [&] {
      statuses.push_back(shell.ErrorCode());
      if (statuses.size() < 3) shell.Execute("exit " + std::to_string(statuses.size()));
    };
    shell.Execute("exit 0");
    ASSERT_TRUE(waitFor([&] { return statuses.size() == 3; }));
    EXPECT_EQ(statuses, (std::vector<int>{0, 1, 2}));
  }
  runFor(200);
  // With every session ended, closed or destroyed, no Shell counts as running.
  EXPECT_EQ(Shell::runningCount(), 0);
}

TEST_F(ShellTest, ChildrenSeeOnlyTheirStandardDescriptors) {
  // dup gives a descriptor without close-on-exec, yet the children must still not see it.
  const int inherited = dup(STDOUT_FILENO);  // no close-on-exec flag
  ASSERT_GE(inherited, 0);
  for (const int mode : {Shell::ModeInteractive, Shell::ModeSynchronous}) {
    Shell shell(mode);
    Recorder recorder(shell);
    // ls holds one descriptor of its own, for the folder it lists.
    shell.Execute("exec ls /proc/self/fd");
    std::string listing;
    if (mode == Shell::ModeSynchronous) {
      listing = shell.ReadAll();
    } else {
      ASSERT_TRUE(recorder.waitForEnd());
      listing = recorder.output;
    }
    std::istringstream names(listing);
    std::vector<std::string> descriptors;
    for (std::string name; names >> name;) descriptors.push_back(name);
    // An inherited descriptor would add a further number to this list.
    EXPECT_EQ(descriptors, (std::vector<std::string>{"0", "1", "2", "3"})) << "mode " << mode;
  }
  close(inherited);
}

TEST_F(ShellTest, ASessionThatCannotStartStillCompletes) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers open descriptors of their own to check memory";
  // With no descriptor left to open, neither a terminal nor a pipe can be made.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  // dup returns the lowest free descriptor number. Closing it again and setting the soft limit to
  // that number leaves no number an open may use; e.g. with 0 to 4 in use, dup gives 5, the limit
  // becomes 5, and the next open fails.
  const int lowestFree = dup(STDIN_FILENO);
  ASSERT_GE(lowestFree, 0);
  close(lowestFree);
  rlimit tight = saved;
  tight.rlim_cur = static_cast<rlim_t>(lowestFree);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
  Shell interactive;
  Recorder recorder(interactive);
  interactive.Execute("echo never");
  Shell synchronous(Shell::ModeSynchronous);
  synchronous.Execute("echo never");
  // The limit is restored before the checks so the test framework can open files again.
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

  // A synchronous session that cannot start reports -1 with no output.
  EXPECT_EQ(synchronous.ErrorCode(), -1);
  EXPECT_EQ(synchronous.ReadAll(), "");
  EXPECT_FALSE(interactive.IsRunning());
  EXPECT_EQ(recorder.completions, 0) << "Completed comes on the loop, not from inside Execute";
  ASSERT_TRUE(recorder.waitForEnd());
  // The interactive session reports the same -1 through Completed, which the loop delivers later.
  EXPECT_EQ(recorder.status, -1);
  EXPECT_EQ(recorder.output, "");
}

TEST_F(ShellTest, TheTerminalIsControllingAndSized) {
  Shell shell;
  Recorder recorder(shell);
  // stty size prints rows then columns, and test -t 0 checks that input is a terminal. Opening
  // /dev/tty succeeds only when that terminal is the process's controlling one.
  shell.Execute("stty size; test -t 0 && echo tty; (: </dev/tty) 2>/dev/null && echo controlling");
  ASSERT_TRUE(recorder.waitForEnd());
  // The terminal is 24 rows by 80 columns.
  EXPECT_EQ(recorder.output, "24 80\r\ntty\r\ncontrolling\r\n");
}

TEST_F(ShellTest, RunningCountAndActivityFollowTheSessions) {
  // Counts are measured against the values at the start rather than against zero.
  const int before = Shell::runningCount();
  const std::int64_t activityBefore = Shell::lastActivityMs();
  Shell first;
  Shell second(Shell::ModeAsynchronous);
  Recorder recorder(second);
  first.Execute("exec sleep 1000");
  second.Execute("echo x");
  EXPECT_EQ(Shell::runningCount(), before + 2);
  ASSERT_TRUE(recorder.waitForEnd());
  // A session stops counting once it completes.
  EXPECT_EQ(Shell::runningCount(), before + 1);
  EXPECT_GT(Shell::lastActivityMs(), activityBefore);
  first.Close();
  EXPECT_EQ(Shell::runningCount(), before);
}

TEST_F(ShellTest, AThousandSessionsLeaveNoChildAndNoDescriptorBehind) {
  const int descriptorsBefore = openDescriptorCount();
  for (int i = 0; i < 1000; ++i) {
    // A third of the sessions are asynchronous and the rest interactive. Even-numbered ones are
    // left running: every fourth is closed, and the others are ended by the destructor at the end
    // of the iteration. Odd-numbered ones run to completion.
    const int mode = i % 3 == 0 ? Shell::ModeAsynchronous : Shell::ModeInteractive;
    Shell shell(mode);
    if (i % 2 == 0) {
      // Ended by Close (or the destructor) while running.
      shell.Execute("exec sleep 1000");
      if (i % 4 == 0) shell.Close();
      continue;
    }
    bool ended = false;
    shell.Completed = [&] { ended = true; };
    shell.Execute("echo " + std::to_string(i));
    ASSERT_TRUE(waitFor([&] { return ended; })) << "session " << i;
  }
  // The count must return to where it started, so no descriptor a session opened survives it.
  EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
  EXPECT_FALSE(hasUnreapedChild());
  errno = 0;
  // waitpid failing with ECHILD shows this process has no children at all, not even zombies.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace platform
