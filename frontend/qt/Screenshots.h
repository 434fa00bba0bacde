// Screenshots: pictures of the program's windows as the desktop front end
// draws them, for looking at a layout on a machine without a display.
//
// After the delay, with the program settled, the menu items asked for are
// chosen one by one (as a person would), then every visible window is
// written to <folder>/<window>.png, and every page of each of its tab
// panels, chosen in turn as a person would, to
// <folder>/<window>-<panel>-<page>.png. The paths go to standard output, one
// a line; then the program's loop quits (the program's own Quit does not
// run). A picture that cannot be written is reported on standard error and
// ends the program with exit code 1.
#pragma once

#include <string>
#include <vector>

namespace frontend::desktop {

class DesktopSession;

struct ScreenshotPlan {
  std::string folder;
  int delayMs = 500;
  std::vector<std::string> menuItems;
};

/// Arms the screenshots on Qt's loop; they are taken once exec() runs.
void scheduleScreenshots(DesktopSession& session, const ScreenshotPlan& plan);

}  // namespace frontend::desktop
