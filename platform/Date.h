// Date: one local wall-clock instant, held as its calendar fields.
//
// A Date keeps Year, Month (1-12), Day, Hour (0-23), Minute and Second. A
// default-constructed Date holds "now": the event loop's wall clock (the
// manual clock in tests) in the local time zone. Setting any field to a value
// outside its range normalises the whole value by carrying, as calendar
// arithmetic does: Day 32 of January is 1 February, Day 0 is the last day of
// the month before, Month 13 is January of the next year, Hour 24 is 0:00 of
// the next day, and negative values borrow. The carrying is pure proleptic
// Gregorian integer arithmetic on the fields, so year 1 works and a daylight
// saving change can never move a field: after normalisation the value holds
// exactly the fields it was given. Years that would leave the int range
// saturate.
//
// Dates compare by instant. For wall-clock values that is the order of the
// field tuple, with one ambiguity this type does not resolve: in the hour a
// daylight saving fall-back repeats, two different instants have the same
// fields and compare equal, and TotalSeconds() picks one of them.
//
// The texts are those of a US English system with a 12-hour clock:
// LongDate "Monday, February 2, 2004", ShortDate "2/2/04", ShortTime
// "3:00 AM", LongTime "3:00:40 AM".
#pragma once

#include <compare>
#include <cstdint>
#include <string>

namespace platform {

class Date {
 public:
  /// Now, from the event loop's clock, in local time.
  Date();
  Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  [[nodiscard]] int Year() const { return year_; }
  void Year(int year);
  [[nodiscard]] int Month() const { return month_; }
  void Month(int month);
  [[nodiscard]] int Day() const { return day_; }
  void Day(int day);
  [[nodiscard]] int Hour() const { return hour_; }
  void Hour(int hour);
  [[nodiscard]] int Minute() const { return minute_; }
  void Minute(int minute);
  [[nodiscard]] int Second() const { return second_; }
  void Second(int second);

  /// Seconds since 1970-01-01 00:00:00 UTC of these local fields, through the
  /// local time zone. A local time skipped by a spring-forward change has no
  /// instant of its own; it maps to one beside the gap.
  [[nodiscard]] std::int64_t TotalSeconds() const;
  /// Sets the fields to the local time of that many seconds since the epoch.
  void TotalSeconds(std::int64_t seconds);

  /// 1 = Sunday ... 7 = Saturday.
  [[nodiscard]] int DayOfWeek() const;

  [[nodiscard]] std::string LongDate() const;
  [[nodiscard]] std::string ShortDate() const;
  [[nodiscard]] std::string ShortTime() const;
  [[nodiscard]] std::string LongTime() const;

  // Members are declared from the most significant field down, so the
  // defaulted comparison is the order of instants.
  friend auto operator<=>(const Date&, const Date&) = default;

 private:
  void normalise(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour,
                 std::int64_t minute, std::int64_t second);
  // Sets the fields from seconds counted on the local calendar from 1970-01-01.
  void assign(std::int64_t localSeconds);
  void setFromEpochSeconds(std::int64_t seconds);

  int year_ = 1970;
  int month_ = 1;
  int day_ = 1;
  int hour_ = 0;
  int minute_ = 0;
  int second_ = 0;
};

}  // namespace platform
