/*
 * Tests the helpers that bring shell output into a log window's edit field. appendOutput and
 * scrollToEnd build the text chunk by chunk, and splitLines breaks a chunk at carriage returns.
 * cancelSession stops a session and writes a closing message. takeChunk reads pending output and
 * copies it to the console journal only when asked. Window and timing tests use ManualLoopTest,
 * where settle and advance move loop time, and the tear-down destroys every window.
 */
#include "platform/Window.h"
#include "platform/testing/FakeShell.h"
#include "platform/testing/JournalRecorder.h"
#include "platform/testing/ManualLoop.h"
#include "shell/SessionOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LogWnd : public platform::Window {
 public:
  LogWnd() : Window("logWnd", platform::WindowKind::Document, "Log", 300, 200) {}
  platform::EditField output{*this, "output", true};
};

class SessionOutputTest : public platform::testing::ManualLoopTest {
 protected:
  void TearDown() override {
    platform::Windows::destroyAll();
    ManualLoopTest::TearDown();
  }
};

TEST_F(SessionOutputTest, ALineCutBetweenChunksIsAppendedWholeAndTheAreaStaysAtItsEnd) {
  LogWnd& window = platform::Windows::instance<LogWnd>();
  appendOutput(window.output, "Repairing permis");
  appendOutput(window.output, "sions\r\nDone\r\n");
  scrollToEnd(window.output);
  EXPECT_EQ(window.output.Text(), "Repairing permissions\r\nDone\r\n");
  EXPECT_EQ(window.output.ScrollPosition(), window.output.lineCount() - 1);
  EXPECT_EQ(window.output.showCount(), 1) << "hidden and shown once, to redraw";
  EXPECT_TRUE(window.output.Visible());
}

TEST(SessionOutput, SplitsAtCarriageReturnsWithoutCarryingAnything) {
  struct Case {
    std::string chunk;
    bool keepLast;
    std::vector<std::string> lines;
  };
  // With keepLast false the piece after the last \r is dropped, so "a\rb\rc" gives a and b, and
  // with true it also gives c. In a chunk ending "\r\n" the \n is that last piece, and "\r\r"
  // splits into three empty strings.
  const std::vector<Case> cases{
      {"a\rb\rc", false, {"a", "b"}},
      {"a\rb\rc", true, {"a", "b", "c"}},
      {"-- End of daily output --\r\n", false, {"-- End of daily output --"}},
      {"-- End of daily output --\r\n", true, {"-- End of daily output --", "\n"}},
      {"tail only", false, {}},
      {"tail only", true, {"tail only"}},
      {"\r\r", true, {"", "", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitLines(c.chunk, c.keepLast), c.lines) << c.chunk;
}

TEST_F(SessionOutputTest, StopClosesWaitsTenTicksThenSaysSo) {
  platform::testing::FakeShellScript script;
  LogWnd& window = platform::Windows::instance<LogWnd>();
  platform::Shell session;
  int completions = 0;
  session.Completed = [&] { ++completions; };
  session.Execute("tcsh");
  settle();
  const std::int64_t before = loop().nowMs();
  cancelSession(session, window.output, "\rPermissions repair cancelled.");
  // Ten ticks at 1/60 s are 166.67 ms, which reads 167 here, so cancelSession spends that loop
  // time itself before it returns.
  EXPECT_EQ(loop().nowMs() - before, 167) << "10 ticks of 1/60 s";
  EXPECT_EQ(window.output.Text(), "\rPermissions repair cancelled.");
  EXPECT_EQ(script.closes(1), 1);
  // Another second passes with no Completed callback, so cancelling does not count as the run
  // finishing.
  advance(1000);
  EXPECT_EQ(completions, 0);
}

TEST_F(SessionOutputTest, TakenChunksGoToTheConsoleWhenAsked) {
  platform::testing::FakeShellScript script;
  script.onExecute("tcsh").output("[mac:~] alice% ");
  platform::testing::JournalRecorder journal;
  platform::Shell logged;
  platform::Shell quiet;
  std::vector<std::string> chunks;
  logged.DataAvailable = [&] { chunks.push_back(takeChunk(logged, true)); };
  quiet.DataAvailable = [&] { chunks.push_back(takeChunk(quiet, false)); };
  logged.Execute("tcsh");
  quiet.Execute("tcsh");
  settle();
  EXPECT_EQ(chunks, (std::vector<std::string>{"[mac:~] alice% ", "[mac:~] alice% "}));
  // Both shells print the same prompt, but only the chunk taken with true reaches the console
  // journal.
  EXPECT_EQ(journal.texts("console"), std::vector<std::string>{"[mac:~] alice% "});
}

}  // namespace
