/*
 * Drives the schedule controls of the main window through the shared window fixture: the hour and
 * minute steppers, the time fields filled from the next run, the interval a first start offers,
 * the task boxes that add or remove the login agent, and the last-run line. Each test seeds
 * settings on app_ before opening the window, because the window reads them as it opens. It then
 * checks the fields, the app_ settings, the recorded login tool runs and the journal.
 */
#include "app/App.h"
#include "app/mainWnd.h"
#include "app/passWnd.h"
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

using platform::Date;

class ScheduleTabTest : public testsupport::MainWindowFixture {
 protected:
  /// Opens the main window and lets it paint, as it does on screen.
  mainWnd& openWindow() {
    mainWnd& window = mainWnd::get();
    // settle() lets the queued opening work run, so assertions see the painted state; the test of
    // boxes ticked before the paint skips it on purpose.
    settle();
    return window;
  }
};

TEST_F(ScheduleTabTest, SteppersWrapAndPadTheTimeFields) {
  mainWnd& window = openWindow();
  struct Case {
    platform::EditField& field;
    platform::UpDownArrows& arrows;
    std::string before;
    bool up;
    std::string after;
  };
  // Each case sets the field, presses one arrow once and checks the text: the hour wraps between
  // 12 and 1 with no padding, while the minute wraps between 59 and 00 and is padded to two
  // digits, so 8 up gives 09 and 10 down gives 09.
  const std::vector<Case> cases{
      {window.hour, window.LittleArrows4, "12", true, "1"},
      {window.hour, window.LittleArrows4, "1", false, "12"},
      {window.hour, window.LittleArrows4, "3", true, "4"},
      {window.hour, window.LittleArrows4, "11", false, "10"},
      {window.minute, window.LittleArrows5, "59", true, "00"},
      {window.minute, window.LittleArrows5, "00", false, "59"},
      {window.minute, window.LittleArrows5, "8", true, "09"},
      {window.minute, window.LittleArrows5, "10", false, "09"},
      {window.minute, window.LittleArrows5, "30", true, "31"},
  };
  for (const Case& c : cases) {
    c.field.Text(c.before);
    if (c.up) {
      c.arrows.pressUp();
    } else {
      c.arrows.pressDown();
    }
    EXPECT_EQ(c.field.Text(), c.after) << c.before << (c.up ? " up" : " down");
  }
  // A typed hour of 0 is rewritten at once to 12, so the field keeps to the 1 to 12 range.
  window.hour.Text("0");
  EXPECT_EQ(window.hour.Text(), "12") << "a typed 0 becomes 12";
}

TEST_F(ScheduleTabTest, TheTimeFieldsShowTheNextRunOnATwelveHourClock) {
  // A next run at 15:05 shows as hour 3, with the AM/PM menu at index 1 for the afternoon, and
  // minute 5 left unpadded.
  app_->nextDate = Date(2004, 2, 6, 15, 5, 0);
  mainWnd& window = openWindow();
  EXPECT_EQ(window.hour.Text(), "3");
  EXPECT_EQ(window.ampmPopupMenu.ListIndex(), 1);
  EXPECT_EQ(window.minute.Text(), "5") << "one digit until a stepper pads it";
}

TEST_F(ScheduleTabTest, AFirstStartWhileAuthenticatedOffersBiWeeklyAtThreeAM) {
  app_->firstRun = true;
  app_->authenticated = true;
  mainWnd& window = openWindow();
  EXPECT_EQ(window.interval.Text(), "Bi-Weekly");
  EXPECT_TRUE(window.interval.Enabled());
  EXPECT_EQ(window.hour.Text(), "3");
  EXPECT_EQ(window.minute.Text(), "00");
  EXPECT_EQ(window.ampmPopupMenu.Text(), "AM");
  EXPECT_EQ(window.StaticText2.Text(), "No scheduled tasks appear to have run yet.");
  // With no task box ticked, the pass that runs half a second after opening disables the interval
  // that the first-start defaults had enabled.
  advance(500);
  EXPECT_FALSE(window.interval.Enabled()) << "half a second later only a ticked task enables the controls";
}

