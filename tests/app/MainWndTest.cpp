/*
 * Checks the main window and the windows and menus around it on a manual clock, over a temporary
 * startup volume whose SystemVersion plist setSystem rewrites. SetUp reports 10.4.11 and sets the
 * scheduling fields to the values of a fresh start, so each test opens the main window itself
 * through mainWnd::get and then works controls, menu items or timers. The tests cover the initial
 * control table, menu enabling, preferences, the About and uninstall sheets, the lock repaint
 * timer, the help document, shell prompt capture, login-agent registration and password masking on
 * the console; shells_ answers every shell the window starts.
 */
#include "app/App.h"
#include "app/Menus.h"
#include "app/aboutWnd.h"
#include "app/mainWnd.h"
#include "app/prefsWnd.h"
#include "app/uninstallWnd.h"
#include "platform/Console.h"
#include "platform/Menu.h"
#include "platform/testing/FakeShell.h"
#include "platform/testing/JournalRecorder.h"
#include "platform/testing/ManualLoop.h"
#include "platform/testing/TempFolder.h"
#include "schedule/Schedule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <string>
#include <vector>

namespace {

using platform::Control;
using platform::Journal;

// Builds a property list whose ProductVersion string is version, in the form the app reads from
// the volume.
std::string systemVersionPlist(const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\"><dict><key>ProductName</key><string>Mac OS X</string>"
         "<key>ProductVersion</key><string>" +
         version + "</string></dict></plist>\n";
}

class MainWndTest : public platform::testing::ManualLoopTest {
 protected:
  void SetUp() override {
    ManualLoopTest::SetUp();
    platform::setVolumeRoot(volume_.path());
    // Written before the App exists, so anything that reads the system version finds a plist from
    // the start.
    setSystem("10.4.11");
    app_ = std::make_unique<App>();
    app_->bundleName = "Varnolt 4.7.4.app";
    app_->version = "4.7.4";
    // writePrefOK is set to true for every test.
    app_->writePrefOK = true;
    // As a first start leaves them: next run today at 3:00, nothing run yet.
    app_->nextDate = platform::Date(2004, 2, 6, 3, 0, 0);
    app_->lastOpt = schedule::neverRun();
    app_->oldSch = "firstrun";
    app_->optType = "man";
  }
  void TearDown() override {
    platform::Windows::destroyAll();
    app_.reset();
    platform::MenuBar::instance().clear();
    platform::setVolumeRoot("/");
    ManualLoopTest::TearDown();
  }
  void setSystem(const std::string& version) {
    volume_.write("System/Library/CoreServices/SystemVersion.plist", systemVersionPlist(version));
  }
  bool enabled(const std::string& item) {
    // Items are enabled on demand, so the rules are run again before each read.
    platform::MenuBar::instance().enableItems();
    return platform::MenuBar::instance().item(item)->Enabled();
  }
  static std::vector<std::string> journal(const std::string& kind) {
    return platform::testing::JournalRecorder::texts(kind);
  }

