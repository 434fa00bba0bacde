// The maintenance tasks of the main window, driven through its buttons with
// scripted shell sessions on the manual clock.
#include "app/App.h"
#include "app/mainWnd.h"
#include "app/restartWindow.h"
#include "platform/Menu.h"
#include "platform/testing/FakeShell.h"
#include "platform/testing/JournalRecorder.h"
#include "platform/testing/ManualLoop.h"
#include "platform/testing/TempFolder.h"
#include "schedule/Schedule.h"
#include "tests/app/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::testing::FakeShellScript;

// Prompt that every scripted tcsh session prints first; the cache tests check that the window
// stores it without its trailing space as shellStart and keeps it out of the shown output.
constexpr const char* kPrompt = "[mac:~] alice% ";

// Substring test for output checks that only need one fragment of a longer text.
bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class TasksTest : public testsupport::MainWindowFixture {
 protected:
  // Every task test starts authenticated, with a stored keychain password and the restart warning
  // turned off, so a button starts its work directly; each tcsh session answers with the prompt 10
  // time units after it is executed.
  void SetUp() override {
    MainWindowFixture::SetUp();
    setSystem("10.4.11");
    app_->authenticated = true;
    app_->keychainPass = "pw";
    app_->dontRestartWarn = 1;
    shells_.onExecute("tcsh").output(10, kPrompt);
  }
  mainWnd& openWindow() {
    mainWnd& window = mainWnd::get();
    // advance(100) lets the prompt, printed at 10, reach the window before the test pushes a
    // button.
    advance(100);
    return window;
  }
  // Reads the five task buttons in a fixed order and marks disabled ones, so one comparison shows
  // which task runs and which are locked out.
  std::vector<std::string> buttonCaptions(mainWnd& window) {
    std::vector<std::string> captions;
    for (platform::PushButton* button : {&window.optButton, &window.permButton, &window.maintButton,
                                         &window.cacheButton, &window.chainButton}) {
      captions.push_back(button->Caption() + (button->Enabled() ? "" : " (disabled)"));
    }
    return captions;
  }
  // Captions of the five buttons when no task runs, all of them enabled.
  static std::vector<std::string> idleCaptions() { return {"Update", "Repair", "Run", "Clean", "Optimize"}; }
  // Expected rm line for one user folder: the folder path and its trailing slash are
  // shell-escaped, and the caches glob is appended outside the escaping, so a folder name with a
  // space is quoted while the glob still expands.
  std::string lineWithFolder(const std::string& name) const {
    return "echo 'pw' | sudo -S rm -r -v " + platform::shellEscape(volume_.path("Users/" + name) + "/") +
           "Library/Caches/*";
  }
  // Pairs each chain status row's picture name with its text, giving strings such as the picture
  // name of a working row followed by its stage text.
  std::vector<std::string> chainRows(mainWnd& window) {
    std::vector<std::string> rows;
    for (int row = 0; row < window.chainBox.ListCount(); ++row) {
      rows.push_back(window.chainBox.RowPicture(row) + " " + window.chainBox.Cell(row));
    }
    return rows;
  }
};

// ---- the restart warning

TEST_F(TasksTest, UpdateOptimizeAndCleanWarnFirstWhileRepairAndRunStartAtOnce) {
  // With the warning on, Update, Optimize and Clean each open the warning instead of starting. The
  // window is reused, so its queued operation is the last request, "cache", and only one beep
  // sounds.
  app_->dontRestartWarn = 0;
  mainWnd& window = openWindow();
  for (platform::PushButton* button : {&window.optButton, &window.chainButton, &window.cacheButton}) {
    button->push();
    ASSERT_NE(restartWindow::existing(), nullptr) << button->name();
    EXPECT_EQ(restartWindow::existing()->Title(), "Restart Needed");
  }
  // One warning, for the last request.
  EXPECT_EQ(restartWindow::existing()->queuedOperation, "cache");
  EXPECT_EQ(journal_.texts("beep").size(), 1U) << "the warning beeps when it opens";
  restartWindow::existing()->PushButton1.push();  // Cancel
  EXPECT_EQ(restartWindow::existing(), nullptr);
  EXPECT_EQ(buttonCaptions(window), idleCaptions()) << "Cancel starts nothing";

  // Repair never asks: its button turns to Stop at once, and no warning window opens.
  window.permButton.push();
  EXPECT_EQ(window.permButton.Caption(), "Stop");
  EXPECT_EQ(restartWindow::existing(), nullptr);
}

