/*
 * Tests the update check, first readVersionAnswer's parsing of the probe's output and then the
 * main window acting on it. The fixture's fake shell script gives each tcsh session a prompt and
 * answers the probe command with timed output. advance moves the manual clock so that output
 * arrives. versionAlertWnd::existing then shows whether an alert opened. The app's autoVersion
 * setting decides whether opening the main window runs the check itself or leaves it to the menu.
 */
#include "app/App.h"
#include "app/mainWnd.h"
#include "app/versionAlertWnd.h"
#include "platform/Menu.h"
#include "platform/testing/FakeShell.h"
#include "platform/testing/JournalRecorder.h"
#include "platform/testing/ManualLoop.h"
#include "platform/testing/TempFolder.h"
#include "schedule/Schedule.h"
#include "tasks/TaskTexts.h"
#include "tests/app/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(VersionAnswer, IsTheTextBetweenTheFirstTwoSeparators) {
  struct Case {
    std::string output;
    bool valid;
    std::string version;
    std::string address;
  };
  const std::vector<Case> cases{
      {"./updprobe vrn http://x\r\r\n:::4.8;;;http://d/V.dmg:::\r\n", true, "4.8", "http://d/V.dmg"},
      {":::4.8;;;http://d/V.dmg;;;extra", true, "4.8", "http://d/V.dmg"},
      {":::4.7.4:::", true, "4.7.4", ""},
      {":::nil:::", false, "nil", ""},
      {":::(null);;;x:::", false, "(null)", "x"},
      {":::null:::", false, "null", ""},
      {"::::::", false, "", ""},
      {"no separator", false, "", ""},
  };
  for (const Case& c : cases) {
    const tasks::VersionAnswer answer = tasks::readVersionAnswer(c.output);
    // Each message carries the input, so a failing case can be told apart from the others.
    EXPECT_EQ(answer.valid, c.valid) << c.output;
    EXPECT_EQ(answer.version, c.version) << c.output;
    EXPECT_EQ(answer.address, c.address) << c.output;
  }
}

class VersionCheckTest : public testsupport::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Every tcsh session prints a prompt 10 ms after it starts.
    shells_.onExecute("tcsh").output(10, "[mac:~] alice% ");
  }
  // When a line starting "./updprobe vrn " is sent, the session echoes the command at 100 ms and
  // gives the reply at 300 ms; advancing 500 ms brings both in.
  void answer(const std::string& text) {
    shells_.onLineStartingWith("./updprobe vrn ")
        .output(100, "./updprobe vrn http://www.halcyne.com/appversions.xml\r\r\n")
        .output(300, text);
  }
};

// autoVersion 1 makes opening the window run the check. A newer 4.8 brings an alert with both
// buttons and a Don't ask again box. Ticking the box and pressing PushButton2 opens the download
// address and clears autoVersion to 0.
TEST_F(VersionCheckTest, ANewerVersionIsOfferedAtOpeningAndYesOpensItsAddress) {
  app_->autoVersion = 1;
  answer(":::4.8;;;http://www.halcyne.com/download/Varnolt.dmg:::\r\n");
  mainWnd& window = mainWnd::get();
  // The probe line is sent as soon as the window opens, before any time passes.
  EXPECT_EQ(shells_.lines(shells_.sessionOf(window.versionShell1)).back(),
            "./updprobe vrn http://www.halcyne.com/appversions.xml");
  advance(500);
  versionAlertWnd* alert = versionAlertWnd::existing();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->StaticText2.Text(),
            "There is a new version (4.8) of Varnolt available.  Would you like to download it now?");
  EXPECT_TRUE(alert->PushButton1.Visible());
  EXPECT_TRUE(alert->CheckBox1.Visible()) << "the automatic check offers Don't ask again";
  alert->CheckBox1.click();
  alert->PushButton2.push();
  EXPECT_EQ(journal_.texts("url"), std::vector<std::string>{"http://www.halcyne.com/download/Varnolt.dmg"});
  EXPECT_EQ(app_->autoVersion, 0);
  EXPECT_EQ(journal_.texts("beep").size(), 1U);
}

// An equal version: the automatic check stays silent and openVersion stays false. The menu check
// shows an up-to-date note with a single OK and no check box, and pushing OK opens no address.
TEST_F(VersionCheckTest, UpToDateIsSaidOnlyAfterACheckFromTheMenu) {
  app_->autoVersion = 1;
  answer(":::4.7.4;;;http://x:::");
  mainWnd& window = mainWnd::get();
  advance(500);
  EXPECT_EQ(versionAlertWnd::existing(), nullptr) << "the automatic check says nothing";
  EXPECT_FALSE(window.openVersion);
  ASSERT_TRUE(platform::MenuBar::instance().choose("appleUpdateCheck"));
  advance(500);
  versionAlertWnd* alert = versionAlertWnd::existing();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->StaticText2.Text(), "Your version of Varnolt is currently up-to-date.");
  EXPECT_EQ(alert->PushButton2.Caption(), "OK");
  EXPECT_EQ(alert->StaticText1.Text(), "New Version Available");
  EXPECT_FALSE(alert->PushButton1.Visible());
  EXPECT_FALSE(alert->CheckBox1.Visible()) << "no Don't ask again after a menu check";
  alert->PushButton2.push();
  EXPECT_TRUE(journal_.texts("url").empty());
}

TEST_F(VersionCheckTest, AnOlderVersionIsStillNewsAndNoAnswerIsSilence) {
  struct Case {
    std::string text;
    bool alert;
  };
  // 4.7.3 is older but still raises an alert. Invalid answers and an empty version stay silent,
  // even when the check comes from the menu.
  for (const Case& c : std::vector<Case>{{":::4.7.3;;;http://x:::", true},
                                         {":::nil:::", false},
                                         {":::(null):::", false},
                                         {":::;;;http://x:::", false}}) {
    platform::testing::FakeShellScript shells;
    shells.onExecute("tcsh").output(10, "[mac:~] alice% ");
    shells.onLineStartingWith("./updprobe vrn ").output(100, c.text);
    app_->autoVersion = 0;
    mainWnd::get();
    ASSERT_TRUE(platform::MenuBar::instance().choose("appleUpdateCheck"));
    advance(500);
    EXPECT_EQ(versionAlertWnd::existing() != nullptr, c.alert) << c.text;
    // All windows are destroyed after each case, so the next case's mainWnd::get starts with a
    // fresh window.
    platform::Windows::destroyAll();
  }
}

// With autoVersion 0 the version shell is only prepared: exactly one line is sent, a cd command,
// and no probe.
TEST_F(VersionCheckTest, NoAutomaticCheckWithoutTheSettingButTheShellIsReady) {
  app_->autoVersion = 0;
  mainWnd& window = mainWnd::get();
  const auto lines = shells_.lines(shells_.sessionOf(window.versionShell1));
  ASSERT_EQ(lines.size(), 1U);
  // rfind with a start position of 0 returning 0 is a starts-with test.
  EXPECT_EQ(lines[0].rfind("cd ", 0), 0U);
}

}  // namespace
