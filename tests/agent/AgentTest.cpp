// The agent VRN Schedule on the manual clock: start-up, the poll, the run
// window's countdown and task chain, the end of a run, and postponement.
#include "agent/App.h"
#include "agent/backgroundWnd.h"
#include "agent/mainWnd.h"
#include "agent/versionAlertWnd.h"
#include "platform/Keychain.h"
#include "platform/testing/FakeShell.h"
#include "settings/Prefs.h"
#include "tests/support/SettingsVolume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using platform::Date;
using platform::testing::FakeShellScript;

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each test starts on a settings volume running 10.4.11, with the keychain holding "pw", hence the
// echo 'pw' in every privileged command; the stored settings describe a weekly manual schedule due
// at 10:00:20, twenty seconds after the clock starts.
class AgentTest : public testsupport::SettingsVolumeTest {  // now: Friday 6 February 2004, 10:00:00
 protected:
  void SetUp() override {
    SettingsVolumeTest::SetUp();
    setSystem("10.4.11");
    makePreferencesFolder();
    giveTheUserAKeychain();
    ASSERT_TRUE(platform::Keychain::addGenericPassword("Varnolt", "pw").ok());
    stored_.version = "4.7.4";
    stored_.oldSch = "weekly";
    stored_.newSch = "weekly";
    stored_.optType = "man";
    stored_.nextDate = Date(2004, 2, 6, 10, 0, 20);
    stored_.lastOpt = Date(2004, 1, 30, 3, 0, 0);
    stored_.NETmanDown = 48000;
    stored_.NETmanUp = 32000;
    stored_.NETmanRFC = 1;
  }
  void TearDown() override {
    // The app is released before the base class tears down the volume.
    app_.reset();
    SettingsVolumeTest::TearDown();
  }
  void setSystem(const std::string& version) {
    volume_.write("System/Library/CoreServices/SystemVersion.plist",
                  "<plist version=\"1.0\"><dict><key>ProductVersion</key><string>" + version +
                      "</string></dict></plist>");
  }
  // Writes stored_ as the agent's settings file; tests change stored_ first and then call start(),
  // which stores it again.
  void store() { ASSERT_TRUE(settings::writeAgentPrefs(stored_)); }
  agent::App& start() {
    store();
    app_ = std::make_unique<agent::App>();
    app_->Open();
    return *app_;
  }
  static std::vector<std::string> console() { return journal("console"); }
  // Reads the file back and expects the reader's answer to keep the agent running.
  settings::AgentSettings readBack() {
    settings::AgentSettings read;
    EXPECT_EQ(settings::readAgentPrefs(read), settings::AgentNext::KeepRunning);
    return read;
  }

  FakeShellScript shells_;
  settings::AgentSettings stored_;
  std::unique_ptr<agent::App> app_;
};