TEST_F(TasksTest, ContinueStartsOnlyTheLastQueuedOperation) {
  app_->dontRestartWarn = 0;
  mainWnd& window = openWindow();
  // Two requests are queued before Continue, and only the last, optimize, starts. The chain button
  // only shows the Waiting... caption that every other button shows while a task runs.
  window.chainButton.push();
  window.optButton.push();
  restartWindow::existing()->continue_.push();
  EXPECT_EQ(window.optButton.Caption(), "Stop");
  EXPECT_EQ(window.chainButton.Caption(), "Waiting...");
  EXPECT_EQ(restartWindow::existing(), nullptr);
  // Stopping never asks again.
  window.optButton.push();
  EXPECT_EQ(restartWindow::existing(), nullptr);
  EXPECT_EQ(buttonCaptions(window), idleCaptions());
}

// ---- permissions repair

TEST_F(TasksTest, ARepairShowsTheToolsOutputAndRecordsItsCompletion) {
  // The fake sudo session prints two lines at 100 and 200 and exits with status 0 at 300, so
  // advance(400) runs past the exit.
  shells_.onExecute("echo 'pw' | sudo -S diskutil repairPermissions /")
      .output(100, "Started verify/repair permissions on disk0s2 Macintosh HD\r\n")
      .output(200, "Permissions differ on ./private/tmp, should be drwxrwxrwt , they are drwxr-xr-x\r\n")
      .exit(300, 0);
  mainWnd& window = openWindow();
  window.permButton.push();
  // While a repair runs, its button reads Stop and the other four are disabled and read
  // Waiting...; the daily script box is locked too, and the bar is indeterminate with a Maximum of
  // 0.
  EXPECT_EQ(buttonCaptions(window),
            (std::vector<std::string>{"Waiting... (disabled)", "Stop", "Waiting... (disabled)",
                                      "Waiting... (disabled)", "Waiting... (disabled)"}));
  EXPECT_FALSE(window.mD.Enabled());
  EXPECT_TRUE(window.permBar.Visible());
  EXPECT_EQ(window.permBar.Maximum(), 0) << "a busy bar";
  advance(400);
  // The tool's own lines appear unchanged, CR-LF endings included, between the start line and an
  // end line that begins with CR.
  EXPECT_EQ(window.permOutput.Text(),
            "Beginning permissions repairs...\r"
            "Started verify/repair permissions on disk0s2 Macintosh HD\r\n"
            "Permissions differ on ./private/tmp, should be drwxrwxrwt , they are drwxr-xr-x\r\n"
            "\rPermissions repaired.");
  EXPECT_EQ(buttonCaptions(window), idleCaptions());
  EXPECT_FALSE(window.permBar.Visible());
  // A normal finish stamps lastOpt with the manual clock time, plays one sound and rewrites the
  // last-run line.
  EXPECT_EQ(app_->lastOpt, platform::Date(2004, 2, 6, 10, 0, 0));
  EXPECT_EQ(journal_.texts("sound"), std::vector<std::string>{"168"});
  EXPECT_EQ(window.StaticText2.Text(), "Last task completed Friday, February 6, 2004 at 10:00 AM.");
}

TEST_F(TasksTest, StopCancelsTheRepairWithoutAFakeCompletion) {
  // The exit is scripted at 5000, but Stop at 200 ends the run first; advancing past 5000 must add
  // neither the normal end line nor a sound.
  shells_.onExecute("echo 'pw' | sudo -S diskutil repairPermissions /")
      .output(100, "Started\r\n")
      .exit(5000, 0);
  mainWnd& window = openWindow();
  window.permButton.push();
  advance(200);
  window.permButton.push();  // Stop
  advance(10000);
  EXPECT_EQ(window.permOutput.Text(),
            "Beginning permissions repairs...\rStarted\r\n\rRepair permissions canceled.");
  EXPECT_EQ(buttonCaptions(window), idleCaptions());
  EXPECT_TRUE(journal_.texts("sound").empty());
  // After Stop the bar's Maximum is back at 100, not the busy value 0.
  EXPECT_EQ(window.permBar.Maximum(), 100);
}

