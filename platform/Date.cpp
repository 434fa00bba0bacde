/*
 * Converts between local calendar fields and seconds since 1970 using integer day arithmetic on
 * the proleptic Gregorian calendar, asking the system's time zone through localtime_r.
 * Constructors and field setters all pass through normalise, which turns out-of-range fields into
 * one local seconds count that assign splits back into valid fields. setFromEpochSeconds adds the
 * zone offset at an instant, and TotalSeconds inverts that by repeated guessing. The text methods
 * format the stored fields in English.
 */
#include "platform/Date.h"

#include "platform/EventLoop.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <limits>

namespace platform {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsLimit = std::int64_t{1} << 55;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  // Division rounded toward minus infinity rather than zero: floorDiv(-1, 86400) is -1, so an
  // instant one second before 1970 falls on the previous day.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12, day 1-31).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from March so the leap day ends the year; January and February therefore
  // belong to the year before, and each era is a 400-year cycle of 146097 days.
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floorDiv(year, 400);
  const std::int64_t yearOfEra = year - era * 400;
  // (153 * m + 2) / 5 counts the days before shifted month m, where March is 0: for April, (153 +
  // 2) / 5 = 31.
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // Trace for 1970-01-01: year 1969, era 4, yearOfEra 369, dayOfYear 306, dayOfEra 135080, and 4 *
  // 146097 + 135080 = 719468, so the result is 0.
  return era * 146097 + dayOfEra - 719468;
}

struct Civil {
  std::int64_t year;
  int month;
  int day;
};

Civil civilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = floorDiv(days, 146097);
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  const int month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The local time zone's offset from UTC at an instant; 0 when the system
// cannot say (an instant beyond what localtime_r handles).
std::int64_t utcOffsetAt(std::int64_t seconds) {
  if (seconds < std::numeric_limits<std::time_t>::min() || seconds > std::numeric_limits<std::time_t>::max())
    return 0;
  const auto instant = static_cast<std::time_t>(seconds);
  std::tm fields{};
  if (localtime_r(&instant, &fields) == nullptr) return 0;
  // tm_gmtoff is seconds east of UTC, so adding it to a UTC instant gives local seconds.
  return fields.tm_gmtoff;
}

constexpr std::array<const char*, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                     "May",       "June",     "July",     "August",
                                                     "September", "October",  "November", "December"};

// Hour 0 shows as 12 AM and hour 13 as 1 PM.
int hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }
const char* meridiem(int hour) { return hour < 12 ? "AM" : "PM"; }

}  // namespace

// wallMs is milliseconds; the floor keeps -1 ms at -1 s instead of rounding up to 0.
Date::Date() { setFromEpochSeconds(floorDiv(EventLoop::current().wallMs(), 1000)); }

Date::Date(int year, int month, int day, int hour, int minute, int second) {
  normalise(year, month, day, hour, minute, second);
}

void Date::Year(int year) { normalise(year, month_, day_, hour_, minute_, second_); }
void Date::Month(int month) { normalise(year_, month, day_, hour_, minute_, second_); }
void Date::Day(int day) { normalise(year_, month_, day, hour_, minute_, second_); }
void Date::Hour(int hour) { normalise(year_, month_, day_, hour, minute_, second_); }
void Date::Minute(int minute) { normalise(year_, month_, day_, hour_, minute, second_); }
void Date::Second(int second) { normalise(year_, month_, day_, hour_, minute_, second); }

void Date::normalise(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                     std::int64_t minute, std::int64_t second) {
  // Every input is an int, so these sums stay far inside int64.
  year += floorDiv(month - 1, 12);
  // Month 14 becomes month 2 of the next year; month 0 gives floorDiv(-1, 12) = -1 and month 12 of
  // the year before.
  const int monthInYear = static_cast<int>(floorMod(month - 1, 12) + 1);
  // The day is added as an offset, so day 0 lands on the last day of the previous month and day 32
  // spills into the next.
  const std::int64_t days = daysFromCivil(year, monthInYear, 1) + (day - 1);
  assign(days * kSecondsPerDay + hour * 3600 + minute * 60 + second);
}

void Date::assign(std::int64_t localSeconds) {
  const Civil civil = civilFromDays(floorDiv(localSeconds, kSecondsPerDay));
  const std::int64_t secondOfDay = floorMod(localSeconds, kSecondsPerDay);
  // assign can run from setFromEpochSeconds with a clamped but still large count, so the year is
  // clamped into int as well.
  year_ = static_cast<int>(
      std::clamp<std::int64_t>(civil.year, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  month_ = civil.month;
  day_ = civil.day;
  hour_ = static_cast<int>(secondOfDay / 3600);
  minute_ = static_cast<int>(secondOfDay / 60 % 60);
  second_ = static_cast<int>(secondOfDay % 60);
}

void Date::setFromEpochSeconds(std::int64_t seconds) {
  // About a billion years either way: the int years a Date can hold.
  seconds = std::clamp(seconds, -kSecondsLimit, kSecondsLimit);
  assign(seconds + utcOffsetAt(seconds));
}

std::int64_t Date::TotalSeconds() const {
  const std::int64_t local =
      daysFromCivil(year_, month_, day_) * kSecondsPerDay + hour_ * 3600 + minute_ * 60 + second_;
  // The offset depends on the instant being sought: refine the guess until it
  // is consistent. A skipped local time never is; the last guess stands.
  std::int64_t guess = local;
  for (int round = 0; round < 3; ++round) {
    const std::int64_t next = local - utcOffsetAt(guess);
    if (next == guess) break;
    guess = next;
  }
  return guess;
}

void Date::TotalSeconds(std::int64_t seconds) { setFromEpochSeconds(seconds); }

int Date::DayOfWeek() const {
  // 1970-01-01 was a Thursday.
  return static_cast<int>(floorMod(daysFromCivil(year_, month_, day_) + 4, 7)) + 1;
}

std::string Date::LongDate() const {
  char text[96];
  std::snprintf(text, sizeof text, "%s, %s %d, %d", kWeekdayNames[DayOfWeek() - 1], kMonthNames[month_ - 1],
                day_, year_);
  return text;
}

std::string Date::ShortDate() const {
  char text[32];
  // floorMod keeps the two-digit year non-negative: 2024 shows as 24 and year -1 as 99.
  std::snprintf(text, sizeof text, "%d/%d/%02d", month_, day_, static_cast<int>(floorMod(year_, 100)));
  return text;
}

std::string Date::ShortTime() const {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d %s", hour12(hour_), minute_, meridiem(hour_));
  return text;
}

std::string Date::LongTime() const {
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12(hour_), minute_, second_, meridiem(hour_));
  return text;
}

}  // namespace platform
