// The Internet and Memory tabs, driven through their controls.
#include "app/App.h"
#include "app/mainWnd.h"
#include "app/passWnd.h"
#include "app/rangeErrorWnd.h"
#include "platform/Files.h"
#include "platform/Menu.h"
#include "platform/testing/FakeShell.h"
#include "platform/testing/JournalRecorder.h"
#include "platform/testing/ManualLoop.h"
#include "platform/testing/TempFolder.h"
#include "schedule/Schedule.h"
#include "tests/app/MainWindowFixture.h"
#include "tuning/Tuning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TuningTabsTest : public testsupport::MainWindowFixture {
 protected:
  // Every tuning test starts authenticated, with a stored speed of 112 and manual values of 48000
  // down and up, so a test can tell preset values from manual ones.
  void SetUp() override {
    MainWindowFixture::SetUp();
    app_->authenticated = true;
    app_->NEToptSpeed = 112;
    app_->NETmanDown = 48000;
    app_->NETmanUp = 48000;
    app_->NETmanRFC = 1;
  }
  mainWnd& openWindow() {
    mainWnd& window = mainWnd::get();
    settle();
    return window;
  }
};

TEST_F(TuningTabsTest, TurningTuningOnAsksForThePasswordAndRegistersTheAgent) {
  app_->authenticated = false;
  mainWnd& window = openWindow();
  // Opening with tuning off shows Off, disables the speed menu and leaves the login item alone.
  EXPECT_TRUE(window.off.Value());
  EXPECT_FALSE(window.speed.Enabled());
  EXPECT_TRUE(loginToolRuns().empty()) << "opening leaves the login item alone";

  // Unauthenticated, On opens the password window with the network auto option chosen, and Cancel
  // leaves tuning off.
  window.on.click();
  ASSERT_NE(passWnd::existing(), nullptr);
  EXPECT_TRUE(passWnd::existing()->NETautoRadio);
  passWnd::existing()->cancel.push();
  EXPECT_TRUE(window.off.Value()) << "cancelling leaves tuning off";
  EXPECT_EQ(app_->NEToptOn, 0);

  app_->authenticated = true;
  // Authenticated, On turns tuning on in auto mode, which enables the speed menu and keeps the
  // manual fields disabled.
  window.on.click();
  EXPECT_EQ(app_->NEToptOn, 1);
  EXPECT_TRUE(window.NETauto.Value());
  EXPECT_TRUE(window.speed.Enabled());
  EXPECT_FALSE(window.down.Enabled());
  // The count holds one run from the removal after the earlier cancel plus the registration runs.
  EXPECT_EQ(loginToolRuns().size(), 1U + 29U) << "the removal of the cancel, then the registration";
}

TEST_F(TuningTabsTest, PresetsFillTheFieldsAndTheSettings) {
  app_->NEToptOn = 1;
  mainWnd& window = openWindow();
  // Opening fills the fields from the 112 preset, so 36000 replaces the stored manual 48000.
  EXPECT_EQ(window.speed.Text(), "112 Kbps Dual ISDN/IDSL");
  EXPECT_EQ(window.down.Text(), "36000") << "the preset fills the fields every time the window opens";
  // Choosing row 8 writes that preset's values and speed into app_ with no range check, which is
  // why 224360, above the 65536 field limit, opens no error window.
  window.speed.chooseRow(8);  // Satellite
  EXPECT_EQ(app_->NETmanDown, 224360);
  EXPECT_EQ(app_->NETmanUp, 32768);
  EXPECT_EQ(app_->NETmanDelay, 0);
  EXPECT_EQ(app_->NETmanRFC, 0);
  EXPECT_EQ(app_->NEToptSpeed, 400);
  EXPECT_EQ(rangeErrorWnd::existing(), nullptr) << "presets are not range-checked";
}

TEST_F(TuningTabsTest, AnUnknownStoredSpeedSelectsNoRowAndKeepsTheManualValues) {
  app_->NEToptOn = 1;
  // Speed 3 matches no preset row: the menu index is -1, and the stored manual 48000 stays in the
  // field.
  app_->NEToptSpeed = 3;
  mainWnd& window = openWindow();
  EXPECT_EQ(window.speed.ListIndex(), -1);
  EXPECT_EQ(window.down.Text(), "48000");
}

TEST_F(TuningTabsTest, ManualValuesAreCheckedAsTheyAreTyped) {
  app_->NEToptOn = 1;
  app_->NEToptType = 1;
  mainWnd& window = openWindow();
  EXPECT_TRUE(window.NETman.Value());
  struct Case {
    platform::EditField* field;
    std::string typed;
    bool rejected;
    std::string shown;
  };
  // Down and up accept 65536 but refuse 65537, 0 and non-digits, and delay accepts 1 but refuses
  // 2. A refusal opens the range error window and brings back 36000 or 0 rather than the value
  // accepted just before. Each error is dismissed before the next case.
  const std::vector<Case> cases{
      {&window.down, "65536", false, "65536"}, {&window.down, "65537", true, "36000"},
      {&window.down, "0", true, "36000"},      {&window.up, "abc", true, "36000"},
      {&window.delay, "1", false, "1"},        {&window.delay, "2", true, "0"},
  };
  for (const Case& c : cases) {
    c.field->Text(c.typed);  // the whole text replaced at once
    EXPECT_EQ(rangeErrorWnd::existing() != nullptr, c.rejected) << c.field->name() << " " << c.typed;
    EXPECT_EQ(c.field->Text(), c.shown) << c.typed;
    if (rangeErrorWnd* error = rangeErrorWnd::existing()) error->PushButton1.push();
  }
  EXPECT_EQ(app_->NETmanDown, 36000);
  EXPECT_EQ(app_->NETmanDelay, 0);

  // A value above the limit is refused when its fifth digit is typed, not before.
  window.down.select(0, window.down.length());
  window.down.typeText("6553");
  EXPECT_EQ(rangeErrorWnd::existing(), nullptr);
  window.down.typeText("9");
  EXPECT_NE(rangeErrorWnd::existing(), nullptr);
  // Five beeps: one for each of the four refused cases and one for the refused fifth digit.
  EXPECT_EQ(journal_.texts("beep").size(), 5U);
  rangeErrorWnd::existing()->PushButton1.push();

  // Deleting the whole text of a buffer field is refused at once.
  window.up.select(0, window.up.length());
  window.up.Clear();
  EXPECT_NE(rangeErrorWnd::existing(), nullptr);
  EXPECT_EQ(window.up.Text(), "36000");
}