// ---- prebinding update

TEST_F(TasksTest, PrebindingRunsWithTheOptionsOfTheSystemAndKeepsTheScriptBoxesEnabled) {
  struct Case {
    std::string system;
    std::string command;
  };
  // The command depends on the system version: the newest one listed passes -debug and the two
  // older ones pass -verbose. Each pass destroys all windows, so the next openWindow builds a
  // fresh main window.
  for (const Case& c : std::vector<Case>{{"10.4.11", "update_prebinding -root / -debug"},
                                         {"10.3.9", "update_prebinding -root / -verbose"},
                                         {"10.2.8", "update_prebinding -root / -verbose"}}) {
    setSystem(c.system);
    shells_.onExecute("echo 'pw' | sudo -S " + c.command)
        .output(100, "dyld: re-prebound: 0x9000 /usr/lib/a\r\n")
        .exit(200, 0);
    mainWnd& window = openWindow();
    window.optButton.push();
    // Unlike the repair, a running update leaves the daily script box enabled.
    EXPECT_TRUE(window.mD.Enabled());
    EXPECT_EQ(window.prebindingOutput.Text(), "Beginning update_prebinding...\r");
    advance(300);
    EXPECT_EQ(
        window.prebindingOutput.Text(),
        "Beginning update_prebinding...\rdyld: re-prebound: 0x9000 /usr/lib/a\r\n\rPrebindings updated.")
        << c.system;
    // A finished update sets hasBeenOptBool.
    EXPECT_EQ(app_->hasBeenOptBool, 1);
    EXPECT_EQ(buttonCaptions(window), idleCaptions());
    platform::Windows::destroyAll();
  }
}

TEST_F(TasksTest, AFailedUpdateShowsTheErrorThenItsEndLine) {
  // Exit status 1 replaces the captured output with the error text, yet the normal end line and
  // one sound still follow.
  shells_.onExecute("echo 'pw' | sudo -S update_prebinding -root / -debug")
      .output(100, "update_prebinding: error: dependent dylib is not prebound\r\n")
      .exit(200, 1);
  mainWnd& window = openWindow();
  window.optButton.push();
  advance(300);
  EXPECT_EQ(window.prebindingOutput.Text(),
            "Sorry, an error has occurred.\rPlease refer to http://www.halcyne.com/support/ for assistance."
            "\rPrebindings updated.");
  EXPECT_EQ(buttonCaptions(window), idleCaptions());
  EXPECT_EQ(journal_.texts("sound").size(), 1U);
}

TEST_F(TasksTest, StopCancelsTheUpdate) {
  // No exit is scripted, so only Stop ends the session; the cancel line follows the last output at
  // once, and processIsRunning_prebinding is already cleared.
  shells_.onExecute("echo 'pw' | sudo -S update_prebinding -root / -debug").output(100, "a\r\n");
  mainWnd& window = openWindow();
  window.optButton.push();
  advance(200);
  window.optButton.push();
  EXPECT_EQ(window.prebindingOutput.Text(),
            "Beginning update_prebinding...\ra\r\n\rupdate_prebinding canceled.");
  EXPECT_EQ(buttonCaptions(window), idleCaptions());
  EXPECT_FALSE(window.processIsRunning_prebinding);
}

// ---- maintenance scripts

