/*
 * Tests the schedule helpers. They convert between a twelve-hour hour field with an AM/PM row and
 * a stored 24-hour hour, step a date by an interval keyword, and recognise the never-run sentinel.
 * They also compute the next run for the main application and for the agent, and decide whether a
 * run is due. Plain TEST cases use fixed dates only. The ManualLoopTest cases read the current
 * moment from a manual clock, which the fixture's comment places at 10:00 on Friday 6 February
 * 2004; one of them moves that clock across midnight.
 */
#include "platform/testing/ManualLoop.h"
#include "schedule/Schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Date;

// Formats a Date zero-padded as "YYYY-MM-DD hh:mm:ss", seconds included, so a whole date is
// checked in one string comparison; for four-digit years the 19 characters and terminator fit the
// buffer.
std::string text(const Date& date) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", date.Year(), date.Month(), date.Day(),
                date.Hour(), date.Minute(), date.Second());
  return buffer;
}

// Fixture for the cases whose result depends on "now", which comes from the manual clock rather
// than the system time.
class ScheduleTest : public platform::testing::ManualLoopTest {};  // now: Friday 6 February 2004, 10:00

// The cases trace the twelve-hour rule: "12" in row 0 gives 0 and "12" in row 1 gives 12, while
// other hours in row 1 gain 12 (11 gives 23, 3 gives 15); a leading zero is accepted ("07" gives
// 7), and empty or non-numeric text gives 0 in row 0 and 12 in row 1.
TEST(Schedule, TwelveHourFieldsGiveTheStoredHour) {
  struct Case {
    std::string field;
    int ampmRow;
    int hour;
  };
  for (const Case& c : std::vector<Case>{{"12", 0, 0},
                                         {"12", 1, 12},
                                         {"11", 1, 23},
                                         {"1", 0, 1},
                                         {"07", 0, 7},
                                         {"3", 1, 15},
                                         {"", 0, 0},
                                         {"x", 1, 12}}) {
    // The field text and the row are streamed so that a failing case names itself.
    EXPECT_EQ(schedule::storedHour(c.field, c.ampmRow), c.hour) << c.field << " row " << c.ampmRow;
  }
}

// The inverse of storedHour: hour 0 shows as "12" in row 0, 12 as "12" in row 1, 15 as "3" in row
// 1, and the hour text has no leading zero.
TEST(Schedule, StoredHoursShowOnATwelveHourClock) {
  struct Case {
    int hour;
    int ampmRow;
    std::string field;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0, "12"}, {1, 0, "1"}, {11, 0, "11"}, {12, 1, "12"}, {15, 1, "3"}, {23, 1, "11"}}) {
    // Only the hour of the date matters here; the day is fixed.
    const schedule::ClockFace face = schedule::clockFace(Date(2004, 2, 6, c.hour, 0, 0));
    EXPECT_EQ(face.ampmRow, c.ampmRow) << c.hour;
    EXPECT_EQ(face.hour, c.field) << c.hour;
  }
}

// Months are added by letting the day overflow: 31 January 2005 plus a month is 31 February, which
// carries over February's 28 days to 3 March, while 2004's 29 days give 2 March; biWeekly adds 14
// days across a year end, and an unknown keyword, a wrong case ("Weekly") or empty text leaves the
// date as it was.
TEST(Schedule, IntervalsAddDaysOrMonthsWithCalendarCarrying) {
  struct Case {
    Date base;
    std::string keyword;
    std::string next;
  };
  const std::vector<Case> cases{
      {Date(2005, 1, 31, 3), "monthly", "2005-03-03 03:00:00"},
      {Date(2004, 1, 31, 3), "monthly", "2004-03-02 03:00:00"},
      {Date(2004, 12, 25, 3), "biWeekly", "2005-01-08 03:00:00"},
      {Date(2004, 2, 2, 3), "weekly", "2004-02-09 03:00:00"},
      {Date(2004, 11, 15, 3), "biMonthly", "2005-01-15 03:00:00"},
      {Date(2004, 2, 2, 3), "firstrun", "2004-02-02 03:00:00"},
      {Date(2004, 2, 2, 3), "Weekly", "2004-02-02 03:00:00"},
      {Date(2004, 2, 2, 3), "", "2004-02-02 03:00:00"},
  };
  for (const Case& c : cases) {
    Date date = c.base;
    // stepByKeyword changes the date in place, hence the copy of the case's base.
    schedule::stepByKeyword(date, c.keyword);
    EXPECT_EQ(text(date), c.next) << c.keyword;
  }
  // intervalKeyword maps a row to its keyword and gives empty text for -1; intervalRow maps back,
  // here biMonthly to row 3.
  EXPECT_EQ(schedule::intervalKeyword(1), "biWeekly");
  EXPECT_EQ(schedule::intervalKeyword(-1), "");
  EXPECT_EQ(schedule::intervalRow("biMonthly"), 3);
}

