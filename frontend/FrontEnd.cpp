/*
 * Chooses the front end from the parsed options. A command-line error is printed with the
 * program's name and gives exit status 2. Automation runs headless. Otherwise the desktop runs
 * when a display exists or screenshots are asked for, and the program falls back to headless
 * automation with a hint on standard error.
 */
#include "frontend/FrontEnd.h"

#include "frontend/Options.h"
#include "frontend/automation/Automation.h"
#include "frontend/qt/DesktopFrontEnd.h"

#include <cstdio>

namespace frontend {

int runProgram(int argc, const char* const* argv, const std::function<void()>& start) {
  const Options options = parseOptions(argc, argv);
  if (!options.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "program", options.error.c_str());
    return 2;
  }
  if (options.automation) return runAutomation(options, start);
  // Pictures are taken offscreen when there is no display.
  if (desktopAvailable() || !options.screenshotFolder.empty()) return runDesktop(options, start);
  std::fprintf(
      stderr,
      "No display (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM); running headless. Type JSON requests, one "
      "per line (see docs/automation.md), e.g. {\"op\":\"windows\"}\n");
  return runAutomation(options, start);
}

}  // namespace frontend