class MaintenanceTest : public TasksTest {
 protected:
  // Each script runs through sudo from the Resources folder of the app bundle in the application
  // folder, written as a shell path.
  std::string script(const std::string& name) const {
    return "echo 'pw' | sudo -S " + platform::applicationFolder()
                                        .Child("Varnolt 4.7.4.app")
                                        .Child("Contents")
                                        .Child("Resources")
                                        .Child(name)
                                        .ShellPath();
  }
  // None of the three scripts exits; daily's second line carries the "ruptime:" marker, the text
  // whose arrival starts the next script.
  void scriptAll() {
    shells_.onExecute(script("daily"))
        .output(100, "Removing old log files:\r\n")
        .output(200, "ruptime: no hosts\r\n");
    shells_.onExecute(script("weekly"))
        .output(100, "Rebuilding locate database:\r\nRotating log files: x\r\n");
    shells_.onExecute(script("monthly"))
        .output(100, "Doing login accounting:\r\nRotating log files: wtmp\r\n");
  }
  // Names the scripts that were executed, in the order the fake shell recorded their commands.
  std::vector<std::string> scriptsRun() const {
    std::vector<std::string> run;
    for (const std::string& command : shells_.commands()) {
      for (const char* name : {"daily", "weekly", "monthly"}) {
        if (command == script(name)) run.push_back(name);
      }
    }
    return run;
  }
};

TEST_F(MaintenanceTest, OnlyTheTickedScriptsRunEachStartedByTheMarkerOfTheOneBefore) {
  scriptAll();
  struct Case {
    bool daily, weekly, monthly;
    std::vector<std::string> run;
  };
  const std::vector<Case> cases{{false, true, false, {"weekly"}},
                                {true, false, true, {"daily", "monthly"}},
                                {true, true, true, {"daily", "weekly", "monthly"}}};
  for (const Case& c : cases) {
    // Each case builds its own FakeShellScript with the prompt and the three scripts, and reads
    // commands from it, so the expected list holds only the scripts of that case.
    FakeShellScript shells;
    shells.onExecute("tcsh").output(10, kPrompt);
    shells.onExecute(script("daily"))
        .output(100, "Removing old log files:\r\n")
        .output(200, "ruptime: no hosts\r\n");
    shells.onExecute(script("weekly"))
        .output(100, "Rebuilding locate database:\r\nRotating log files: x\r\n");
    shells.onExecute(script("monthly"))
        .output(100, "Doing login accounting:\r\nRotating log files: wtmp\r\n");
    mainWnd& window = openWindow();
    window.mD.Value(c.daily);
    window.mW.Value(c.weekly);
    window.mM.Value(c.monthly);
    window.maintButton.push();
    // While maintenance runs, runningMaint is set and enabling the menus leaves Uninstall
    // disabled; after the run both revert.
    EXPECT_TRUE(window.runningMaint);
    platform::MenuBar::instance().enableItems();
    EXPECT_FALSE(platform::MenuBar::instance().item("fileUninstall")->Enabled());
    advance(1000);
    std::vector<std::string> run;
    for (const std::string& command : shells.commands()) {
      for (const char* name : {"daily", "weekly", "monthly"}) {
        if (command == script(name)) run.push_back(name);
      }
    }
    EXPECT_EQ(run, c.run);
    EXPECT_TRUE(contains(window.maintOutput.Text(), "\rMaintenance done.")) << window.maintOutput.Text();
    EXPECT_FALSE(window.runningMaint);
    EXPECT_EQ(buttonCaptions(window), idleCaptions());
    platform::MenuBar::instance().enableItems();
    EXPECT_TRUE(platform::MenuBar::instance().item("fileUninstall")->Enabled());
    platform::Windows::destroyAll();
  }
}

TEST_F(MaintenanceTest, ARunWithNoScriptTickedDoesNothing) {
  mainWnd& window = openWindow();
  // With all three boxes cleared, the push starts nothing: the caption stays Run and no script
  // command is sent.
  for (platform::CheckBox* box : {&window.mD, &window.mW, &window.mM}) box->Value(false);
  window.maintButton.push();
  EXPECT_EQ(window.maintButton.Caption(), "Run");
  EXPECT_TRUE(scriptsRun().empty());
}