// Unauthenticated, ticking a task sets both schPerm and useSchedule, enables the time fields and
// runs the login tool to add the agent, then opens the password window with its automatic option
// chosen.
TEST_F(ScheduleTabTest, TickingATaskUnauthenticatedRegistersTheAgentAndCancelUndoesIt) {
  mainWnd& window = openWindow();
  window.schedulePerm.click();
  EXPECT_EQ(app_->schPerm, 1);
  EXPECT_EQ(app_->useSchedule, 1);
  EXPECT_TRUE(window.hour.Enabled());
  ASSERT_EQ(loginToolRuns().size(), 29U);
  EXPECT_NE(loginToolRuns().back().find(" add "), std::string::npos);
  ASSERT_NE(passWnd::existing(), nullptr);
  EXPECT_TRUE(passWnd::existing()->autoRadio);

  // Cancel undoes the whole tick: the box, both settings and the enabled fields revert, and one
  // more login tool run removes the agent.
  passWnd::existing()->cancel.push();
  EXPECT_FALSE(window.schedulePerm.Value());
  EXPECT_EQ(app_->schPerm, 0);
  EXPECT_EQ(app_->useSchedule, 0);
  EXPECT_FALSE(window.hour.Enabled());
  ASSERT_EQ(loginToolRuns().size(), 30U);
  EXPECT_NE(loginToolRuns().back().find(" remove '"), std::string::npos);
}

// With network tuning on, the agent also serves the tuning, so unticking the only task clears the
// schedule settings, but the last login tool run is still an add; being authenticated, no password
// window opens.
TEST_F(ScheduleTabTest, UntickingTheLastTaskWhileTuningIsOnKeepsTheAgent) {
  app_->authenticated = true;
  app_->NEToptOn = 1;
  mainWnd& window = openWindow();
  window.scheduleCache.click();
  EXPECT_EQ(app_->schCache, 1);
  window.scheduleCache.click();
  EXPECT_EQ(app_->schCache, 0);
  EXPECT_EQ(app_->useSchedule, 0);
  EXPECT_FALSE(window.interval.Enabled());
  EXPECT_NE(loginToolRuns().back().find(" add "), std::string::npos) << "the agent is still needed";
  EXPECT_EQ(passWnd::existing(), nullptr);
}

TEST_F(ScheduleTabTest, BoxesTickedFromTheSettingsBeforeThePaintHaveNoSideEffects) {
  app_->schSys = 1;
  app_->schMaint = 1;
  // mainWnd::get() without settle() exposes the state right after opening: boxes ticked from the
  // stored settings show as ticked but run no login tool and open no password window.
  mainWnd& window = mainWnd::get();
  EXPECT_TRUE(window.scheduleOpt.Value());
  EXPECT_TRUE(loginToolRuns().empty());
  EXPECT_EQ(passWnd::existing(), nullptr);
  EXPECT_FALSE(window.hour.Enabled()) << "the opening checks the boxes before it ticks them";
  advance(500);
  EXPECT_TRUE(window.hour.Enabled()) << "half a second later a ticked task enables the schedule controls";
}

TEST_F(ScheduleTabTest, TheLastRunLineAndTheNextRunWrittenOnQuit) {
  app_->lastOpt = Date(2004, 2, 2, 3, 0, 40);
  app_->hasBeenOptBool = 1;
  app_->oldSch = "weekly";
  app_->authenticated = true;
  mainWnd& window = openWindow();
  EXPECT_EQ(window.StaticText2.Text(), "Last task completed Monday, February 2, 2004 at 3:00 AM.");
  EXPECT_EQ(window.interval.Text(), "Weekly");

  // Drives the quit path by hand: setNewSch copies the chosen interval into newSch, and
  // setNextDate stores the next weekly run at 3:00 AM with the seconds dropped, then logs it to
  // the console journal.
  window.setNewSch();
  window.setNextDate();
  EXPECT_EQ(app_->newSch, "weekly");
  EXPECT_EQ(app_->nextDate, Date(2004, 2, 9, 3, 0, 0));
  EXPECT_EQ(journal_.texts("console").back(),
            "Next VRN execution scheduled for Monday, February 9, 2004 at 3:00 AM");

  // optDone given a default Date records the manual clock's time, Friday at 10:00 AM, as lastOpt,
  // rewrites the last-run line and plays one sound.
  window.optDone(Date());
  EXPECT_EQ(app_->lastOpt, Date(2004, 2, 6, 10, 0, 0));
  EXPECT_EQ(window.StaticText2.Text(), "Last task completed Friday, February 6, 2004 at 10:00 AM.");
  EXPECT_EQ(journal_.texts("sound"), std::vector<std::string>{"168"});
}

}  // namespace