  platform::testing::JournalRecorder journal_;
  platform::testing::TempFolder volume_;
  platform::testing::FakeShellScript shells_;  // no real process starts from these tests
  std::unique_ptr<App> app_;
};

// One row of the control table: the control's kind, the tab page, the parent's name (empty for
// none), the expected caption and the visibility.
struct Expected {
  const char* name;
  const char* kind;
  int page;  // tab page, -1 outside the panel (or in a group box)
  const char* parent;
  const char* caption;  // caption or text; nullptr when not checked
  bool visible;
};

TEST_F(MainWndTest, HasEveryControlInItsInitialState) {
  mainWnd& window = mainWnd::get();
  // The window is 702 by 423.
  EXPECT_EQ(window.Width(), 702);
  EXPECT_EQ(window.Height(), 423);
  // Controls in a group box have page -1 and the box as parent; progress bars and the RAM
  // suggestion start hidden.
  const std::vector<Expected> table{
      {"canvas1", "canvas", -1, "", nullptr, true},
      {"lockCanvas", "canvas", -1, "", nullptr, true},
      {"passStat", "staticText", -1, "", "Click the lock to authenticate.", true},
      {"helpButtonCanvas", "canvas", -1, "", nullptr, true},
      {"chainButton", "pushButton", 0, "TabPanel1", "Optimize", true},
      {"chainBar", "progressBar", 0, "TabPanel1", nullptr, false},
      {"prebindingOutput", "textField", 1, "TabPanel1", "*Restart needed after running this task", true},
      {"optButton", "pushButton", 1, "TabPanel1", "Update", true},
      {"ProgressBar1", "progressBar", 1, "TabPanel1", nullptr, false},
      {"maintOutput", "textField", 2, "TabPanel1", "", true},
      {"mD", "checkBox", 2, "TabPanel1", "Daily", true},
      {"maintButton", "pushButton", 2, "TabPanel1", "Run", true},
      {"permButton", "pushButton", 3, "TabPanel1", "Repair", true},
      {"permBar", "progressBar", 3, "TabPanel1", nullptr, false},
      {"cacheOutput", "textField", 4, "TabPanel1", "*Restart needed after running this task", true},
      {"cache3", "radioButton", 4, "TabPanel1", "Entire system", true},
      {"cacheButton", "pushButton", 4, "TabPanel1", "Clean", true},
      {"GroupBox3", "groupBox", 5, "TabPanel1", "Internet Connection Optimization", true},
      {"on", "radioButton", -1, "GroupBox3", "On", true},
      {"speed", "popupMenu", -1, "GroupBox1", nullptr, true},
      {"StaticText12", "staticText", -1, "GroupBox1", "Packet Delay:", true},
      {"delay", "textField", -1, "GroupBox1", "0", true},
      {"rfcCheckBox", "checkBox", -1, "GroupBox1", "RFC1323", true},
      {"StaticText17", "staticText", 5, "TabPanel1", "*Restart needed before changes will take effect", true},
      {"rOFF", "radioButton", -1, "GroupBox2", "Disabled", true},
      {"ramSuggest", "staticText", 6, "TabPanel1",
       "You appear to have less than 320MB of RAM.  Window Buffer Compression is recommended.", false},
      {"scheduleCache", "checkBox", 7, "TabPanel1", "Clean system/application cache", true},
      {"hour", "textField", 7, "TabPanel1", "3", true},
      {"minute", "textField", 7, "TabPanel1", "00", true},
      {"StaticText2", "staticText", 7, "TabPanel1", "No scheduled tasks appear to have run yet.", true},
      {"Separator1", "separator", 7, "TabPanel1", nullptr, true},
      {"LittleArrows5", "upDownArrows", 7, "TabPanel1", nullptr, true},
      {"versionShell1", "shell", -1, "", nullptr, true},
      {"schIntervalTimer", "timer", -1, "", nullptr, true},
  };
  for (const Expected& expected : table) {
    SCOPED_TRACE(expected.name);
    Control* control = window.control(expected.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kind(), expected.kind);
    EXPECT_EQ(control->page(), expected.page);
    // A control with no parent compares as an empty name.
    EXPECT_EQ(control->parent() ? control->parent()->name() : "", expected.parent);
    EXPECT_EQ(control->Visible(), expected.visible);
    if (expected.caption == nullptr) continue;
    std::vector<platform::Property> properties;
    // The caption is read through describe rather than a typed getter, so buttons, fields and
    // static texts share one check.
    control->describe(properties);
    std::string caption;
    // The last property named caption or text that holds a string wins; with none, caption stays
    // empty.
    for (const auto& property : properties) {
      if ((property.name == "caption" || property.name == "text") &&
          std::holds_alternative<std::string>(property.value)) {
        caption = std::get<std::string>(property.value);
      }
    }
    EXPECT_EQ(caption, expected.caption);
  }
  EXPECT_EQ(window.chainBox.ListCount(), 3);
  EXPECT_EQ(window.chainBox.Cell(0), "Welcome to Varnolt!");
  // All three maintenance boxes start ticked; of the cache radios, cache2 is on and cache1 is off.
  EXPECT_TRUE(window.mD.Value() && window.mW.Value() && window.mM.Value());
  EXPECT_TRUE(window.cache2.Value());
  EXPECT_FALSE(window.cache1.Value());
  EXPECT_EQ(window.speed.ListCount(), 10);
  EXPECT_EQ(window.interval.ListCount(), 4);
  EXPECT_FALSE(window.interval.Enabled());
  EXPECT_EQ(window.ampmPopupMenu.List(1), "PM");
  EXPECT_EQ(window.prebindingOutput.TextColor(), kDarkRed);
  EXPECT_EQ(window.permOutput.TextFont(), "Monaco");
  EXPECT_EQ(window.permOutput.TextSize(), 10);
  EXPECT_EQ(window.StaticText10.TextAlign(), platform::StaticText::AlignRight);
  EXPECT_TRUE(window.chainButton.Default());
  // The version shell waits 30000 ms, 30 s.
  EXPECT_EQ(window.versionShell1.TimeOut(), 30000);
  // 2700000 ms is 45 minutes.
  EXPECT_EQ(window.chainPermTimer.Period(), 2700000);
  EXPECT_EQ(window.Timer4.Mode(), platform::Timer::ModeOff);
  EXPECT_EQ(window.canvas1.Backdrop(), "vrnLogo4AquaPanTiger");
  EXPECT_EQ(window.lockCanvas.Backdrop(), "lockedunselected");
}

TEST_F(MainWndTest, ScheduledTaskBoxesFollowTheSettings) {
  // With schSys and schPerm set to 1, only scheduleOpt and schedulePerm come up ticked.
  app_->schSys = 1;
  app_->schPerm = 1;
  mainWnd& window = mainWnd::get();
  EXPECT_TRUE(window.scheduleOpt.Value());
  EXPECT_FALSE(window.scheduleMaint.Value());
  EXPECT_FALSE(window.scheduleCache.Value());
  EXPECT_TRUE(window.schedulePerm.Value());
}

TEST_F(MainWndTest, LogoFollowsTheSystemVersion) {
  // Set before any window opens, so the main, About and uninstall windows pick other backdrops
  // than they do for 10.4.11.
  setSystem("10.2.8");
  EXPECT_EQ(mainWnd::get().canvas1.Backdrop(), "vrnlogo4AquaJag");
  EXPECT_EQ(aboutWnd::get().Canvas1.Backdrop(), "vrnlogo4AquaJag");
  EXPECT_EQ(uninstallWnd::get().Canvas1.Backdrop(), "icon64Jag");
}

TEST_F(MainWndTest, MenusEnableByTheRules) {
  mainWnd& window = mainWnd::get();
  // With no task running, all of these items are enabled.
  for (const char* item : {"appleAbout", "filePrefs", "EditCut", "EditCopy", "EditPaste", "EditClear",
                           "appleUpdateCheck", "fileQuit", "fileUninstall"}) {
    EXPECT_TRUE(enabled(item)) << item;
  }
  EXPECT_FALSE(enabled("EditUndo"));
  EXPECT_FALSE(enabled("editSelectAll")) << "no Internet number field has been touched";

  // A running maintenance task disables Uninstall, and finishing enables it again.
  window.runningMaint = true;
  EXPECT_FALSE(enabled("fileUninstall"));
  window.runningMaint = false;
  EXPECT_TRUE(enabled("fileUninstall"));

  // Select All selects the whole text of the field touched last.
  window.down.Text("48000");
  // Select All follows the field marked as touched last; "48000" gives a selection from 0 with
  // length 5.
  window.downFocus = true;
  EXPECT_TRUE(enabled("editSelectAll"));
  EXPECT_TRUE(platform::MenuBar::instance().choose("editSelectAll"));
  EXPECT_EQ(window.down.SelStart(), 0);
  EXPECT_EQ(window.down.SelLength(), 5);

  // The items work when a sheet is in front of the main window, too.
  platform::MenuBar::instance().choose("appleAbout");
  ASSERT_NE(aboutWnd::existing(), nullptr);
  EXPECT_TRUE(enabled("fileUninstall"));
  EXPECT_TRUE(platform::MenuBar::instance().choose("fileUninstall"));
  EXPECT_NE(uninstallWnd::existing(), nullptr);
}

TEST_F(MainWndTest, PreferencesSaveAndCancel) {
  mainWnd::get();
  // Set after the main window opens, so the preferences window reads these values when it opens.
  app_->schRestart = 1;
  app_->autoVersion = 0;
  app_->dontRestartWarn = 0;
  platform::MenuBar::instance().choose("filePrefs");
  prefsWnd& prefs = *prefsWnd::existing();
  // The title is a single non-breaking space.
  EXPECT_EQ(prefs.Title(), "\u00A0");
  EXPECT_TRUE(prefs.CheckBox1.Value());
  EXPECT_FALSE(prefs.CheckBox3.Value());
  EXPECT_FALSE(prefs.restartWarningBox.Value());
  prefs.CheckBox3.click();
  // Cancel throws away the CheckBox3 click: autoVersion stays 0 and schRestart stays 1.
  prefs.PushButton1.push();  // Cancel
  EXPECT_EQ(prefsWnd::existing(), nullptr);
  EXPECT_EQ(app_->autoVersion, 0);
  EXPECT_EQ(app_->schRestart, 1);

  prefsWnd& again = prefsWnd::get();
  again.CheckBox1.click();
  // Unticking CheckBox1 and saving writes schRestart 0; the other two settings stay 0.
  again.ok.push();  // Save, everything unticked
  EXPECT_EQ(app_->schRestart, 0);
  EXPECT_EQ(app_->autoVersion, 0);
  EXPECT_EQ(app_->dontRestartWarn, 0);
}

TEST_F(MainWndTest, AboutShowsTheVersionAndTheLink) {
  mainWnd::get();
  aboutWnd& about = aboutWnd::get();
  EXPECT_EQ(about.StaticText2.Text(), "Version 4.7.4");
  // Drawing happens only when painted, so the link text exists only after settle.
  settle();  // shown windows are painted
  // The link is one run of text: blue, underlined, size 12, at y 10.
  ASSERT_EQ(about.Canvas2.drawing().size(), 1U);
  EXPECT_EQ(about.Canvas2.drawing()[0].color, (platform::Color{0, 0, 255}));
  EXPECT_TRUE(about.Canvas2.drawing()[0].underline);
  EXPECT_EQ(about.Canvas2.drawing()[0].textSize, 12);
  EXPECT_EQ(about.Canvas2.drawing()[0].y, 10);

  about.Canvas2.mouseEnter(1, 1);
  // The click at (20, 145) lands on the link canvas and the window stays open.
  EXPECT_EQ(about.mouseDownAt(20, 145), &about.Canvas2);
  EXPECT_NE(aboutWnd::existing(), nullptr) << "the link opens the site, the window stays";
  about.Canvas2.mouseExit(1, 1);
  about.mouseDownAt(300, 20);  // elsewhere: closes
  EXPECT_EQ(aboutWnd::existing(), nullptr);
  // Entering the link sets cursor resource 128 and leaving it restores the arrow; one url is
  // opened.
  EXPECT_EQ(journal("cursor"), (std::vector<std::string>{"resource:128", "arrow"}));
  EXPECT_EQ(journal("url").size(), 1U);
}

TEST_F(MainWndTest, UninstallCommandShowsOneNotice) {
  mainWnd::get();
  platform::MenuBar::instance().choose("fileUninstall");
  // Choosing the item twice still leaves exactly one uninstall sheet.
  platform::MenuBar::instance().choose("fileUninstall");
  int notices = 0;
  for (platform::Window* window : platform::Windows::all()) notices += window->name() == "uninstallWnd";
  EXPECT_EQ(notices, 1);
  uninstallWnd& notice = *uninstallWnd::existing();
  EXPECT_EQ(notice.Title(), "Untitled");
  EXPECT_EQ(notice.kind(), platform::WindowKind::Sheet);
  notice.ok.push();
  EXPECT_EQ(uninstallWnd::existing(), nullptr);
}

TEST_F(MainWndTest, LockAreaIsRepaintedTenTimesInTheFirstSecondAndAHalf) {
  mainWnd& window = mainWnd::get();
  const int atOpen = window.lockCanvas.refreshCount();
  advance(1500);
  // Ten timer ticks within 1500 ms, plus one paint after the window is shown, make 11.
  EXPECT_EQ(window.lockCanvas.refreshCount() - atOpen, 10 + 1) << "ten ticks, and the paint after showing";
  EXPECT_EQ(window.refreshTimerIndex, 10);
  advance(150);
  // 150 ms later Timer3 is off, and 3000 ms more add no repaint.
  EXPECT_EQ(window.Timer3.Mode(), platform::Timer::ModeOff);
  advance(3000);
  EXPECT_EQ(window.lockCanvas.refreshCount() - atOpen, 11);
  EXPECT_TRUE(window.windowHasPainted);
}

TEST_F(MainWndTest, HelpButtonOpensTheHelpDocumentOrSaysItIsMissing) {
  mainWnd& window = mainWnd::get();
  // The help document is looked up beside the running program, in the bundle
  // named bundleName: give this test program one.
  const std::string bundle = "HelpTest-" + std::to_string(::getpid()) + ".app";
  const platform::FolderItem resources =
      platform::applicationFolder().Child(bundle).Child("Contents").Child("Resources");
  ASSERT_TRUE(platform::createFolders(resources.Child("Quick Help.rtfd").POSIXPath()));
  app_->bundleName = bundle;
  window.helpButtonCanvas.mouseDown(5, 5);
  // The pressed look shows at once and goes back to the normal button after 250 ms.
  EXPECT_EQ(window.helpButtonCanvas.Backdrop(), "helpButtonPressed");
  EXPECT_EQ(journal("document"), std::vector<std::string>{resources.Child("Quick Help.rtfd").POSIXPath()});
  advance(250);
  EXPECT_EQ(window.helpButtonCanvas.Backdrop(), "helpButton");
  std::filesystem::remove_all(platform::applicationFolder().Child(bundle).POSIXPath());

  // With the bundle gone, the help document cannot be opened; answer 0 dismisses the message that
  // says so.
  platform::headlessPresenter()->scriptAnswer(0);
  window.helpButtonCanvas.mouseDown(5, 5);
  EXPECT_EQ(journal("message"),
            std::vector<std::string>{"Sorry, there was an error openning the Quick-Help file.  "
                                     "Please see the included ReadMe file."});
}

TEST_F(MainWndTest, TheIdleCacheShellsPromptIsCapturedOnce) {
  // Every tcsh gets its prompt 50 ms after it starts.
  shells_.onExecute("tcsh").output(50, "[mac:~] alice% ");
  mainWnd& window = mainWnd::get();
  for (platform::WindowShell* shell : {&window.cacheShell1, &window.cacheShell2, &window.cacheShell3,
                                       &window.maintShell1, &window.maintShell2, &window.maintShell3}) {
    // Each of the six cache and maintenance shells ran nothing but tcsh.
    EXPECT_EQ(shells_.commands(shells_.sessionOf(*shell)), std::vector<std::string>{"tcsh"}) << shell->name();
  }
  advance(100);
  EXPECT_TRUE(window.gotShellStart);
  // By 100 ms the first prompt is kept without its trailing space.
  EXPECT_EQ(window.shellStart, "[mac:~] alice%");
  // A later, different prompt leaves shellStart unchanged.
  shells_.emit(shells_.sessionOf(window.cacheShell1), "[mac:~/Library] alice% ");
  settle();
  EXPECT_EQ(window.shellStart, "[mac:~] alice%") << "captured once per window";
  // Eight console chunks: seven prompts and the emitted one.
  EXPECT_EQ(journal("console").size(), 8U)
      << "every chunk of every session goes to the console: seven prompts "
         "(cache, maintenance and version shells) and the emitted chunk";
}

TEST_F(MainWndTest, TheAgentIsRegisteredWhileAFeatureNeedsIt) {
  mainWnd& window = mainWnd::get();
  const auto toolRuns = [&] {
    std::vector<std::string> runs;
    for (const std::string& command : shells_.commands()) {
      if (command.find("/autolaunchedit ") != std::string::npos) runs.push_back(command);
    }
    return runs;
  };
  // With nothing needing the agent, one run of the tool removes it.
  window.checkUseLogin();
  ASSERT_EQ(toolRuns().size(), 1U) << "nothing needs the agent: one removal";
  EXPECT_NE(toolRuns()[0].find(" remove '"), std::string::npos);

  struct Case {
    const char* what;
    std::function<void()> turnOn;
  };
  const std::vector<Case> cases{
      {"a scheduled task", [&] { window.scheduleMaint.Value(true); }},
      {"Internet tuning", [&] { app_->NEToptOn = 1; }},
      {"process priorities", [&] { app_->priON = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window.scheduleMaint.Value(false);
    app_->NEToptOn = 0;
    app_->priON = 0;
    c.turnOn();
    // Counted before the call, so only this call's runs are compared.
    const std::size_t before = toolRuns().size();
    window.checkUseLogin();
    const auto runs = toolRuns();
    // Any one feature makes the call run the tool 29 more times, the last one adding the agent.
    ASSERT_EQ(runs.size() - before, 29U);
    EXPECT_NE(runs.back().find(" add '"), std::string::npos);
  }
}

TEST_F(MainWndTest, ThePasswordNeverReachesTheConsole) {
  // Both the shell-quoted form and the plain form of keychainPass are replaced by eight asterisks,
  // whatever the password's length: here twelve characters become eight.
  app_->keychainPass = "it's s3cret!";
  platform::WriteToConsole("echo 'it'\\''s s3cret'\\!'' | sudo -S rm -r -v ~/Library/Caches/*\r\r\n");
  platform::WriteToConsole("typed it's s3cret! again");
  EXPECT_EQ(journal("console"),
            (std::vector<std::string>{"echo '********' | sudo -S rm -r -v ~/Library/Caches/*\r\r\n",
                                      "typed ******** again"}));
}

}  // namespace
