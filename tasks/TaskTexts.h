// What the main application and the agent share about the maintenance
// tasks: the commands they run, the markers that end the maintenance
// scripts, the user folders whose caches are cleaned, and the clean-up of
// the cache output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tasks {

/// Every occurrence of what replaced by with (what empty: the text unchanged).
std::string replaceAll(std::string text, std::string_view what, std::string_view with);
inline std::string removeAll(std::string text, std::string_view what) {
  return replaceAll(std::move(text), what, {});
}

/// The update_prebinding command of the main application: -debug (the
/// verbose mode) on 10.4, -verbose before.
std::string prebindingCommand(const std::string& osVersion);

/// The maintenance script whose session this is (1 daily, 2 weekly,
/// 3 monthly) has ended when its output holds its marker: daily "Cleaning web
/// server log files:" or "ruptime:", weekly and monthly "Rotating log files:".
bool hasMaintenanceMarker(int session, std::string_view text);

/// A /Users entry whose caches are not cleaned: its name contains "Shared",
/// ".DS_Store", ".localized" or "Icon".
bool isSkippedUserEntry(std::string_view name);

/// The cache cleaning's output as the Cache tab shows it: the marker command
/// removed, blank lines folded, the idle prompt (shellStart) removed, and the
/// marker's answer shown as "Cache cleaned." on a line of its own.
std::string cleanCacheOutput(std::string chunk, const std::string& shellStart);

/// The console lines of the agent process check for a `ps -ax | grep VRN`
/// listing: the listing is split into lines at any line end; of its N fields,
/// lines 1 to N - 4 give "Schedule found at " and their first five characters
/// (the process number), followed by " - killing..." in the agent.
std::vector<std::string> processCheckLines(const std::string& listing, bool fromAgent);

/// What the version-check tool answered: the text between the first two
/// ":::" (or to the end), split at ";;;" into the newest version and its
/// download address. An empty version, "nil", "null" or "(null)" is no answer.
struct VersionAnswer {
  bool valid = false;
  std::string version;
  std::string address;
};
VersionAnswer readVersionAnswer(const std::string& output);

}  // namespace tasks