TEST_F(MaintenanceTest, StopCancelsAndLaterOutputIsNotShownButItsMarkerStillActs) {
  shells_.onExecute(script("daily")).output(100, "Removing old log files:\r\n");
  mainWnd& window = openWindow();
  // Only daily is scripted here, and monthly is cleared, so weekly is the next ticked script after
  // daily.
  window.mM.Value(false);
  window.maintButton.push();
  advance(200);
  window.maintButton.push();  // Stop
  EXPECT_EQ(window.maintOutput.Text(),
            "Beginning 'daily' script...\rRemoving old log files:\r\n\rMaintenance canceled.");
  EXPECT_EQ(buttonCaptions(window), idleCaptions());
  EXPECT_EQ(scriptsRun(), std::vector<std::string>{"daily"});

  // The daily session, a fresh tcsh again, prints a marker outside any run.
  shells_.emit(shells_.sessionOf(window.maintShell1), "late\r\nruptime: x\r\n");
  advance(100);
  // Output that arrives after Stop is dropped from the display, yet the "ruptime:" marker in it
  // still launches weekly.
  EXPECT_FALSE(contains(window.maintOutput.Text(), "late"));
  EXPECT_EQ(scriptsRun(), (std::vector<std::string>{"daily", "weekly"}))
      << "the marker still starts the next script";
}

TEST_F(MaintenanceTest, TheScrollTargetGrowsByTheLineBreaksReceived) {
  shells_.onExecute(script("daily")).output(100, "a\rb\rc");
  mainWnd& window = openWindow();
  // The count is read before the run so that only the growth from this output is measured:
  // "a\rb\rc" holds two CRs, hence 2.
  const int before = window.maintLineCount;
  window.maintButton.push();
  advance(200);
  EXPECT_EQ(window.maintLineCount - before, 2) << "three CR-separated fields advance it by 2";
}

// ---- cache cleaning

TEST_F(TasksTest, CleaningWritesOneLinePerUserFolderAndEndsAtTheMarker) {
  // Of these entries, the expected lines show rm lines only for the first two user folders; the
  // other folders and the loose .DS_Store file get none.
  for (const char* folder : {"alice", "bob smith", "Shared", "SharedStuff", ".localized", "Iconic"}) {
    volume_.makeFolder(std::string("Users/") + folder);
  }
  volume_.write("Users/.DS_Store", "");
  // The marker command is answered with the terminal's echo of the command and then the marker's
  // own output, which ends the clean.
  shells_.onLine("echo 'Cache cleaning done.'")
      .output(100, "echo 'Cache cleaning done.'\r\r\nCache cleaning done.\r\n");
  mainWnd& window = openWindow();
  struct Case {
    platform::RadioButton* scope;
    platform::WindowShell* session;
    std::vector<std::string> lines;
  };
  // Each scope uses its own shell session: the first cleans only the home caches, the second every
  // user folder plus /Library/Caches without a glob, and the third every user folder plus the
  // /Library and /System caches with globs; every session ends with the marker echo.
  const std::vector<Case> cases{
      {&window.cache1,
       &window.cacheShell1,
       {"echo 'pw' | sudo -S rm -r -v ~/Library/Caches/*", "echo 'Cache cleaning done.'"}},
      {&window.cache2,
       &window.cacheShell2,
       {lineWithFolder("alice"), lineWithFolder("bob smith"), "echo 'pw' | sudo -S rm -r -v /Library/Caches",
        "echo 'Cache cleaning done.'"}},
      {&window.cache3,
       &window.cacheShell3,
       {lineWithFolder("alice"), lineWithFolder("bob smith"),
        "echo 'pw' | sudo -S rm -r -v /Library/Caches/*",
        "echo 'pw' | sudo -S rm -r -v /System/Library/Caches/*", "echo 'Cache cleaning done.'"}},
  };
  for (const Case& c : cases) {
    c.scope->click();
    window.cacheButton.push();
    EXPECT_FALSE(window.cacheButton.Enabled());
    EXPECT_FALSE(window.cache1.Enabled());
    advance(1000);
    EXPECT_EQ(shells_.lines(shells_.sessionOf(*c.session)), c.lines);
    EXPECT_TRUE(window.cacheButton.Enabled());
    EXPECT_FALSE(window.processIsRunning_cache);
    EXPECT_TRUE(contains(window.cacheOutput.Text(), "Cache cleaned.")) << window.cacheOutput.Text();
  }
  // One sound for each finished clean, three in all.
  EXPECT_EQ(journal_.texts("sound").size(), 3U);
}