TEST_F(TuningTabsTest, SelectAllFollowsTheFieldTouchedLast) {
  app_->NEToptOn = 1;
  app_->NEToptType = 1;
  mainWnd& window = openWindow();
  platform::MenuBar& menus = platform::MenuBar::instance();
  menus.enableItems();
  // Select All starts disabled because the fields filled at opening do not count as touched.
  EXPECT_FALSE(menus.item("editSelectAll")->Enabled()) << "filling the fields at opening does not count";
  // Touching up makes it the target, so Select All selects its five characters and sets only
  // upFocus.
  window.up.select(1, 0);
  EXPECT_TRUE(menus.choose("editSelectAll"));
  EXPECT_EQ(window.up.SelLength(), 5);
  EXPECT_TRUE(window.upFocus && !window.downFocus && !window.delayFocus);
}

TEST_F(TuningTabsTest, SwitchingTuningOffLetsTheScheduleDecideAboutTheAgent) {
  app_->NEToptOn = 1;
  mainWnd& window = openWindow();
  // With tuning off and no task ticked, the schedule drops the agent: the one login tool run is a
  // remove, and GroupBox1 is disabled.
  window.off.click();
  EXPECT_EQ(app_->NEToptOn, 0);
  EXPECT_FALSE(window.GroupBox1.Enabled());
  ASSERT_EQ(loginToolRuns().size(), 1U);
  EXPECT_NE(loginToolRuns()[0].find(" remove "), std::string::npos);
}

// ---- the Memory tab

constexpr const char* kWindowServer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Depth</key>\n"
    "\t<integer>32</integer>\n</dict>\n</plist>\n";

class MemoryTabTest : public TuningTabsTest {
 protected:
  // Writes the window server plist into the temp volume and answers every cat command; refreshCat
  // must be called after each change to the file so that the scripted cat output matches what the
  // file holds.
  void SetUp() override {
    TuningTabsTest::SetUp();
    file_ = volume_.write("Library/Preferences/com.apple.windowserver.plist", kWindowServer);
    // The tab reads the file through `cat`; answer with what the file holds.
    shells_.onExecuteMatching([](const std::string& command) { return command.starts_with("cat "); });
    refreshCat();
  }
  void refreshCat() {
    shells_.onExecute(std::string("cat ") + tuning::kWindowServerPreferences)
        .output(*platform::readFile(file_));
  }
  std::string file_;
};

TEST_F(MemoryTabTest, EnablingInsertsTheDictionaryOnceAndDisablingRestoresTheFile) {
  mainWnd& window = openWindow();
  EXPECT_TRUE(window.rOFF.Value());
  EXPECT_EQ(*platform::readFile(file_), kWindowServer)
      << "opening with compression off writes the file unchanged";
  // rON rewrites the file through tuning::withCompression; refreshCat lets the tab read the
  // enabled text before rOFF restores the original.
  window.rON.click();
  const std::string enabled = *platform::readFile(file_);
  EXPECT_EQ(enabled, tuning::withCompression(kWindowServer));
  refreshCat();
  window.rOFF.click();
  EXPECT_EQ(*platform::readFile(file_), kWindowServer);

  // Opening again on an enabled file selects "Enabled" and inserts nothing more.
  platform::Windows::destroyAll();
  ASSERT_TRUE(platform::writeFileAtomically(file_, enabled));
  refreshCat();
  mainWnd& again = openWindow();
  EXPECT_TRUE(again.rON.Value());
  EXPECT_EQ(*platform::readFile(file_), enabled);
}

TEST_F(MemoryTabTest, TheRecommendationShowsBelow320Megabytes) {
  struct Case {
    std::string memsize;
    bool shown;
  };
  // hw.memsize is in bytes: 334495744 is 319 × 1048576, below 320 MiB, so the suggestion shows;
  // 335544320 is exactly 320 × 1048576 and hides it; and 0 shows it.
  for (const Case& c : std::vector<Case>{{"334495744", true}, {"335544320", false}, {"0", true}}) {
    volume_.write("private/var/db/kernel.sim", "hw.memsize=" + c.memsize + "\n");
    mainWnd& window = openWindow();
    EXPECT_EQ(window.ramSuggest.Visible(), c.shown) << c.memsize;
    platform::Windows::destroyAll();
  }
}

}  // namespace
