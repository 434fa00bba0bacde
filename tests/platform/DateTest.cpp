/*
 * Exercises Date, a year-to-second calendar value whose constructor and setters normalise
 * out-of-range fields by carrying into the whole instant. It follows the Gregorian leap rules,
 * extended back through year 1 into year 0. Fields compares all six getters at once, and
 * ScopedTimeZone switches the process zone through TZ and tzset for the tests that go through
 * local time. The last test reads the current date from the manual loop's wall clock instead of
 * the host clock.
 */
#include "platform/Date.h"

#include "platform/testing/ManualLoop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace platform {
namespace {

struct Fields {
  int year, month, day, hour, minute, second;
  // Defaulted equality lets EXPECT_EQ compare all six fields in one check.
  bool operator==(const Fields&) const = default;
};

Fields fieldsOf(const Date& date) {
  return {date.Year(), date.Month(), date.Day(), date.Hour(), date.Minute(), date.Second()};
}

// gtest finds this overload by argument-dependent lookup and uses it to print Fields readably in
// failure messages.
void PrintTo(const Fields& f, std::ostream* out) {
  *out << f.year << "-" << f.month << "-" << f.day << " " << f.hour << ":" << f.minute << ":" << f.second;
}

// Runs a test body in another time zone and puts the old one back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The old value is copied into a string because the pointer from getenv may no longer be valid
    // after the setenv that follows.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // tzset makes the C library's local-time conversions use the new zone at once.
    tzset();
  }
  ~ScopedTimeZone() {
    // A TZ that was unset before is unset again rather than set to an empty value, so the process
    // returns to its own default zone.
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// Tests that need a particular zone skip instead of failing when its data file is not readable.
bool zoneInstalled(const char* file) { return access(file, R_OK) == 0; }

TEST(DateTest, OutOfRangeFieldsCarryIntoTheWholeValue) {
  struct Case {
    const char* what;
    Fields start;
    std::function<void(Date&)> set;
    Fields expected;
  };
  // Worked examples: setting month 2 on January 31 gives February 31, which is 3 days past
  // February 28 in 2005 (March 3) but only 2 days past February 29 in 2004 (March 2). Day 0 is the
  // last day of the previous month, and day -1 the day before that. A million seconds is 11 days,
  // 13 hours, 46 minutes and 40 seconds, so it lands on January 12 at 13:46:40. Setting year 2005
  // on February 29 overflows to March 1.
  const Case cases[] = {
      {"day 32 of January", {2004, 1, 1, 9, 0, 0}, [](Date& d) { d.Day(32); }, {2004, 2, 1, 9, 0, 0}},
      {"day 0 of a leap March", {2004, 3, 15, 0, 0, 0}, [](Date& d) { d.Day(0); }, {2004, 2, 29, 0, 0, 0}},
      {"day 0 of March", {2005, 3, 15, 0, 0, 0}, [](Date& d) { d.Day(0); }, {2005, 2, 28, 0, 0, 0}},
      {"day -1 borrows further", {2004, 3, 1, 0, 0, 0}, [](Date& d) { d.Day(-1); }, {2004, 2, 28, 0, 0, 0}},
      {"month 13", {2004, 5, 10, 0, 0, 0}, [](Date& d) { d.Month(13); }, {2005, 1, 10, 0, 0, 0}},
      {"month 0", {2004, 5, 10, 0, 0, 0}, [](Date& d) { d.Month(0); }, {2003, 12, 10, 0, 0, 0}},
      {"month -13", {2004, 5, 10, 0, 0, 0}, [](Date& d) { d.Month(-13); }, {2002, 11, 10, 0, 0, 0}},
      {"February 31", {2005, 1, 31, 0, 0, 0}, [](Date& d) { d.Month(2); }, {2005, 3, 3, 0, 0, 0}},
      {"February 31, leap year", {2004, 1, 31, 0, 0, 0}, [](Date& d) { d.Month(2); }, {2004, 3, 2, 0, 0, 0}},
      {"hour 24", {2004, 12, 31, 5, 6, 7}, [](Date& d) { d.Hour(24); }, {2005, 1, 1, 0, 6, 7}},
      {"hour -1", {2004, 3, 1, 5, 0, 0}, [](Date& d) { d.Hour(-1); }, {2004, 2, 29, 23, 0, 0}},
      {"minute -1 at new year",
       {2004, 1, 1, 0, 0, 0},
       [](Date& d) { d.Minute(-1); },
       {2003, 12, 31, 23, 59, 0}},
      {"second 60", {2004, 2, 6, 23, 59, 30}, [](Date& d) { d.Second(60); }, {2004, 2, 7, 0, 0, 0}},
      {"a million seconds",
       {2004, 1, 1, 0, 0, 0},
       [](Date& d) { d.Second(1000000); },
       {2004, 1, 12, 13, 46, 40}},
      {"year 1 borrows into year 0", {1, 1, 1, 0, 0, 0}, [](Date& d) { d.Day(0); }, {0, 12, 31, 0, 0, 0}},
      {"year 1 is no leap year", {1, 3, 1, 0, 0, 0}, [](Date& d) { d.Day(0); }, {1, 2, 28, 0, 0, 0}},
      {"a year set keeps the day if it can",
       {2004, 2, 29, 0, 0, 0},
       [](Date& d) { d.Year(2005); },
       {2005, 3, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Date date(c.start.year, c.start.month, c.start.day, c.start.hour, c.start.minute, c.start.second);
    // The start values are asserted to be normal already, so any change afterwards comes from that
    // one setter.
    ASSERT_EQ(fieldsOf(date), c.start) << c.what;
    c.set(date);
    EXPECT_EQ(fieldsOf(date), c.expected) << c.what;
  }
}

TEST(DateTest, ConstructorNormalisesToo) {
  // Month 14 of 2004 is February 2005, and day 0 of it is January 31. Hour 25 moves to February 1
  // at 01:00, minute 61 to 02:01, and second -1 borrows back to 02:00:59.
  EXPECT_EQ(fieldsOf(Date(2004, 14, 0, 25, 61, -1)), (Fields{2005, 2, 1, 2, 0, 59}));
}

TEST(DateTest, LeapYearsFollowTheGregorianRules) {
  struct Case {
    int year;
    bool leap;
  };
  // February 29 survives only in leap years and otherwise normalises to March 1, so month and day
  // reveal the rule: divisible by 4, except centuries not divisible by 400.
  for (const Case c : {Case{2004, true}, Case{1900, false}, Case{2000, true}, Case{2005, false},
                       Case{2100, false}, Case{1600, true}}) {
    const Date date(c.year, 2, 29);
    EXPECT_EQ(date.Month(), c.leap ? 2 : 3) << c.year;
    EXPECT_EQ(date.Day(), c.leap ? 29 : 1) << c.year;
  }
}

TEST(DateTest, CalendarArithmeticThroughTheSetters) {
  Date christmas(2004, 12, 25);
  // Day 39 of December is 31 days plus 8, which carries to January 8 of the next year.
  christmas.Day(christmas.Day() + 14);
  EXPECT_EQ(fieldsOf(christmas), (Fields{2005, 1, 8, 0, 0, 0}));

  Date endOfJanuary(2005, 1, 31);
  // January 31 moved to month 2 becomes February 31, which normalises to March 3 in 2005.
  endOfJanuary.Month(endOfJanuary.Month() + 1);
  EXPECT_EQ(fieldsOf(endOfJanuary), (Fields{2005, 3, 3, 0, 0, 0}));
}

TEST(DateTest, DayOfWeekAndDateTexts) {
  struct Case {
    Date date;
    int dayOfWeek;
    const char* longDate;
    const char* shortDate;
  };
  // DayOfWeek runs from 1 for Sunday to 7 for Saturday; short dates use a two-digit year, so year
  // 1 prints as 01.
  const Case cases[] = {
      {Date(2004, 2, 2), 2, "Monday, February 2, 2004", "2/2/04"},
      {Date(2004, 2, 6), 6, "Friday, February 6, 2004", "2/6/04"},
      {Date(2000, 1, 1), 7, "Saturday, January 1, 2000", "1/1/00"},
      {Date(2010, 12, 26), 1, "Sunday, December 26, 2010", "12/26/10"},
      {Date(1, 1, 1), 2, "Monday, January 1, 1", "1/1/01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.date.DayOfWeek(), c.dayOfWeek) << c.longDate;
    EXPECT_EQ(c.date.LongDate(), c.longDate);
    EXPECT_EQ(c.date.ShortDate(), c.shortDate) << c.longDate;
  }
}

TEST(DateTest, TimeTextsUseATwelveHourClock) {
  struct Case {
    int hour, minute, second;
    const char* shortTime;
    const char* longTime;
  };
  // Hour 0 prints as 12 AM and hour 12 as 12 PM; the hour has no leading zero while minutes and
  // seconds always have two digits.
  const Case cases[] = {
      {0, 0, 0, "12:00 AM", "12:00:00 AM"},  {0, 59, 9, "12:59 AM", "12:59:09 AM"},
      {3, 0, 40, "3:00 AM", "3:00:40 AM"},   {11, 59, 59, "11:59 AM", "11:59:59 AM"},
      {12, 0, 0, "12:00 PM", "12:00:00 PM"}, {12, 5, 0, "12:05 PM", "12:05:00 PM"},
      {15, 0, 40, "3:00 PM", "3:00:40 PM"},  {23, 59, 59, "11:59 PM", "11:59:59 PM"},
  };
  for (const Case& c : cases) {
    const Date date(2004, 2, 6, c.hour, c.minute, c.second);
    EXPECT_EQ(date.ShortTime(), c.shortTime);
    EXPECT_EQ(date.LongTime(), c.longTime);
  }
}

TEST(DateTest, OrderIsTheOrderOfInstants) {
  const Date base(2004, 2, 6, 10, 0, 0);
  EXPECT_LT(base, Date(2004, 2, 6, 10, 0, 1));
  EXPECT_LT(Date(2003, 12, 31, 23, 59, 59), base);
  EXPECT_GT(Date(2004, 3, 1), Date(2004, 2, 29, 23, 59, 59));
  // Dates compare as instants after normalisation, so day 37 of January at 9:60 equals February 6
  // at 10:00.
  EXPECT_EQ(base, Date(2004, 1, 37, 9, 60, 0));
  EXPECT_NE(base, Date(2004, 2, 6, 10, 0, 1));
  EXPECT_LE(base, base);
  // The order of field tuples and the order of seconds agree.
  EXPECT_LT(Date(2004, 1, 31, 23).TotalSeconds(), Date(2004, 2, 1, 0).TotalSeconds());
}

TEST(DateTest, TotalSecondsGoesThroughTheLocalTimeZone) {
  if (!zoneInstalled("/usr/share/zoneinfo/America/New_York")) GTEST_SKIP() << "no time zone data";
  ScopedTimeZone zone("America/New_York");

  // 2004-07-01 12:00 EDT is 16:00 UTC; 2004-01-01 12:00 EST is 17:00 UTC.
  EXPECT_EQ(Date(2004, 7, 1, 12).TotalSeconds(), 1088697600);
  EXPECT_EQ(Date(2004, 1, 1, 12).TotalSeconds(), 1072976400);

  // A default-constructed Date holds the current time; setting TotalSeconds replaces it and
  // converts back through the same zone.
  Date back;
  back.TotalSeconds(1088697600);
  EXPECT_EQ(fieldsOf(back), (Fields{2004, 7, 1, 12, 0, 0}));
}

TEST(DateTest, DaylightSavingChangesNeverMoveFields) {
  if (!zoneInstalled("/usr/share/zoneinfo/America/New_York")) GTEST_SKIP() << "no time zone data";
  ScopedTimeZone zone("America/New_York");

  // 2:30 on 4 April 2004 was skipped by the spring-forward change; the value
  // still holds the fields it was given, and carrying across the change day
  // lands on midnight.
  const Date skipped(2004, 4, 4, 2, 30);
  EXPECT_EQ(fieldsOf(skipped), (Fields{2004, 4, 4, 2, 30, 0}));
  Date evening(2004, 4, 3, 23);
  // Hour 23 plus 24 is 47, which carries exactly one calendar day to 23:00, even across the day
  // that lost an hour.
  evening.Hour(evening.Hour() + 24);
  EXPECT_EQ(fieldsOf(evening), (Fields{2004, 4, 4, 23, 0, 0}));
  Date fallBack(2004, 10, 31);
  // Hour 24 on the fall-back day carries to midnight of the next day, although that day had 25
  // real hours.
  fallBack.Hour(24);
  EXPECT_EQ(fieldsOf(fallBack), (Fields{2004, 11, 1, 0, 0, 0}));
}

class DateNowTest : public testing::ManualLoopTest {};

TEST_F(DateNowTest, NowFollowsTheLoopClock) {
  // The test expects the manual loop to start its wall clock at 10:00 on 6 February 2004 local
  // time, with the same instant in seconds.
  EXPECT_EQ(fieldsOf(Date()), (Fields{2004, 2, 6, 10, 0, 0}));
  EXPECT_EQ(Date().TotalSeconds() * 1000, loop().wallMs());

  // This is 90 minutes and 5.999 seconds; the fraction is dropped, so the clock reads 11:30:05.
  advance((90 * 60 + 5) * 1000 + 999);
  EXPECT_EQ(fieldsOf(Date()), (Fields{2004, 2, 6, 11, 30, 5}));

  // Moving only the wall clock to one second before the new year is enough to change what Date()
  // reads.
  loop().manualClock()->setWallMs(testing::localWallMs(2004, 12, 31, 23, 59, 59));
  EXPECT_EQ(fieldsOf(Date()), (Fields{2004, 12, 31, 23, 59, 59}));
  EXPECT_EQ(Date().LongDate(), "Friday, December 31, 2004");
}

}  // namespace
}  // namespace platform
