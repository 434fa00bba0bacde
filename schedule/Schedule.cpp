/*
 * A fixed table of four intervals maps each row to a caption, a stored keyword and a step of days
 * or months; lookups by row or keyword go through it and fall back to empty text or -1.
 * addInterval applies one table entry to a date, and both next-run computations end with it: one
 * builds the time from the tab's 12-hour fields on lastOpt or a fresh Date, the other keeps only
 * the due time of day. The never-run sentinel is a date whose year, month, day, hour and minute
 * are all 1.
 */
#include "schedule/Schedule.h"

#include "platform/Console.h"

namespace schedule {

namespace {

// Each table entry sets exactly one of days or months, so addInterval never steps both.
struct Interval {
  const char* caption;
  const char* keyword;
  int days;
  int months;
};

constexpr Interval kIntervals[kIntervalRows] = {
    {"Weekly", "weekly", 7, 0},
    {"Bi-Weekly", "biWeekly", 14, 0},
    {"Monthly", "monthly", 0, 1},
    {"Bi-Monthly", "biMonthly", 0, 2},
};

void addInterval(platform::Date& date, const Interval& interval) {
  if (interval.days != 0) date.Day(date.Day() + interval.days);
  if (interval.months != 0) date.Month(date.Month() + interval.months);
}

}  // namespace

const char* intervalCaption(int row) {
  return row >= 0 && row < kIntervalRows ? kIntervals[row].caption : "";
}

std::string intervalKeyword(int row) {
  return row >= 0 && row < kIntervalRows ? kIntervals[row].keyword : "";
}

int intervalRow(const std::string& keyword) {
  for (int row = 0; row < kIntervalRows; ++row) {
    if (keyword == kIntervals[row].keyword) return row;
  }
  return -1;
}

void stepByKeyword(platform::Date& date, const std::string& keyword) {
  const int row = intervalRow(keyword);
  if (row >= 0) addInterval(date, kIntervals[row]);
}

platform::Date neverRun() { return platform::Date(1, 1, 1, 1, 1, 0); }

bool isNeverRun(const platform::Date& lastOpt) {
  return lastOpt.Year() == 1 && lastOpt.Month() == 1 && lastOpt.Day() == 1 && lastOpt.Hour() == 1 &&
         lastOpt.Minute() == 1;
}

int storedHour(const std::string& hourField, int ampmRow) {
  // For example, "12" AM gives 0 and "7" AM gives 7, while "12" PM gives 12 and "7" PM gives 19.
  if (ampmRow == 0) return hourField == "12" ? 0 : platform::ValInt(hourField);
  return hourField == "12" ? 12 : platform::ValInt(hourField) + 12;
}

ClockFace clockFace(const platform::Date& date) {
  ClockFace face{};
  int hour = date.Hour();
  // AM or PM comes from the ShortTime text, not the hour: hour 13 reads "PM", giving row 1 and
  // hour 1.
  if (date.ShortTime().find("AM") != std::string::npos) {
    face.ampmRow = 0;
  } else {
    face.ampmRow = 1;
    hour -= 12;
  }
  // The hour field shows "12" wherever it would show "0".
  face.hour = hour == 0 ? "12" : std::to_string(hour);
  return face;
}

platform::Date nextRunFromTab(bool hasBeenOpt, const platform::Date& lastOpt, const std::string& hourField,
                              const std::string& minuteField, int ampmRow, int intervalRow) {
  // An intervalRow outside 0..3 adds nothing, leaving next at the tab's time.
  platform::Date next = hasBeenOpt ? lastOpt : platform::Date();
  next.Hour(storedHour(hourField, ampmRow));
  next.Minute(platform::ValInt(minuteField));
  next.Second(0);
  if (intervalRow >= 0 && intervalRow < kIntervalRows) addInterval(next, kIntervals[intervalRow]);
  return next;
}

platform::Date nextRunAfterRun(const platform::Date& dueDate, const std::string& keyword) {
  // Only the time of day comes from dueDate; the date part is a fresh Date's.
  platform::Date next;
  next.Hour(dueDate.Hour());
  next.Minute(dueDate.Minute());
  next.Second(dueDate.Second());
  stepByKeyword(next, keyword);
  return next;
}

}  // namespace schedule
