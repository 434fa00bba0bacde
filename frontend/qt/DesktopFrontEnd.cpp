/*
 * Decides whether Qt gets a real display or its offscreen platform, builds the QApplication with
 * only the program's name as arguments, and runs the platform loop inside Qt's through a
 * DesktopSession. start is posted rather than called, so it runs once exec() is running. The exit
 * code is the platform loop's when it asked to quit, otherwise exec()'s.
 */
#include "frontend/qt/DesktopFrontEnd.h"

#include "frontend/qt/DesktopSession.h"
#include "frontend/qt/Look.h"
#include "frontend/qt/Screenshots.h"
#include "platform/EventLoop.h"
#include "platform/Files.h"
#include "platform/Window.h"

#include <QApplication>

#include <cstdlib>
#include <string>

namespace frontend {

namespace {

bool environmentSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool desktopAvailable() {
  return environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY") || environmentSet("QT_QPA_PLATFORM");
}

int runDesktop(const Options& options, const std::function<void()>& start) {
  applyPlatformOptions(options);
  // Pictures need no display.
  if (!options.screenshotFolder.empty() && !desktopAvailable()) qputenv("QT_QPA_PLATFORM", "offscreen");

  // Qt reads no option of ours: it gets the program's name only.
  static std::string programName = platform::runningProgram().Name();
  // Static because QApplication keeps references to argc and argv for as long as it exists.
  static char* qtArguments[] = {programName.data(), nullptr};
  static int qtArgumentCount = 1;
  QApplication application(qtArgumentCount, qtArguments);
  QApplication::setQuitOnLastWindowClosed(false);
  desktop::applyAquaLook(application);

  platform::EventLoop& loop = platform::EventLoop::current();
  int code = 0;
  {
    desktop::DesktopSession session(loop);
    if (!options.screenshotFolder.empty()) {
      desktop::scheduleScreenshots(
          session, {options.screenshotFolder, options.screenshotDelayMs, options.screenshotMenuItems});
    }
    loop.post(start);
    code = QApplication::exec();
    if (loop.quitRequested()) code = loop.exitCode();
    // Windows are destroyed while the session still holds the desktop presenter, before the
    // session's destructor puts the headless one back.
    platform::Windows::destroyAll();
  }
  // Widgets of closed windows wait for Qt's loop to delete them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return code;
}

}  // namespace frontend