TEST_F(TasksTest, TheCleanEndsAtTheMarkersAnswerNotAtItsEcho) {
  shells_.onLine("echo 'Cache cleaning done.'")
      .output(50, std::string(kPrompt) + "echo 'Cache cleaning done.'\r\r\n")
      .output(100, "Cache cleaning done.\r\n" + std::string(kPrompt));
  mainWnd& window = openWindow();
  window.cache1.click();
  window.cacheButton.push();
  advance(75);
  EXPECT_TRUE(window.processIsRunning_cache) << "the echo of the marker command does not end it";
  advance(100);
  EXPECT_FALSE(window.processIsRunning_cache);
  EXPECT_TRUE(contains(window.cacheOutput.Text(), "\rCache cleaned.\r")) << window.cacheOutput.Text();
}

TEST_F(TasksTest, TheCacheOutputNeverShowsThePasswordOrThePrompt) {
  // The echo of the rm line contains the password and is followed by the prompt; the shown output
  // must keep only the deleted path and the end line.
  shells_.onLineStartingWith("echo 'pw' | sudo -S rm -r -v ~/Library")
      .output(50, "echo 'pw' | sudo -S rm -r -v ~/Library/Caches/*\r\r\n/Users/alice/Library/Caches/a\r\n" +
                      std::string(kPrompt));
  shells_.onLine("echo 'Cache cleaning done.'")
      .output(100, "Cache cleaning done.\r\n" + std::string(kPrompt));
  mainWnd& window = openWindow();
  // shellStart is the prompt captured when the session opened, trimmed of its trailing space; it
  // has to be known before the clean starts.
  ASSERT_EQ(window.shellStart, "[mac:~] alice%");
  window.cache1.click();
  window.cacheButton.push();
  advance(1000);
  const std::string& shown = window.cacheOutput.Text();
  EXPECT_FALSE(contains(shown, "'pw'")) << shown;
  EXPECT_FALSE(contains(shown, "alice%")) << shown;
  EXPECT_TRUE(contains(shown, "/Users/alice/Library/Caches/a")) << shown;
  EXPECT_TRUE(contains(shown, "\rCache cleaned.\r")) << shown;
}

// ---- the optimize chain

class ChainTest : public MaintenanceTest {
 protected:
  // Scripts every chain stage; permissionsEnd moves the repair's exit, so a test can keep it
  // silent long enough to reach the watchdog.
  void scriptStages(std::int64_t permissionsEnd = 300) {
    shells_.onExecute("echo 'pw' | sudo -S diskutil repairPermissions /")
        .output(100, "Started\r\n")
        .exit(permissionsEnd, 0);
    shells_.onExecute("echo 'pw' | sudo -S update_prebinding -root / -debug")
        .output(100, "dyld\r\n")
        .exit(200, 0);
    scriptAll();
    shells_.onLine("echo 'Cache cleaning done.'").output(100, "Cache cleaning done.\r\n");
  }
};