TEST_F(AgentTest, StartUpQuitsWhenThereIsNothingToDo) {
  struct Case {
    const char* system;
    std::string lastLine;
  };
  // 10.1.5 stops at the system check; 10.4.11 passes it, but stored_ turns on no task and no
  // tuning.
  const std::vector<Case> cases{
      {"10.1.5", "Not 10.2+ - Quitting"},
      {"10.4.11", "No features used - Quitting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    // Clearing the journal and resetting the app in each case makes console() show only this
    // start-up.
    clearJournal();
    setSystem(c.system);
    agent::App& app = start();
    EXPECT_TRUE(app.quitting());
    EXPECT_EQ(console().front(), "Hello from VRN Schedule");
    EXPECT_EQ(console().back(), c.lastLine);
    app_.reset();
  }
  // No settings file at all.
  ASSERT_TRUE(settings::prefsFile().Delete());
  clearJournal();
  // Built directly rather than through start(), which would write the deleted file again.
  app_ = std::make_unique<agent::App>();
  app_->Open();
  EXPECT_TRUE(app_->quitting());
  EXPECT_TRUE(contains(console(), "No prefs - quitting"));
}

TEST_F(AgentTest, TuningIsAppliedAtLoginAndTheAgentQuitsAtTheFirstPoll) {
  stored_.NEToptOn = 1;
  agent::App& app = start();
  ASSERT_FALSE(app.quitting());
  EXPECT_TRUE(contains(console(), "Version = 4.7.4"));
  agent::backgroundWnd& background = *agent::backgroundWnd::existing();
  EXPECT_EQ(background.Left(), -320);
  EXPECT_FALSE(background.Visible()) << "off every screen";
  // NETmanDown becomes recvspace and NETmanUp sendspace; the last line carries NETmanRFC.
  EXPECT_EQ(shells_.lines(shells_.sessionOf(background.NETshell1)),
            (std::vector<std::string>{"echo 'pw' | sudo -S /usr/sbin/sysctl -w net.inet.tcp.recvspace=48000",
                                      "echo 'pw' | sudo -S /usr/sbin/sysctl -w net.inet.tcp.sendspace=32000",
                                      "echo 'pw' | sudo -S /usr/sbin/sysctl -w net.inet.tcp.delayed_ack=0",
                                      "echo 'pw' | sudo -S /usr/sbin/sysctl -w net.inet.tcp.rfc1323=1"}));
  // The first poll falls at 30000 ms: 29999 leaves the agent running, and one more makes it quit,
  // since no scheduled task is on.
  advance(29999);
  EXPECT_FALSE(app.quitting());
  advance(1);
  EXPECT_TRUE(app.quitting());
  EXPECT_EQ(console().back(), "Quitting - nothing set to run");
}

TEST_F(AgentTest, ADueRunCountsDownThenRunsTheTasksInTheirOrder) {
  stored_.schCache = 1;
  stored_.schSys = 1;
  stored_.schPerm = 1;
  stored_.schMaint = 1;
  // Each scripted session answers after the given milliseconds; the daily, weekly and monthly
  // outputs carry their scripts' end markers, so the maintenance step can move on.
  shells_.onExecute("echo 'pw' | sudo -S diskUtil repairPermissions /")
      .output(100, "Started\r\n")
      .exit(200, 0);
  shells_.onExecute("echo 'pw' | sudo -S update_prebinding -verbose -root / -force").exit(200, 0);
  shells_.onExecuteMatching([](const std::string& c) { return c.ends_with("/daily"); })
      .output(100, "Removing old log files:\rruptime: no hosts\r");
  shells_.onExecuteMatching([](const std::string& c) { return c.ends_with("/weekly"); })
      .output(100, "Rotating log files:\r");
  shells_.onExecuteMatching([](const std::string& c) { return c.ends_with("/monthly"); })
      .output(100, "Doing login accounting:\rRotating log files: wtmp\r");
  agent::App& app = start();
  advance(30000);  // the first poll: due since 10:00:20
  agent::mainWnd* run = agent::mainWnd::existing();
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(contains(console(), "Running VRN Schedule..."));
  // The poll timer is off while the run window is open, and runs again after Close.
  EXPECT_EQ(agent::backgroundWnd::existing()->Timer1.Mode(), platform::Timer::ModeOff);
  EXPECT_EQ(run->StaticText2.Text(), "... will run in 30 seconds ...");
  advance(1000);
  EXPECT_EQ(run->StaticText2.Text(), "... will run in 29 seconds ...");
  // The countdown drops one second per 1000 ms; the postpone button tomorrow stays visible until
  // it reaches zero.
  advance(28000);
  EXPECT_EQ(run->StaticText2.Text(), "... will run in 1 seconds ...");
  EXPECT_TRUE(run->tomorrow.Visible());
  advance(1000);
  EXPECT_EQ(run->StaticText2.Text(), "... will run in  0 seconds ...");
  EXPECT_FALSE(run->tomorrow.Visible());
  EXPECT_EQ(run->StaticText3.Text(), "Repairing file permissions...");
  // Permissions and prebinding each end when their sessions exit at 200 ms, which each advance of
  // 300 passes.
  advance(300);
  EXPECT_EQ(run->StaticText3.Text(), "Updating prebindings...");
  advance(300);
  EXPECT_EQ(run->StaticText3.Text(), "Running maintenance scripts...");
  advance(1000);
  EXPECT_EQ(run->StaticText3.Text(), "Cleaning cache...");
  const auto stars = [&] {
    std::vector<std::string> marks;
    for (const std::string& line : console()) {
      if (line.starts_with("*****")) marks.push_back(line);
    }
    return marks;
  };
  // Each step begun writes one line starting with five stars, and the maintenance step writes
  // three.
  EXPECT_EQ(stars().size(), 6U) << "PERMISSIONS, PREBINDINGS, DAILY, WEEKLY, MONTHLY, CACHE";
  // The cache step ends 5000 ms after it starts.
  advance(5000);
  EXPECT_EQ(run->StaticText2.Text(), "Schedule Complete!");
  EXPECT_EQ(run->status.Text(), "You should now restart your computer.");
  EXPECT_EQ(run->continue_.Caption(), "Close");

  // The run is recorded and the next one is a week from today, at the due time.
  const settings::AgentSettings written = readBack();
  // Weekly: the due date of 6 February 10:00:20 plus seven days, with the time of day kept.
  EXPECT_EQ(written.nextDate, Date(2004, 2, 13, 10, 0, 20));
  EXPECT_EQ(written.lastOpt.Day(), 6);
  EXPECT_EQ(written.hasBeenOptBool, 1);
  EXPECT_EQ(platform::readFile(settings::prefsFile().POSIXPath())->size(), 921U);
  EXPECT_EQ(journal("sound"), std::vector<std::string>{"168"});

  run->continue_.push();  // Close
  EXPECT_EQ(agent::mainWnd::existing(), nullptr);
  EXPECT_EQ(agent::backgroundWnd::existing()->Timer1.Mode(), platform::Timer::ModeMultiple);
  advance(30000);
  EXPECT_EQ(agent::mainWnd::existing(), nullptr) << "the next run is a week away";
  EXPECT_FALSE(app.quitting());
}

TEST_F(AgentTest, OnlyTheCacheStepEndsFiveSecondsAfterItStartsAndARestartFollowsWhenAsked) {
  stored_.schCache = 1;
  stored_.schRestart = 1;
  // Alice's Caches folder and a Shared folder; the expected commands hold one rm for each user
  // folder except Shared.
  volume_.makeFolder("Users/alice/Library/Caches");
  volume_.makeFolder("Users/Shared");
  start();
  advance(30000);
  agent::mainWnd& run = *agent::mainWnd::existing();
  // Pushing Continue during the countdown starts the run at once, without the 30 seconds.
  run.continue_.push();  // start at once
  EXPECT_EQ(run.StaticText3.Text(), "Cleaning cache...");
  // 4999 ms leaves the step open, and the 5000th ends it.
  advance(4999);
  EXPECT_NE(run.StaticText2.Text(), "Schedule Complete!");
  advance(1);
  EXPECT_EQ(run.StaticText2.Text(), "Schedule Complete!");
  // One line per user folder (the tester's own home is on the volume too), none for Shared.
  std::vector<std::string> expected;
  // Built from the volume's own /Users listing, since it also holds the tester's home, and escaped
  // with shellEscape so the paths match the agent's lines.
  for (const platform::FolderItem& user : platform::volumeItem("/Users").children()) {
    if (user.Name() == "Shared") continue;
    expected.push_back("echo 'pw' | sudo -S rm -r " + platform::shellEscape(user.POSIXPath() + "/") +
                       "Library/Caches");
  }
  ASSERT_EQ(expected.size(), 2U);
  EXPECT_EQ(shells_.lines(shells_.sessionOf(run.cache_s_21)), expected);
  EXPECT_EQ(shells_.lines(shells_.sessionOf(run.cache_s_l1)),
            std::vector<std::string>{"echo 'pw' | sudo -S rm -r /Library/Caches"});
  // With schRestart set, the last command is a privileged reboot.
  EXPECT_EQ(shells_.commands().back(), "echo 'pw' | sudo -S /sbin/reboot");
}

TEST_F(AgentTest, PostponingMovesTheDueDateAndPollsAgain) {
  struct Case {
    Date due;
    bool nextWeek;
    Date stored;
  };
  // Both due dates lie before now: tomorrow adds one day and next week seven days to the due date,
  // not to now, so 31 January 03:00 becomes 1 February 03:00.
  const std::vector<Case> cases{{Date(2004, 1, 31, 3, 0, 0), false, Date(2004, 2, 1, 3, 0, 0)},
                                {Date(2003, 12, 28, 3, 0, 0), true, Date(2004, 1, 4, 3, 0, 0)}};
  for (const Case& c : cases) {
    stored_.schPerm = 1;
    stored_.nextDate = c.due;
    start();
    advance(30000);
    agent::mainWnd* run = agent::mainWnd::existing();
    ASSERT_NE(run, nullptr);
    (c.nextWeek ? run->nextWeek : run->tomorrow).push();
    EXPECT_EQ(agent::mainWnd::existing(), nullptr);
    EXPECT_EQ(readBack().nextDate, c.stored);
    EXPECT_EQ(agent::backgroundWnd::existing()->Timer1.Mode(), platform::Timer::ModeMultiple);
    // Still in the past: the next poll opens the window again.
    advance(30000);
    EXPECT_NE(agent::mainWnd::existing(), nullptr);
    // Reset so that the next case's start() builds a new agent on the rewritten file.
    app_.reset();
  }
}

TEST_F(AgentTest, TheMaintenanceScanTestsEachFormattedLine) {
  struct Case {
    std::string line;
    std::string formatted;
  };
  // Prompt lines and the cd line format to nothing, echo ./daily becomes the script's start line,
  // and a trailing line break is dropped.
  for (const Case& c :
       std::vector<Case>{{"[mac:~] alice% ", ""},
                         {"alice% cd /etc", ""},
                         {"echo ./daily", "Beginning daily script..."},
                         {"Rotating log files: wtmp\n", "Rotating log files: wtmp"},
                         {"ruptime: no hosts in /var/rwho.", "ruptime: no hosts in /var/rwho."}}) {
    EXPECT_EQ(agent::maintFormatter(c.line), c.formatted) << c.line;
  }
}

TEST_F(AgentTest, TheDailyScanDropsTheTextAfterTheLastLineBreak) {
  stored_.schMaint = 1;
  shells_.onExecuteMatching([](const std::string& c) { return c.ends_with("/daily"); })
      .output(100, "Removing old log files:\rruptime: no hosts");  // the marker after the last CR
  start();
  advance(30000);
  // Continue starts the run at once; the daily output arrives at 100 ms, well inside the following
  // 1000 ms.
  agent::mainWnd::existing()->continue_.push();
  advance(1000);
  // With keepLast false the marker after the last CR is never tested, so the daily step never ends
  // and the weekly script is never run.
  for (const std::string& command : shells_.commands()) {
    EXPECT_FALSE(command.ends_with("/weekly")) << "the daily marker was cut off";
  }
}

TEST_F(AgentTest, ANewVersionIsOfferedAndDontAskAgainIsWrittenAtOnce) {
  stored_.schPerm = 1;
  // The due date is weeks away and 200 ms falls before the first poll, so only the version check,
  // turned on by autoVersion, acts in this test.
  stored_.nextDate = Date(2004, 3, 1, 3, 0, 0);
  stored_.autoVersion = 1;
  // The probe's answer puts 4.8 between the first pair of ":::", ahead of ";;;", and that is the
  // version the alert shows.
  shells_.onLineStartingWith("./updprobe vrn ").output(100, ":::4.8;;;http://www.halcyne.com/dl:::");
  start();
  advance(200);
  agent::versionAlertWnd* alert = agent::versionAlertWnd::existing();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->StaticText2.Text(),
            "There is a new version (4.8) of Varnolt available.  Would you like to download it right now?");
  EXPECT_TRUE(alert->CheckBox1.Visible());
  alert->CheckBox1.click();
  alert->PushButton1.push();  // No
  // The file already holds autoVersion 0 at the moment of the answer, and no download was opened.
  EXPECT_EQ(readBack().autoVersion, 0);
  EXPECT_TRUE(journal("url").empty());
}

}  // namespace
