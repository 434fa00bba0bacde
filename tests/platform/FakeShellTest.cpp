// The scripted shell sessions that component tests run on, on the manual clock.
#include "platform/testing/FakeShell.h"

#include "platform/Shell.h"
#include "platform/testing/ManualLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::testing {
namespace {

/// Logs a session's events with the virtual time at which they fired.
struct EventLog {
  // The handlers installed here replace any the session had; DataAvailable drains everything
  // pending, so each delivery becomes one entry stamped with the virtual time.
  explicit EventLog(Shell& session) : shell(session) {
    shell.DataAvailable = [this] { entries.push_back(stamp() + "data " + shell.ReadAll()); };
    shell.Completed = [this] {
      entries.push_back(stamp() + "completed " + std::to_string(shell.ErrorCode()));
    };
  }
  static std::string stamp() { return std::to_string(EventLoop::current().nowMs()) + " "; }

  Shell& shell;
  std::vector<std::string> entries;
};

class FakeShellTest : public ManualLoopTest {
 protected:
  FakeShellScript script;
};

// expected lists EventLog entries in order, and runningAtTheEnd is what IsRunning should report
// after the long final advance.
struct ScriptCase {
  const char* name;
  std::function<void(FakeShellScript&)> scriptIt;
  // Runs the session over virtual time; the test advances a long way after.
  std::function<void(Shell&)> drive;
  std::vector<std::string> expected;
  bool runningAtTheEnd = false;
};

// Each case brings its own script and loop.
class FakeShellTableTest : public ManualLoopTest {};

TEST_F(FakeShellTableTest, AnswersArriveAtTheirVirtualTimes) {
  const ScriptCase cases[] = {
      {"chunks, then the end",
       [](FakeShellScript& s) {
         // Times count from the Execute, so with the command at 0 the chunks arrive at 0, 100 and
         // 250 and Completed at 300 with code 2.
         s.onExecute("make all").output(0, "a").output(100, "b").output(250, "c").exit(300, 2);
       },
       [](Shell& shell) { shell.Execute("make all"); },
       {"0 data a", "100 data b", "250 data c", "300 completed 2"}},
      {"output due with the end comes first; output after the end never comes",
       [](FakeShellScript& s) { s.onExecute("x").exit(40, 1).output(40, "last").output(41, "late"); },
       [](Shell& shell) { shell.Execute("x"); },
       {"40 data last", "40 completed 1"}},
      {"prefix and predicate rules",
       [](FakeShellScript& s) {
         // The prefix rule answers "git status", and the predicate rule matches any command
         // containing "archive".
         s.onExecuteStartingWith("git ").output(5, "On branch main");
         s.onExecuteMatching([](const std::string& c) {
            return c.find("archive") != std::string::npos;
          }).exit(7, 0);
       },
       [](Shell& shell) {
         shell.Execute("git status");
         ASSERT_TRUE(EventLoop::current().advance(100));
         // Started 100 ms later, so its exit at offset 7 is logged at 107.
         shell.Execute("tar -cf archive.tar .");
       },
       {"5 data On branch main", "107 completed 0"}},
      {"lines are answered relative to the write; a line may end the process",
       [](FakeShellScript& s) {
         s.onExecute("tcsh").output(0, "% ");
         // Line answers count from the WriteLine: whoami is written at 500, so its answer lands at
         // 510.
         s.onLine("whoami").output(10, "alice\r\n% ");
         s.onLine("exit").exit(3, 0);
       },
       [](Shell& shell) {
         shell.Execute("tcsh");
         ASSERT_TRUE(EventLoop::current().advance(500));
         shell.WriteLine("whoami");
         // A line that no rule matches gets no answer at all.
         shell.WriteLine("unscripted");
         ASSERT_TRUE(EventLoop::current().advance(500));
         // Written at 1000 after the second advance, so the exit at offset 3 shows as 1003.
         shell.WriteLine("exit");
       },
       {"0 data % ", "510 data alice\r\n% ", "1003 completed 0"}},
      {"the latest matching rule wins until its answers are used up",
       [](FakeShellScript& s) {
         s.onExecute("ping").output(0, "default").exit(0, 0);
         // The newer rule is tried first, and times(1) lets it answer only once; the second ping
         // falls through to the older rule.
         s.onExecute("ping").output(0, "special").exit(0, 9).times(1);
       },
       [](Shell& shell) {
         shell.Execute("ping");
         ASSERT_TRUE(EventLoop::current().advance(10));
         shell.Execute("ping");
       },
       {"0 data special", "0 completed 9", "10 data default", "10 completed 0"}},
      {"an unscripted command is silent and never ends",
       [](FakeShellScript&) {},
       [](Shell& shell) { shell.Execute("tcsh"); },
       {},
       true},
      {"Execute replaces a scripted process: its pending answer is dropped without Completed",
       [](FakeShellScript& s) {
         s.onExecute("slow").output(0, "s0").output(100, "s100").exit(200, 1);
         s.onExecute("fast").output(10, "f10").exit(20, 0);
       },
       [](Shell& shell) {
         shell.Execute("slow");
         ASSERT_TRUE(EventLoop::current().advance(50));
         // Starting "fast" at 50 drops "s100" and the slow exit at 200; fast's answers come at 60
         // and 70.
         shell.Execute("fast");
       },
       {"0 data s0", "60 data f10", "70 completed 0"}},
      {"Close drops what is still to come",
       [](FakeShellScript& s) { s.onExecute("tcsh").output(0, "% ").output(100, "more").exit(200, 0); },
       [](Shell& shell) {
         shell.Execute("tcsh");
         ASSERT_TRUE(EventLoop::current().advance(50));
         // Closing at 50 drops "more" and the exit, so no Completed is ever logged.
         shell.Close();
       },
       {"0 data % "}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case resets the loop and restarts the manual clock at 0, so the case times are absolute
    // from zero and nothing from an earlier case leaks in.
    EventLoop::reset();
    loop().useManualClock(0);
    // The script is created before the session and destroyed after it, so the session is scripted
    // rather than running a real process.
    FakeShellScript caseScript;
    c.scriptIt(caseScript);
    Shell shell;
    EventLog log(shell);
    c.drive(shell);
    // The long advance lets every scripted answer come due before the log is compared.
    advance(100000);
    EXPECT_EQ(log.entries, c.expected);
    EXPECT_EQ(shell.IsRunning(), c.runningAtTheEnd);
  }
}

TEST_F(FakeShellTest, SynchronousSessionsGetTheWholeAnswerAtOnce) {
  // In synchronous mode Execute returns with all output up to the exit joined together and the
  // exit code set; the output at 901 comes after the exit and is dropped.
  script.onExecute("counter").output(0, "one").output(500, " two\n").exit(900, 4).output(901, "late");
  Shell shell(Shell::ModeSynchronous, 3000);
  EventLog log(shell);
  shell.Execute("counter");
  EXPECT_EQ(shell.ReadAll(), "one two\n");
  EXPECT_EQ(shell.ErrorCode(), 4);
  shell.Execute("unscripted");
  EXPECT_EQ(shell.ReadAll(), "");
  EXPECT_EQ(shell.ErrorCode(), 0);
  advance(10000);
  // Synchronous sessions fire neither DataAvailable nor Completed, even after time passes.
  EXPECT_EQ(log.entries, std::vector<std::string>{});
  EXPECT_EQ(loop().nowMs(), 10000) << "no time passes inside a synchronous Execute";
}

TEST_F(FakeShellTest, TheRecordKeepsEverySessionsCommandsLinesAndCloses) {
  script.onExecute("tcsh").output(0, "% ");
  script.onExecute("done").exit(5, 0);
  {
    Shell first;
    // Sessions are numbered 1 and 2 in the order they are constructed.
    Shell second(Shell::ModeSynchronous);
    advance(10);
    first.Execute("tcsh");
    advance(10);
    second.Execute("whoami");
    first.WriteLine("echo a");
    advance(10);
    // Text containing a newline is recorded as one line per part.
    first.WriteLine("echo b\necho c");
    // Executing while tcsh still runs replaces it within the same session.
    first.Execute("done");
    advance(10);
    // "done" exited at 35, so this line at 40 has no process and is not recorded.
    first.WriteLine("ignored: nothing runs");
    first.Close();
  }  // destroying a session closes it

  EXPECT_EQ(script.sessionCount(), 2);
  // commands() without an argument spans all sessions in call order; commands(n) and lines(n) take
  // a session number.
  EXPECT_EQ(script.commands(), (std::vector<std::string>{"tcsh", "whoami", "done"}));
  EXPECT_EQ(script.commands(1), (std::vector<std::string>{"tcsh", "done"}));
  EXPECT_EQ(script.lines(1), (std::vector<std::string>{"echo a", "echo b", "echo c"}));
  EXPECT_EQ(script.lines(2), std::vector<std::string>{});
  // Session 1 closes twice, once explicitly and once in its destructor. Destructors run in reverse
  // order, so the timeline shows the close of session 2 before the second close of session 1.
  EXPECT_EQ(script.closes(1), 2);
  EXPECT_EQ(script.closes(2), 1);

  using Kind = FakeShellRecord::Kind;
  std::vector<std::string> timeline;
  for (const FakeShellRecord& record : script.records()) {
    const char* kind = record.kind == Kind::Execute ? "execute"
                       : record.kind == Kind::Line  ? "line"
                                                    : "close";
    timeline.push_back(std::to_string(record.atMs) + " " + std::to_string(record.session) + " " + kind + " " +
                       record.text + " mode " + std::to_string(record.mode));
  }
  EXPECT_EQ(timeline, (std::vector<std::string>{
                          "10 1 execute tcsh mode 2",
                          "20 2 execute whoami mode 0",
                          "20 1 line echo a mode 2",
                          "30 1 line echo b mode 2",
                          "30 1 line echo c mode 2",
                          "30 1 execute done mode 2",
                          "40 1 close  mode 2",
                          "40 2 close  mode 0",
                          "40 1 close  mode 2",
                      }));
}

TEST_F(FakeShellTest, TestsCanDriveARunningSessionDirectly) {
  Shell shell;
  EventLog log(shell);
  shell.Execute("tcsh");
  // emit and finish act on session 1 directly, without any rule; the emit after finish is ignored.
  script.emit(1, "hello");
  script.finish(1, 3);
  script.emit(1, "after the end");
  // Delivery waits for the loop, so the session counts as running until advance lets the pending
  // events fire, both stamped 0.
  EXPECT_TRUE(script.running(1));
  advance(20);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"0 data hello", "0 completed 3"}));
  EXPECT_FALSE(script.running(1));
}