TEST_F(ChainTest, AChainOfNormalStagesEndsWithFiveRows) {
  scriptStages();
  mainWnd& window = openWindow();
  window.mW.Value(false);  // the chain runs all three scripts anyway
  window.chainButton.push();
  // The chain bar reads 10 at the start, 30 in stage 2, 80 during the clean and 90 at the end.
  EXPECT_EQ(window.chainBar.Value(), 10);
  EXPECT_EQ(chainRows(window), std::vector<std::string>{"statworking Repairing file permissions..."});
  advance(400);
  // The repair is stage 1 and exits at 300, so after 400 the update is stage 2; 400 later the
  // update has exited at 200 and the scripts are stage 3.
  EXPECT_EQ(window.chainStage, 2);
  EXPECT_EQ(window.chainBar.Value(), 30);
  advance(400);
  EXPECT_EQ(window.chainStage, 3);
  EXPECT_TRUE(window.mW.Value());
  advance(1000);
  EXPECT_EQ(chainRows(window), (std::vector<std::string>{
                                   "statdone Repairing file permissions...",
                                   "statdone Updating prebindings...",
                                   "statdone Running system maintenance scripts...",
                                   "statdone Cleaning system/application cache...",
                                   "statblue Optimization has completed, please restart your computer.",
                               }));
  EXPECT_FALSE(window.processIsRunning_chain);
  EXPECT_FALSE(window.chainBar.Visible());
  EXPECT_EQ(window.chainBar.Value(), 90);
  EXPECT_EQ(buttonCaptions(window), idleCaptions());
  EXPECT_FALSE(window.runningMaint) << "the Uninstall command is available again";
}

TEST_F(ChainTest, SilentPermissionsTimeOutAndTheChainGoesOn) {
  // The repair's output comes at 100, and output restarts the watchdog. It stays stage 1 after
  // 2000000 of silence and again after 2000000 more following the emitted line, but leaves after
  // another 700001, so the limit lies above 2000000 and at most 2700001 units after the last
  // output.
  scriptStages(100000000);  // the repair never ends
  mainWnd& window = openWindow();
  window.chainButton.push();
  advance(2000000);
  shells_.emit(shells_.sessionOf(window.permShell1), "still working\r\n");  // output restarts the watchdog
  advance(2000000);
  EXPECT_EQ(window.chainStage, 1);
  advance(700000 + 1);
  EXPECT_EQ(window.chainStage, 2);
  EXPECT_EQ(chainRows(window),
            (std::vector<std::string>{"staterror Repairing file permissions... (timed out)",
                                      "statworking Updating prebindings..."}));
}

TEST_F(ChainTest, StopDuringMaintenanceMarksTheStages) {
  scriptStages();
  // Daily is scripted again with output but no marker, so the maintenance stage never finishes on
  // its own.
  shells_.onExecute(script("daily")).output(100, "Removing old log files:\r\n");  // never ends
  mainWnd& window = openWindow();
  window.chainButton.push();
  advance(1000);
  ASSERT_EQ(window.chainStage, 3);
  // Stop marks the running stage skipped, adds a cancel row, writes the cancel line into the
  // maintenance output, resets chainStage to 0 and returns every button to idle.
  window.chainButton.push();  // Stop
  EXPECT_EQ(chainRows(window), (std::vector<std::string>{
                                   "statdone Repairing file permissions...",
                                   "statdone Updating prebindings...",
                                   "statskipped Running system maintenance scripts...",
                                   "staterror Optimization canceled...",
                               }));
  EXPECT_TRUE(contains(window.maintOutput.Text(), "Maintenance canceled."));
  EXPECT_EQ(buttonCaptions(window), idleCaptions());
  EXPECT_EQ(window.chainStage, 0);
}

TEST_F(ChainTest, StopDuringTheCleanLeavesItRunningWithoutAClosingRow) {
  scriptStages();
  // The clean's answer comes 50000 after the marker is sent, so at 2000 the chain is in stage 4
  // with the cache button busy.
  shells_.onLine("echo 'Cache cleaning done.'").output(50000, "Cache cleaning done.\r\n");
  mainWnd& window = openWindow();
  window.chainButton.push();
  advance(2000);
  ASSERT_EQ(window.chainStage, 4);
  EXPECT_EQ(window.cacheButton.Caption(), "Cleaning...");
  EXPECT_EQ(window.chainBar.Value(), 80);
  // Stop resets the chain button, but the clean keeps running; when it ends within the next 60000,
  // the last row is the cancel row, not the completion row.
  window.chainButton.push();
  EXPECT_EQ(window.chainButton.Caption(), "Optimize");
  EXPECT_TRUE(window.processIsRunning_cache);
  advance(60000);
  EXPECT_FALSE(window.processIsRunning_cache);
  EXPECT_EQ(chainRows(window).back(), "staterror Optimization canceled...");
}

}  // namespace
