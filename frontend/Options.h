// The platform options every program takes on its command line, for running
// outside a Mac: which front end, the startup volume, and the clock. The
// product's own settings never come from here.
//
//   --automation                 headless; JSON requests on standard input
//   --volume DIR                 DIR is the startup volume's root
//   --clock manual [DATE TIME]   the manual clock, starting at DATE TIME
//                                ("2004-02-06 10:00:00" or "2004-02-06T10:00:00",
//                                local time; default: the real now)
//   --screenshot DIR             desktop: once the program has settled, write
//                                DIR/<window>.png for every visible window and
//                                DIR/<window>-<tab panel>-<page>.png for each page
//                                of its tab panels, then quit (without a display,
//                                Qt's offscreen platform is used)
//   --screenshot-delay MS        how long the program runs before the pictures are
//                                taken (default 500)
//   --screenshot-menu ITEM       choose this menu item (by name) before the pictures
//                                are taken; may be given more than once
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

struct Options {
  bool automation = false;
  std::string volume;
  bool manualClock = false;
  std::optional<std::int64_t> manualStartWallMs;
  std::string screenshotFolder;  // empty: no screenshots
  int screenshotDelayMs = 500;
  std::vector<std::string> screenshotMenuItems;
  std::string error;  // not empty when the command line is wrong
};

Options parseOptions(int argc, const char* const* argv);
/// Parses "YYYY-MM-DD HH:MM:SS" (or with a T) as local time; nullopt on bad text.
std::optional<std::int64_t> parseLocalDateTime(const std::string& text);
/// Applies the volume and clock options to the platform.
void applyPlatformOptions(const Options& options);

}  // namespace frontend
