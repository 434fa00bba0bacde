/*
 * Turns the command line into Options and applies them to the platform. parseOptions walks the
 * arguments once and stops at the first error, leaving its message in error, so callers check
 * error before trusting the other fields. applyPlatformOptions then sets the volume root and can
 * switch the current event loop to a manual clock.
 */
#include "frontend/Options.h"

#include "platform/Date.h"
#include "platform/EventLoop.h"
#include "platform/Files.h"

#include <cstdio>
#include <cstdlib>

namespace frontend {

std::optional<std::int64_t> parseLocalDateTime(const std::string& text) {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  char separator = 0;
  int consumed = 0;
  // %n records how many characters were read, so trailing text fails the length check; %c takes
  // the single separator between date and time. Example: "2004-02-06T10:00:00" fills seven fields
  // and consumes all 19 characters.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d%n", &year, &month, &day, &separator, &hour, &minute,
                  &second, &consumed) != 7 ||
      static_cast<std::size_t>(consumed) != text.size() || (separator != ' ' && separator != 'T')) {
    return std::nullopt;
  }
  // Only ranges are checked, so a day such as 31 in February is not rejected here.
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  // TotalSeconds counts seconds, and times 1000 gives the milliseconds the manual clock takes.
  return platform::Date(year, month, day, hour, minute, second).TotalSeconds() * 1000;
}

Options parseOptions(int argc, const char* const* argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--automation") {
      options.automation = true;
    } else if (argument == "--volume") {
      if (i + 1 >= argc) {
        options.error = "--volume needs a folder";
        return options;
      }
      options.volume = argv[++i];
    } else if (argument == "--clock") {
      if (i + 1 >= argc || std::string(argv[i + 1]) != "manual") {
        options.error = "--clock takes \"manual\", optionally followed by a date and time";
        return options;
      }
      ++i;
      options.manualClock = true;
      // An optional start: "DATE TIME" as two words, or one word with a T.
      if (i + 1 < argc && argv[i + 1][0] != '-') {
        std::string start = argv[++i];
        // Example: "--clock manual 2004-02-06 10:00:00" arrives as two words. The first has no T,
        // so the next word is joined to it with a space. A word starting with '-' is taken as the
        // next option.
        if (start.find('T') == std::string::npos && i + 1 < argc && argv[i + 1][0] != '-') {
          start += " ";
          start += argv[++i];
        }
        options.manualStartWallMs = parseLocalDateTime(start);
        if (!options.manualStartWallMs) {
          options.error = "cannot read the clock's start \"" + start + "\" (use 2004-02-06 10:00:00)";
          return options;
        }
      }
    } else if (argument == "--screenshot" || argument == "--screenshot-menu" ||
               argument == "--screenshot-delay") {
      if (i + 1 >= argc) {
        options.error = argument + " needs a value";
        return options;
      }
      const std::string value = argv[++i];
      if (argument == "--screenshot") {
        options.screenshotFolder = value;
      } else if (argument == "--screenshot-menu") {
        options.screenshotMenuItems.push_back(value);
      } else {
        char* end = nullptr;
        const long delay = std::strtol(value.c_str(), &end, 10);
        // strtol leaves end at the first unread character, so "500ms" fails on *end. An empty
        // value is tested on its own because strtol would read it as 0.
        if (value.empty() || *end != '\0' || delay < 0 || delay > 600000) {
          options.error = "--screenshot-delay takes milliseconds (0 to 600000)";
          return options;
        }
        options.screenshotDelayMs = static_cast<int>(delay);
      }
    } else {
      // Mac programs get arguments of their own from the system (-psn_...);
      // anything else is not for the platform and is left alone.
      if (argument.rfind("--", 0) == 0) {
        options.error = "unknown option " + argument;
        return options;
      }
    }
  }
  // Checked after the loop, so it holds whichever of the two options comes first.
  if (options.automation && !options.screenshotFolder.empty()) {
    options.error = "--screenshot takes pictures of the desktop front end; leave out --automation";
  }
  return options;
}

void applyPlatformOptions(const Options& options) {
  if (!options.volume.empty()) platform::setVolumeRoot(options.volume);
  if (options.manualClock) {
    platform::RealClock real;
    // Without a given start, the manual clock starts at the real wall time of this moment.
    platform::EventLoop::current().useManualClock(options.manualStartWallMs.value_or(real.wallMs()));
  }
}

}  // namespace frontend
