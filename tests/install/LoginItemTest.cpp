/*
 * Tests the login-item installer against a scripted fake shell. Each test calls one install
 * function, then compares the shell commands it ran, the sessions it opened and the console lines
 * the journal recorded. The fixture runs on the manual loop, so a task started here finishes only
 * once the test lets the loop run.
 */
#include "install/LoginItem.h"
#include "platform/testing/FakeShell.h"
#include "platform/testing/JournalRecorder.h"
#include "platform/testing/ManualLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::testing::FakeShellScript;

class LoginItemTest : public platform::testing::ManualLoopTest {
 protected:
  static std::vector<std::string> consoleLines() {
    return platform::testing::JournalRecorder::texts("console");
  }

  platform::testing::JournalRecorder journal_;
  FakeShellScript script_;
  // The tool path contains spaces: the expected commands show it escaped with backslashes, while
  // the agent paths passed as arguments are single-quoted.
  const platform::FolderItem tool_{"/Applications/Varnolt 4.7.4.app/Contents/Resources/autolaunchedit"};
  const std::string resources_ = "/Applications/Varnolt 4.7.4.app/Contents/Resources";
};

// Before adding the current agent, each earlier one is removed by its full path. The oldest
// versions live in the shared support folder, first without and then with ".app", the later ones
// inside the resources folder, and the current one is removed twice before the add: 13 + 9 + 4 + 2
// removes and 1 add make 29 commands.
TEST_F(LoginItemTest, AddingTheAgentRemovesEveryEarlierOneFirst) {
  install::addCurrentLoginItem(tool_, resources_);
  const std::string run = "/Applications/Varnolt\\ 4.7.4.app/Contents/Resources/autolaunchedit ";
  const std::string support = "'/Library/Application Support/Halcyne/VRN/VRN Schedule ";
  std::vector<std::string> expected;
  for (const char* version : {"3.0", "3.1", "3.1.1", "3.1.2", "3.1.3", "3.1.4", "4.0", "4.0.1", "4.0.2",
                              "4.0.3", "4.0.4", "4.0.5", "4.0.6"}) {
    expected.push_back(run + "remove " + support + version + "'");
  }
  for (const char* version : {"4.1", "4.5", "4.5.1", "4.5.2", "4.5.3", "4.5.4", "4.6", "4.6.1", "4.6.2"}) {
    expected.push_back(run + "remove " + support + version + ".app'");
  }
  for (const char* version : {"4.7", "4.7.1", "4.7.2", "4.7.3"}) {
    expected.push_back(run + "remove '" + resources_ + "/VRN Schedule " + version + ".app'");
  }
  const std::string current = "'" + resources_ + "/VRN Schedule 4.7.4.app'";
  expected.push_back(run + "remove " + current);
  expected.push_back(run + "remove " + current);
  expected.push_back(run + "add " + current);
  EXPECT_EQ(script_.commands(), expected);
  EXPECT_EQ(expected.size(), 29U);
  // Each run gets a session of its own, in synchronous mode, closed after it.
  EXPECT_EQ(script_.sessionCount(), 29);
  EXPECT_EQ(script_.records().front().mode, platform::Shell::ModeSynchronous);
  EXPECT_GE(script_.closes(29), 1);
}

TEST_F(LoginItemTest, RemovingTheAgentIsOneRun) {
  install::removeCurrentLoginItem(tool_, resources_);
  EXPECT_EQ(script_.commands(),
            std::vector<std::string>{
                "/Applications/Varnolt\\ 4.7.4.app/Contents/Resources/autolaunchedit remove '" + resources_ +
                "/VRN Schedule 4.7.4.app'"});
}

TEST_F(LoginItemTest, PrivilegeSetUpRunsThreeChmodsInOneSession) {
  // The quote inside the password becomes '\'' within single quotes, so the shell passes the
  // password intact to sudo -S, which reads it from standard input.
  install::setupPrivlages("pa'ss");
  EXPECT_EQ(script_.commands(1), (std::vector<std::string>{
                                     "echo 'pa'\\''ss' | sudo -S chmod 774 /Library/Application\\ Support",
                                     "echo 'pa'\\''ss' | sudo -S chmod 700 ~/Library/Preferences",
                                     "echo 'pa'\\''ss' | sudo -S chmod 774 /Library/Preferences",
                                 }));
  EXPECT_EQ(script_.sessionCount(), 1);
}

// The ps listing is split on line breaks, and "\r\n" splits the same as "\n". The last four fields
// are dropped and each remaining line is logged by its leading pid text, with " - killing..."
// added when called from the agent. Four fields or fewer log nothing: an empty listing is a single
// field.
TEST_F(LoginItemTest, ProcessCheckLogsAllButTheLastFourLines) {
  struct Case {
    std::string listing;
    bool fromAgent;
    std::vector<std::string> logged;
  };
  const std::string agent =
      "  312  ??  S      0:00.52 /Applications/Varnolt 4.7.4.app/Contents/Resources/VRN "
      "Schedule 4.7.4.app/Contents/MacOS/VRN Schedule";
  const std::vector<Case> cases{
      // Six fields (five lines and the empty field after the last line end):
      // the first two are logged.
      {agent + "\n" +
           "  498  ??  S      0:00.10 VRN Schedule\n  499  ??  S      0:00.10 VRN Schedule\n"
           "  501  p1  S+     0:00.01 sh -c ps -ax | grep VRN\n  503  p1  R+     0:00.00 grep VRN\n",
       false,
       {"Schedule found at   312", "Schedule found at   498"}},
      {agent + "\r\n  498 x\r\n  499 x\r\n  501 y\r\n  503 z\r\n",
       true,
       {"Schedule found at   312 - killing...", "Schedule found at   498 - killing..."}},
      // Five fields: one line logged.
      {agent + "\n  501 y\n  502 y\n  503 z\n", false, {"Schedule found at   312"}},
      {"  501  p1 sh -c ps -ax | grep VRN\n  503  p1 grep VRN\n", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    FakeShellScript script;
    // A fresh script per case, so the ps command returns only that case's listing.
    script.onExecute("ps -ax | grep VRN").output(c.listing).exit(0, 0);
    journal_.clear();
    platform::Task check = install::killScheduleProcesses(false, c.fromAgent);
    // The check is a task, and it reports done only after settle has let the manual loop run it.
    settle();
    EXPECT_TRUE(check.done());
    EXPECT_EQ(consoleLines(), c.logged) << c.listing;
  }
}

}  // namespace