// Year, month, day, hour and minute must all be 1; the second is not looked at, so second 42 still
// counts, but any one of the five fields differing does not.
TEST(Schedule, OnlyAllFiveFieldsAtOneAreTheNeverRunSentinel) {
  EXPECT_TRUE(schedule::isNeverRun(schedule::neverRun()));
  EXPECT_TRUE(schedule::isNeverRun(Date(1, 1, 1, 1, 1, 42)));
  EXPECT_FALSE(schedule::isNeverRun(Date(1, 1, 1, 1, 2)));
  EXPECT_FALSE(schedule::isNeverRun(Date(2004, 1, 1, 1, 1)));
}

// nextRunFromTab counts from the last run when its first argument is true, and from today
// otherwise: Monday 2 February plus a week gives Monday 9 February at the tab's 3:00, with the
// last run's 40 seconds dropped.
TEST_F(ScheduleTest, TheMainApplicationCountsFromTheLastRunOrFromToday) {
  // Weekly, last run Monday 2 February 2004 at 03:00:40, tab at 3:00 AM, written on Friday the 6th.
  const Date lastOpt(2004, 2, 2, 3, 0, 40);
  // The arguments, as used in this test, are the has-run flag, the last run, the hour and minute
  // fields, the AM/PM row and the interval row.
  EXPECT_EQ(text(schedule::nextRunFromTab(true, lastOpt, "3", "00", 0, 0)), "2004-02-09 03:00:00");
  EXPECT_EQ(text(lastOpt), "2004-02-02 03:00:40") << "the last run itself is not changed";
  // Nothing has run yet: today at the chosen time plus one interval.
  EXPECT_EQ(text(schedule::nextRunFromTab(false, schedule::neverRun(), "3", "00", 0, 2)),
            "2004-03-06 03:00:00");
  // No interval row: no step, so the date may already be past.
  EXPECT_EQ(text(schedule::nextRunFromTab(false, lastOpt, "11", "45", 1, -1)), "2004-02-06 23:45:00");
}

// The base day is the day the agent computes the next date, not the day the run was due: a run due
// Monday 2 February that happened on Friday the 6th gives Friday 13th plus a week at 3:00.
TEST_F(ScheduleTest, TheAgentStepsFromTheDayTheRunHappenedAtTheTimeItWasDue) {
  // Due Monday 03:00, ran on Friday at 10:00 (the computer was off): next Friday 03:00.
  EXPECT_EQ(text(schedule::nextRunAfterRun(Date(2004, 2, 2, 3, 0, 0), "weekly")), "2004-02-13 03:00:00");
  // An unknown keyword: today at the due time, already past, so due again.
  const Date again = schedule::nextRunAfterRun(Date(2004, 2, 2, 3, 0, 0), "firstrun");
  EXPECT_EQ(text(again), "2004-02-06 03:00:00");
  // The next date of 3:00 today is already before 10:00, so a check made now finds it due at once.
  EXPECT_TRUE(schedule::isDue(Date(), again));
  // A run that ends after midnight gets a next date one day later.
  loop().manualClock()->setWallMs(platform::testing::localWallMs(2004, 2, 6, 23, 59, 30));
  const Date beforeMidnight = schedule::nextRunAfterRun(Date(2004, 2, 6, 3, 0, 0), "weekly");
  loop().manualClock()->setWallMs(platform::testing::localWallMs(2004, 2, 7, 0, 0, 30));
  const Date afterMidnight = schedule::nextRunAfterRun(Date(2004, 2, 6, 3, 0, 0), "weekly");
  EXPECT_EQ(text(beforeMidnight), "2004-02-13 03:00:00");
  EXPECT_EQ(text(afterMidnight), "2004-02-14 03:00:00");
}

// Due when the moment compared equals the run date to the second; one second earlier is not due.
TEST(Schedule, ARunIsDueFromItsSecondOn) {
  EXPECT_TRUE(schedule::isDue(Date(2004, 2, 9, 3, 0, 0), Date(2004, 2, 9, 3, 0, 0)));
  EXPECT_FALSE(schedule::isDue(Date(2004, 2, 9, 2, 59, 59), Date(2004, 2, 9, 3, 0, 0)));
}

}  // namespace
