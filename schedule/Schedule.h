// The schedule: interval keywords, the never-run sentinel, the 12-hour clock
// of the Schedule tab, and the three computations of a next-run date. Both
// programs use it; all dates are local wall-clock time, and adding days or
// months relies on the calendar carrying of platform::Date (31 January plus
// one month is 3 March, or 2 March in a leap year).
#pragma once

#include "platform/Date.h"

#include <string>

namespace schedule {

/// The interval pop-up's rows: "Weekly", "Bi-Weekly", "Monthly", "Bi-Monthly".
inline constexpr int kIntervalRows = 4;
[[nodiscard]] const char* intervalCaption(int row);
/// The keyword stored for a row ("weekly", "biWeekly", "monthly",
/// "biMonthly"); empty for no row or a row that does not exist.
[[nodiscard]] std::string intervalKeyword(int row);
/// The row of a keyword (compared exactly, case included), -1 for any other text.
[[nodiscard]] int intervalRow(const std::string& keyword);

/// Adds one interval to the date: 7 or 14 days, 1 or 2 months; any other
/// keyword adds nothing.
void stepByKeyword(platform::Date& date, const std::string& keyword);

/// lastOpt of a program that has never completed a task: Year, Month, Day,
/// Hour and Minute all 1 (the seconds are not looked at).
[[nodiscard]] platform::Date neverRun();
[[nodiscard]] bool isNeverRun(const platform::Date& lastOpt);

/// The stored 24-hour hour from the tab's hour field and AM/PM row (0 AM,
/// 1 PM): "12" AM is 0, "12" PM is 12, any other text its numeric value, plus
/// 12 for PM.
[[nodiscard]] int storedHour(const std::string& hourField, int ampmRow);

/// What the tab shows for a stored time: the AM/PM row and the hour text.
struct ClockFace {
  int ampmRow;
  std::string hour;
};
/// Read from the date's short time text: "AM" in it selects row 0 with the
/// hour as it is, otherwise row 1 with the hour minus 12; hour 0 shows "12".
[[nodiscard]] ClockFace clockFace(const platform::Date& date);

/// The next run as the main application computes it from the Schedule tab:
/// from lastOpt when a task has completed (hasBeenOpt), else from now, at the
/// tab's time (seconds 0), plus one interval of the chosen row.
[[nodiscard]] platform::Date nextRunFromTab(bool hasBeenOpt, const platform::Date& lastOpt,
                                            const std::string& hourField, const std::string& minuteField,
                                            int ampmRow, int intervalRow);

/// The next run the agent sets after a completed run: today at the time of
/// day the run was due, plus one interval of the stored keyword.
[[nodiscard]] platform::Date nextRunAfterRun(const platform::Date& dueDate, const std::string& keyword);

/// A run is due when now has reached the next-run date.
[[nodiscard]] inline bool isDue(const platform::Date& now, const platform::Date& nextDate) {
  return now >= nextDate;
}

}  // namespace schedule