TEST_F(FakeShellTest, HandlersMayDestroyTheirSessionWhileAnswersArePending) {
  script.onExecute("tcsh").output(0, "a").output(0, "b").output(10, "c").exit(20, 0);
  auto shell = std::make_unique<Shell>();
  int events = 0;
  shell->DataAvailable = [&] {
    ++events;
    // Destroying the session inside its own handler stops the remaining answers: "b" was also due
    // at 0, but only one event arrives, and the destruction counts as the one close.
    shell.reset();
  };
  shell->Execute("tcsh");
  advance(100);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(script.closes(1), 1);
}

TEST_F(FakeShellTest, RunningCountFollowsScriptedSessions) {
  script.onExecute("short").exit(10, 0);
  // Counts are taken relative to the starting value, since runningCount is process-wide.
  const int before = Shell::runningCount();
  Shell a;
  Shell b;
  a.Execute("short");
  // "standing" has no rule, so it keeps running until it is closed.
  b.Execute("standing");
  EXPECT_EQ(Shell::runningCount(), before + 2);
  advance(10);
  EXPECT_EQ(Shell::runningCount(), before + 1);
  b.Close();
  EXPECT_EQ(Shell::runningCount(), before);
}

TEST(FakeShellScriptLifetime, SessionsRunRealProcessesOnceTheScriptIsGone) {
  {
    FakeShellScript script;
    Shell scripted(Shell::ModeSynchronous);
    // While a script exists, even unscripted commands go to it, so this synchronous Execute yields
    // no output.
    scripted.Execute("echo real");
    EXPECT_EQ(scripted.ReadAll(), "");
  }
  Shell real(Shell::ModeSynchronous);
  // With the script gone, a new session really runs the command, and echo prints its text.
  real.Execute("echo real");
  EXPECT_EQ(real.ReadAll(), "real\n");
}

}  // namespace
}  // namespace platform::testing
